/*
 * Builds the bytes of a version resource from a VERSIONINFO statement. ParseVersionInfo collects
 * the fixed fields up to BEGIN, stores them as the value of the root node and lets ReadChildren
 * build the tree below it, which calls itself for a BLOCK and ReadValue for a VALUE. The functions
 * move one shared cursor forward, and the tree is turned into bytes only after it has been read to
 * its END.
 */
#include "rc/version_info.h"

#include <cstring>
#include <stdexcept>

#include "rc/fields.h"
#include "win32/bytes.h"
#include "win32/version.h"
#include "win32/version_block.h"
#include "win32/windows1252.h"

namespace zefrc {
namespace {

// "a, b, c, d" as the two 32-bit halves of a version.
void ReadVersion(TokenCursor& cursor, DWORD& high, DWORD& low) {
  // Parts that are left out stay 0: "1, 2" gives high 0x00010002 and low 0.
  uint16_t parts[4] = {};
  for (int i = 0; i < 4; ++i) {
    if (i) cursor.ExpectComma();
    parts[i] = ReadWord(cursor, "version part");
    // Without a comma the version ends early. After the fourth part no comma is looked for.
    if (i < 3 && !cursor.IsPunct(",")) break;
  }
  high = static_cast<DWORD>(parts[0]) << 16 | parts[1];
  low = static_cast<DWORD>(parts[2]) << 16 | parts[3];
}

VS_FIXEDFILEINFO ReadFixedInfo(TokenCursor& cursor) {
  // Fields the script does not mention stay 0. The statements may come in any order, and a
  // repeated one overwrites the earlier value.
  VS_FIXEDFILEINFO info{};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  while (!cursor.IsKeyword("BEGIN") && !cursor.IsPunct("{")) {
    if (cursor.TakeKeyword("FILEVERSION")) {
      ReadVersion(cursor, info.dwFileVersionMS, info.dwFileVersionLS);
    } else if (cursor.TakeKeyword("PRODUCTVERSION")) {
      ReadVersion(cursor, info.dwProductVersionMS, info.dwProductVersionLS);
    } else if (cursor.TakeKeyword("FILEFLAGSMASK")) {
      info.dwFileFlagsMask = ReadNumber(cursor);
    } else if (cursor.TakeKeyword("FILEFLAGS")) {
      info.dwFileFlags = ReadNumber(cursor);
    } else if (cursor.TakeKeyword("FILEOS")) {
      info.dwFileOS = ReadNumber(cursor);
    } else if (cursor.TakeKeyword("FILETYPE")) {
      info.dwFileType = ReadNumber(cursor);
    } else if (cursor.TakeKeyword("FILESUBTYPE")) {
      info.dwFileSubtype = ReadNumber(cursor);
    } else if (!TakeMemoryFlag(cursor)) {
      cursor.Fail("unknown VERSIONINFO statement");
    }
  }
  return info;
}

zefwin::VersionNode ReadValue(TokenCursor& cursor) {
  // Kept for the error about mixed values, which is found only after the whole list has been read.
  const SourcePos pos = cursor.Peek().pos;
  const std::u16string key = zefwin::WidenWindows1252(cursor.ExpectString("the value name"));
  std::string text;
  bool hasText = false, hasNumbers = false;
  zefwin::ByteWriter binary;
  while (cursor.TakePunct(",")) {
    if (cursor.Peek().kind == TokenKind::kString) {
      // Several texts are joined with nothing between them: "a", "b" gives ab.
      text += cursor.Next().text;
      hasText = true;
      continue;
    }
    const Token& first = cursor.Peek();
    // Copied before ReadNumber moves the cursor. The suffix of the first token sets the width: 1L
    // adds four bytes, 1 adds two.
    const bool isLong = first.longSuffix;
    const SourcePos numberPos = first.pos;
    const uint32_t number = ReadNumber(cursor);
    hasNumbers = true;
    if (isLong) {
      binary.U32(number);
    } else {
      if (number > 0xFFFF) throw ScriptError(numberPos, "value part out of range (write it with an L suffix)");
      binary.U16(static_cast<uint16_t>(number));
    }
  }
  if (hasText && hasNumbers) throw ScriptError(pos, "a VALUE holds texts or numbers, not both");
  // A VALUE with a name and nothing after it also ends here, as a binary value of no bytes.
  if (!hasText) return zefwin::VersionNode::Binary(key, binary.Take());
  // A NUL written out in the text ends it, as the terminator does.
  text = text.substr(0, std::strlen(text.c_str()));
  return zefwin::VersionNode::Text(key, zefwin::WidenWindows1252(text));
}

void ReadChildren(TokenCursor& cursor, zefwin::VersionNode& parent) {
  cursor.ExpectBegin();
  while (!cursor.TakeEnd()) {
    if (cursor.TakeKeyword("BLOCK")) {
      zefwin::VersionNode block = zefwin::VersionNode::Block(zefwin::WidenWindows1252(cursor.ExpectString("the block name")));
      // Reads the nested block up to its own END, so the loop here goes on with the next entry of
      // `parent`. The block is filled before it is moved into the list.
      ReadChildren(cursor, block);
      parent.children.push_back(std::move(block));
    } else if (cursor.TakeKeyword("VALUE")) {
      parent.children.push_back(ReadValue(cursor));
    } else {
      cursor.Fail("expected BLOCK, VALUE or END");
    }
  }
}

}  // namespace

std::vector<uint8_t> ParseVersionInfo(TokenCursor& cursor) {
  const SourcePos pos = cursor.Peek().pos;
  const VS_FIXEDFILEINFO info = ReadFixedInfo(cursor);
  std::vector<uint8_t> fixed(sizeof info);
  std::memcpy(fixed.data(), &info, sizeof info);
  zefwin::VersionNode root = zefwin::VersionNode::Binary(u"VS_VERSION_INFO", std::move(fixed));
  ReadChildren(cursor, root);
  try {
    return zefwin::WriteVersionBlock(root);
  } catch (const std::length_error&) {
    // Gives the error a script position, which the exception from the writer does not have.
    throw ScriptError(pos, "version information too large");
  }
}

}  // namespace zefrc
