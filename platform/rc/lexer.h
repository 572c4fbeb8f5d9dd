// Tokens of resource scripts and of the headers they include.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "rc/diagnostic.h"

namespace zefrc {

enum class TokenKind { kIdentifier, kNumber, kString, kPunct, kEnd };

struct Token {
  TokenKind kind = TokenKind::kEnd;
  // The identifier, the punctuator, or a string's bytes (Windows-1252) with
  // its escapes resolved.
  std::string text;
  uint32_t number = 0;
  bool longSuffix = false;  // a number written with an L suffix
  SourcePos pos;
};

// Removes // and /* */ comments from one line; `inBlockComment` carries an
// open block comment from line to line. Quoted strings are kept as they are.
std::string StripComments(std::string_view line, bool& inBlockComment);

// Splits one line without comments into tokens.
std::vector<Token> TokenizeLine(std::string_view line, const SourcePos& pos);

}  // namespace zefrc
