/*
 * Walks a token list one step at a time for the parsers. Each Take method tests the next token and
 * moves on just when it matches, the Is methods look without moving, and the Expect methods turn a
 * mismatch into a ScriptError through Fail. They share one position, at_, which never goes back,
 * so a parser chooses its path by looking ahead.
 */
#include "rc/cursor.h"

#include <cctype>

namespace zefrc {

bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  return true;
}

// Keeps a reference to the list, which must outlive the cursor. end_ takes the last token's
// position, so a script that breaks off is reported at its last line.
TokenCursor::TokenCursor(const std::vector<Token>& tokens) : tokens_(tokens) {
  if (!tokens_.empty()) end_.pos = tokens_.back().pos;
}

const Token& TokenCursor::Peek(size_t ahead) const {
  return at_ + ahead < tokens_.size() ? tokens_[at_ + ahead] : end_;
}

// The returned reference outlasts the step, since it points into the list or at end_. At the end
// it gives end_ again without moving.
const Token& TokenCursor::Next() {
  const Token& token = Peek();
  if (!AtEnd()) ++at_;
  return token;
}

bool TokenCursor::IsPunct(std::string_view punct, size_t ahead) const {
  const Token& token = Peek(ahead);
  return token.kind == TokenKind::kPunct && token.text == punct;
}

bool TokenCursor::TakePunct(std::string_view punct) {
  if (!IsPunct(punct)) return false;
  Next();
  return true;
}

void TokenCursor::ExpectPunct(std::string_view punct) {
  if (!TakePunct(punct)) Fail("expected '" + std::string(punct) + "'");
}

bool TokenCursor::IsKeyword(std::string_view keyword, size_t ahead) const {
  const Token& token = Peek(ahead);
  return token.kind == TokenKind::kIdentifier && SameWord(token.text, keyword);
}

bool TokenCursor::TakeKeyword(std::string_view keyword) {
  if (!IsKeyword(keyword)) return false;
  Next();
  return true;
}

bool TokenCursor::TakeBegin() { return TakeKeyword("BEGIN") || TakePunct("{"); }

void TokenCursor::ExpectBegin() {
  if (!TakeBegin()) Fail("expected BEGIN");
}

bool TokenCursor::TakeEnd() { return TakeKeyword("END") || TakePunct("}"); }

std::string TokenCursor::ExpectString(std::string_view what) {
  if (Peek().kind != TokenKind::kString) Fail("expected " + std::string(what) + " as a quoted string");
  return Next().text;
}

void TokenCursor::Fail(const std::string& message) const {
  const Token& token = Peek();
  std::string near;
  if (token.kind == TokenKind::kEnd) {
    near = " at the end of the script";
  } else if (token.kind != TokenKind::kString) {
    near = " near '" + token.text + "'";
  }
  throw ScriptError(token.pos, message + near);
}

}  // namespace zefrc
