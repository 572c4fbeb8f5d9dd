// Version blocks (VS_VERSIONINFO): a tree of nodes. Each node is a u16 length
// of the whole node, a u16 value length (bytes of a binary value, UTF-16
// units with the NUL of a text value), a u16 type (0 binary, 1 text), its key
// as NUL-terminated UTF-16, then its value and each child on a 4-byte
// boundary from the start of the block. The resource compiler writes them;
// the version functions read them.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "win32/types.h"

namespace zefwin {

struct ZEFWIN_EXPORT VersionNode {
  std::u16string key;
  bool text = false;
  std::vector<uint8_t> value;  // a text value as UTF-16LE with its NUL
  std::vector<VersionNode> children;

  static VersionNode Block(std::u16string key);
  static VersionNode Text(std::u16string key, std::u16string_view value);
  static VersionNode Binary(std::u16string key, std::vector<uint8_t> value);
};

// Throws std::length_error when a node outgrows its 16-bit length.
ZEFWIN_EXPORT std::vector<uint8_t> WriteVersionBlock(const VersionNode& root);

// Where a node's value lies in a block.
struct VersionValue {
  size_t offset = 0;
  size_t size = 0;  // in bytes
  bool text = false;
};

// The value of the node reached from the root by `path` (keys compared
// without regard to case; an empty path is the root itself). Nothing when the
// path is missing or the block is malformed on the way.
ZEFWIN_EXPORT std::optional<VersionValue> FindVersionValue(const uint8_t* block, size_t size,
                                                          const std::vector<std::u16string>& path);
// Calls `visit` for every well-formed text value of the block.
ZEFWIN_EXPORT void ForEachVersionText(const uint8_t* block, size_t size,
                                      const std::function<void(const VersionValue&)>& visit);

}  // namespace zefwin
