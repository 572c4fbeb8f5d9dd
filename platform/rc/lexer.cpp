/*
 * Turns script text, one line at a time, into tokens. StripComments goes first and carries an open
 * block comment to the next call through its flag; TokenizeLine then chooses by the first
 * character whether a string, number, identifier or punctuator follows. ReadString and ReadNumber
 * take the index `at` by reference and leave it just after what they consumed, so the loop can go
 * on from there. Text that fits no rule throws ScriptError with the position of the line.
 */
#include "rc/lexer.h"

#include <cctype>

namespace zefrc {
namespace {

// The cast matters for bytes above 0x7F: where char is signed they are negative, and std::isalpha
// is undefined for such values.
bool IsIdentifierStart(char c) { return std::isalpha(static_cast<unsigned char>(c)) || c == '_'; }
bool IsIdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Longest punctuators first.
constexpr std::string_view kPunctuators[] = {"||", "&&", "==", "!=", "<=", ">=", "<<", ">>", ",", "|", "&",
                                             "^",  "+",  "-",  "*",  "/",  "%",  "~",  "!",  "<", ">", "(",
                                             ")",  "{",  "}"};

// Gives -1 for any other character; callers test for >= 0 before they use the digit.
int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Reads a string literal starting at the opening quote; `at` ends after the
// closing quote. A doubled quote stands for one quote, as do the C escapes.
std::string ReadString(std::string_view line, size_t& at, const SourcePos& pos) {
  std::string text;
  ++at;
  while (true) {
    // A string has to close on its own line, since a call sees no more than that line.
    if (at >= line.size()) throw ScriptError(pos, "unterminated string");
    char c = line[at++];
    if (c == '"') {
      // Looked at before the string may end: "a""b" reads as a"b, while a single quote returns.
      if (at < line.size() && line[at] == '"') {
        text.push_back('"');
        ++at;
        continue;
      }
      return text;
    }
    // A backslash that ends the line is taken as text, and the next turn of the loop then throws
    // for the missing quote.
    if (c != '\\' || at >= line.size()) {
      text.push_back(c);
      continue;
    }
    char e = line[at++];
    switch (e) {
      case 'n': text.push_back('\n'); break;
      case 'r': text.push_back('\r'); break;
      case 't': text.push_back('\t'); break;
      case 'a': text.push_back('\a'); break;
      case '\\': text.push_back('\\'); break;
      case '"': text.push_back('"'); break;
      case 'x': {
        int value = 0, digits = 0;
        // Takes two digits at most, so \x414 gives the byte 0x41 and then the character 4.
        while (digits < 2 && at < line.size() && HexDigit(line[at]) >= 0) {
          value = value * 16 + HexDigit(line[at++]);
          ++digits;
        }
        if (!digits) throw ScriptError(pos, "\\x without hexadecimal digits");
        text.push_back(static_cast<char>(value));
        break;
      }
      default:
        if (e >= '0' && e <= '7') {
          int value = e - '0';
          // Up to three octal digits in all, the first already in `e`: \101 gives 1, then 8, then
          // 65. \0 puts a NUL byte into the text.
          for (int digits = 1; digits < 3 && at < line.size() && line[at] >= '0' && line[at] <= '7'; ++digits) {
            value = value * 8 + (line[at++] - '0');
          }
          text.push_back(static_cast<char>(value));
        } else {
          // An unknown escape keeps its backslash.
          text.push_back('\\');
          text.push_back(e);
        }
    }
  }
}

// The caller has seen a digit at `at`, so the first read is in range.
Token ReadNumber(std::string_view line, size_t& at, const SourcePos& pos) {
  Token token;
  token.kind = TokenKind::kNumber;
  token.pos = pos;
  uint64_t value = 0;
  const size_t start = at;
  if (line[at] == '0' && at + 1 < line.size() && (line[at + 1] == 'x' || line[at + 1] == 'X')) {
    at += 2;
    const size_t digits = at;
    while (at < line.size() && HexDigit(line[at]) >= 0) {
      value = value * 16 + static_cast<uint64_t>(HexDigit(line[at++]));
      // Tested after each digit, so `value` stays far below the 64-bit limit and cannot wrap
      // before the test.
      if (value > 0xFFFFFFFFu) throw ScriptError(pos, "number too large");
    }
    if (at == digits) throw ScriptError(pos, "0x without hexadecimal digits");
  } else {
    // Leading zeros do not make a number octal here.
    while (at < line.size() && std::isdigit(static_cast<unsigned char>(line[at]))) {
      value = value * 10 + static_cast<uint64_t>(line[at++] - '0');
      if (value > 0xFFFFFFFFu) throw ScriptError(pos, "number too large");
    }
  }
  // Suffix letters may come in any number and order; L is the one that is remembered, because it
  // sets the width of a number in version data.
  while (at < line.size() && (line[at] == 'L' || line[at] == 'l' || line[at] == 'U' || line[at] == 'u')) {
    if (line[at] == 'L' || line[at] == 'l') token.longSuffix = true;
    ++at;
  }
  // A letter, digit or underscore straight after the number is an error, not a new token: 12abc
  // fails and the message quotes 12a.
  if (at < line.size() && IsIdentifierChar(line[at])) {
    throw ScriptError(pos, "malformed number '" + std::string(line.substr(start, at - start + 1)) + "'");
  }
  token.number = static_cast<uint32_t>(value);
  token.text = std::string(line.substr(start, at - start));
  return token;
}

}  // namespace

std::string StripComments(std::string_view line, bool& inBlockComment) {
  std::string out;
  size_t at = 0;
  while (at < line.size()) {
    if (inBlockComment) {
      size_t end = line.find("*/", at);
      if (end == std::string_view::npos) return out;
      inBlockComment = false;
      at = end + 2;
      out.push_back(' ');
      continue;
    }
    char c = line[at];
    if (c == '"') {
      // Copy the string as it is, doubled quotes and escapes included.
      size_t end = at + 1;
      while (end < line.size()) {
        // Steps over the escaped character too, so that \" does not count as the closing quote.
        if (line[end] == '\\' && end + 1 < line.size()) {
          end += 2;
        } else if (line[end] == '"') {
          if (end + 1 < line.size() && line[end + 1] == '"') {
            end += 2;
          } else {
            break;
          }
        } else {
          ++end;
        }
      }
      // Includes the closing quote. An unclosed string is copied up to the end of the line and
      // left for ReadString to report.
      end = end < line.size() ? end + 1 : end;
      out.append(line.substr(at, end - at));
      at = end;
    } else if (c == '/' && at + 1 < line.size() && line[at + 1] == '/') {
      return out;
    } else if (c == '/' && at + 1 < line.size() && line[at + 1] == '*') {
      inBlockComment = true;
      at += 2;
    } else {
      out.push_back(c);
      ++at;
    }
  }
  return out;
}

std::vector<Token> TokenizeLine(std::string_view line, const SourcePos& pos) {
  std::vector<Token> tokens;
  size_t at = 0;
  while (at < line.size()) {
    char c = line[at];
    if (std::isspace(static_cast<unsigned char>(c))) {
      ++at;
      continue;
    }
    Token token;
    token.pos = pos;
    // Tested before identifiers, or the L would become a token of its own. `at` moves on to the
    // quote, where ReadString expects to start.
    if ((c == 'L' || c == 'l') && at + 1 < line.size() && line[at + 1] == '"') {
      ++at;  // a wide string is read like any other
      c = '"';
    }
    if (c == '"') {
      token.kind = TokenKind::kString;
      token.text = ReadString(line, at, pos);
    } else if (std::isdigit(static_cast<unsigned char>(c))) {
      token = ReadNumber(line, at, pos);
    } else if (IsIdentifierStart(c)) {
      size_t end = at;
      while (end < line.size() && IsIdentifierChar(line[end])) ++end;
      token.kind = TokenKind::kIdentifier;
      token.text = std::string(line.substr(at, end - at));
      at = end;
    } else {
      token.kind = TokenKind::kPunct;
      for (std::string_view punct : kPunctuators) {
        // The first match wins, so <= is found before < is tried. Near the end of the line substr
        // gives fewer characters, which cannot equal a longer punctuator. A lone = matches nothing
        // and throws.
        if (line.substr(at, punct.size()) == punct) {
          token.text = std::string(punct);
          break;
        }
      }
      if (token.text.empty()) throw ScriptError(pos, std::string("unexpected character '") + c + "'");
      at += token.text.size();
    }
    tokens.push_back(std::move(token));
  }
  return tokens;
}

}  // namespace zefrc
