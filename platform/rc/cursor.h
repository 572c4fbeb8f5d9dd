// A read position in a token list, with the small checks every statement
// parser makes. Keywords are identifiers compared without regard to case.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "rc/lexer.h"

namespace zefrc {

class TokenCursor {
 public:
  explicit TokenCursor(const std::vector<Token>& tokens);

  // The token `ahead` places on; past the end, a kEnd token at the last line.
  const Token& Peek(size_t ahead = 0) const;
  const Token& Next();
  bool AtEnd() const { return at_ >= tokens_.size(); }

  bool IsPunct(std::string_view punct, size_t ahead = 0) const;
  bool TakePunct(std::string_view punct);
  void ExpectPunct(std::string_view punct);
  // A comma between two parameters.
  void ExpectComma() { ExpectPunct(","); }

  bool IsKeyword(std::string_view keyword, size_t ahead = 0) const;
  bool TakeKeyword(std::string_view keyword);
  // BEGIN or "{"; END or "}".
  bool TakeBegin();
  void ExpectBegin();
  bool TakeEnd();

  std::string ExpectString(std::string_view what);

  // Throws a ScriptError at the next token's position.
  [[noreturn]] void Fail(const std::string& message) const;

 private:
  const std::vector<Token>& tokens_;
  size_t at_ = 0;
  Token end_;
};

bool SameWord(std::string_view a, std::string_view b);

}  // namespace zefrc
