/*
 * Evaluates constant expressions while parsing them, with no tree in between. Value starts at the
 * loosest operator level, and Binary calls itself one level tighter for each operand until Unary
 * and Primary read the single value; a parenthesis starts over at Value. Values are uint32_t
 * throughout, and Signed reinterprets them where the sign matters.
 */
#include "rc/expression.h"

#include <climits>
#include <string_view>

namespace zefrc {
namespace {

// Binary operators from the loosest to the tightest binding.
constexpr std::string_view kLevels[][4] = {
    {"||"}, {"&&"}, {"|"}, {"^"}, {"&"}, {"==", "!="}, {"<", ">", "<=", ">="}, {"<<", ">>"}, {"+", "-"},
    {"*", "/", "%"},
};
constexpr int kLevelCount = sizeof kLevels / sizeof kLevels[0];
// Style terms bind tighter than '|'.
constexpr int kStyleTermLevel = 3;

int32_t Signed(uint32_t value) { return static_cast<int32_t>(value); }

}  // namespace

bool Expression::CanStart(const TokenCursor& cursor) {
  const Token& token = cursor.Peek();
  if (token.kind == TokenKind::kNumber || token.kind == TokenKind::kIdentifier) return true;
  return cursor.IsPunct("(") || cursor.IsPunct("-") || cursor.IsPunct("+") || cursor.IsPunct("~") ||
         cursor.IsPunct("!");
}

uint32_t Expression::Value() { return Binary(0); }

// With base 5, "NOT 1 | 8" gives 4 and then 12. Terms are read above the '|' level so that each
// '|' comes back to this loop; inside parentheses it is an ordinary operator, so NOT (1 | 2)
// clears both bits.
uint32_t Expression::Style(uint32_t base) {
  uint32_t style = base;
  do {
    if (cursor_.TakeKeyword("NOT")) {
      style &= ~Binary(kStyleTermLevel);
    } else {
      style |= Binary(kStyleTermLevel);
    }
  } while (cursor_.TakePunct("|"));
  return style;
}

uint32_t Expression::Binary(int level) {
  if (level == kLevelCount) return Unary();
  // The loop below makes operators of one level group to the left: 10 - 4 - 3 goes from 10 to 6 to
  // 3.
  uint32_t left = Binary(level + 1);
  while (true) {
    std::string_view op;
    for (std::string_view candidate : kLevels[level]) {
      if (!candidate.empty() && cursor_.IsPunct(candidate)) op = candidate;
    }
    if (op.empty()) return left;
    const Token& at = cursor_.Next();
    const uint32_t right = Binary(level + 1);
    // Only the ordering comparisons, / and % look at the sign: -1 < 0 holds, yet -1 >> 31 is 1.
    // Shifts by 32 or more give 0, as C++ leaves them undefined.
    if (op == "||") left = left || right;
    else if (op == "&&") left = left && right;
    else if (op == "|") left |= right;
    else if (op == "^") left ^= right;
    else if (op == "&") left &= right;
    else if (op == "==") left = left == right;
    else if (op == "!=") left = left != right;
    else if (op == "<") left = Signed(left) < Signed(right);
    else if (op == ">") left = Signed(left) > Signed(right);
    else if (op == "<=") left = Signed(left) <= Signed(right);
    else if (op == ">=") left = Signed(left) >= Signed(right);
    else if (op == "<<") left = right >= 32 ? 0 : left << right;
    else if (op == ">>") left = right >= 32 ? 0 : left >> right;
    else if (op == "+") left += right;
    else if (op == "-") left -= right;
    else if (op == "*") left *= right;
    else {
      if (right == 0) throw ScriptError(at.pos, "division by zero");
      // This quotient, 2147483648, does not fit in int32_t and dividing would be undefined
      // behaviour, so the result wraps to the left operand, with remainder 0.
      if (Signed(left) == INT32_MIN && Signed(right) == -1) {
        left = op == "/" ? left : 0;
      } else {
        left = static_cast<uint32_t>(op == "/" ? Signed(left) / Signed(right) : Signed(left) % Signed(right));
      }
    }
  }
}

uint32_t Expression::Unary() {
  if (cursor_.TakePunct("-")) return 0u - Unary();
  if (cursor_.TakePunct("+")) return Unary();
  if (cursor_.TakePunct("~")) return ~Unary();
  if (cursor_.TakePunct("!")) return !Unary();
  return Primary();
}

uint32_t Expression::Primary() {
  if (cursor_.TakePunct("(")) {
    const uint32_t value = Value();
    cursor_.ExpectPunct(")");
    return value;
  }
  const Token& token = cursor_.Peek();
  if (token.kind == TokenKind::kNumber) return cursor_.Next().number;
  if (token.kind == TokenKind::kIdentifier) {
    if (std::optional<uint32_t> value = lookup_(token.text)) {
      cursor_.Next();
      return *value;
    }
    cursor_.Fail("unknown name");
  }
  cursor_.Fail("expected a number");
}

}  // namespace zefrc
