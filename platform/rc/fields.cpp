/*
 * Reads the small fields of a statement, the numeric ones as full constant expressions with names
 * resolved by LookupConstant. ReadShort, ReadWord and ReadResourceName narrow what ReadNumber
 * returns and throw when it does not fit, so callers get values ready to store.
 */
#include "rc/fields.h"

#include <string>

#include "rc/constants.h"
#include "rc/expression.h"
#include "win32/resource.h"

namespace zefrc {
namespace {

Expression Reader(TokenCursor& cursor) { return Expression(cursor, LookupConstant); }

}  // namespace

uint32_t ReadNumber(TokenCursor& cursor) { return Reader(cursor).Value(); }

uint32_t ReadStyle(TokenCursor& cursor, uint32_t base) { return Reader(cursor).Style(base); }

int16_t ReadShort(TokenCursor& cursor, std::string_view what) {
  // The position is copied before reading, so the error names the start of the field and not what
  // follows it.
  const SourcePos pos = cursor.Peek().pos;
  // Read as signed, -1 passes and 65535 is refused; ReadWord does the opposite.
  const auto value = static_cast<int32_t>(ReadNumber(cursor));
  if (value < INT16_MIN || value > INT16_MAX) throw ScriptError(pos, std::string(what) + " out of range");
  return static_cast<int16_t>(value);
}

uint16_t ReadWord(TokenCursor& cursor, std::string_view what) {
  const SourcePos pos = cursor.Peek().pos;
  const uint32_t value = ReadNumber(cursor);
  if (value > 0xFFFF) throw ScriptError(pos, std::string(what) + " out of range");
  return static_cast<uint16_t>(value);
}

zefwin::ResourceName ReadResourceName(TokenCursor& cursor) {
  const Token& token = cursor.Peek();
  // A name that LookupConstant knows falls through and is read as a number.
  if (token.kind == TokenKind::kString || (token.kind == TokenKind::kIdentifier && !LookupConstant(token.text))) {
    if (token.text.empty()) cursor.Fail("empty resource name");
    return zefwin::ResourceName::Text(cursor.Next().text);
  }
  const SourcePos pos = token.pos;
  const uint32_t id = ReadNumber(cursor);
  if (id == 0 || id > 0xFFFF) throw ScriptError(pos, "resource id out of range (1 to 65535)");
  return zefwin::ResourceName::Id(static_cast<uint16_t>(id));
}

uint16_t ReadLanguage(TokenCursor& cursor) {
  const uint16_t primary = ReadWord(cursor, "language");
  cursor.ExpectComma();
  const uint16_t sub = ReadWord(cursor, "sublanguage");
  // The two parts are packed into 10 and 6 bits: 9 and 1 give 0x0409.
  if (primary > 0x3FF || sub > 0x3F) cursor.Fail("language out of range");
  return MAKELANGID(primary, sub);
}

bool TakeMemoryFlag(TokenCursor& cursor) {
  for (const char* flag : {"DISCARDABLE", "MOVEABLE", "FIXED", "PURE", "IMPURE", "PRELOAD", "LOADONCALL", "SHARED",
                           "NONSHARED"}) {
    if (cursor.TakeKeyword(flag)) return true;
  }
  return false;
}

}  // namespace zefrc
