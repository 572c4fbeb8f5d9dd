// Constant expressions: the C operators on 32-bit values, as #if lines and
// the numeric fields of resource statements use them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "rc/cursor.h"

namespace zefrc {

class Expression {
 public:
  // The value of an identifier, or nothing for a name it does not know.
  using Lookup = std::function<std::optional<uint32_t>(const std::string&)>;

  Expression(TokenCursor& cursor, Lookup lookup) : cursor_(cursor), lookup_(std::move(lookup)) {}

  uint32_t Value();
  // A style: terms joined by '|', each a value or "NOT value", applied in
  // order to `base`: a value sets its bits, NOT clears them.
  uint32_t Style(uint32_t base);
  // Whether the next token can begin a value.
  static bool CanStart(const TokenCursor& cursor);

 private:
  uint32_t Binary(int level);
  uint32_t Unary();
  uint32_t Primary();

  TokenCursor& cursor_;
  Lookup lookup_;
};

}  // namespace zefrc
