/*
 * Turns a tree of version nodes into the binary block format and reads values back out of such a
 * block. Writing is recursive: a node is laid out with its children behind it, and its length is
 * filled in last. Reading builds no tree; ParseNode checks one node against the end of its parent,
 * and the lookup and the text walk step from sibling to sibling with it. Offsets count from the
 * start of the block, which is what makes the 4-byte alignment agree on both sides.
 */
#include "win32/version_block.h"

#include <algorithm>
#include <stdexcept>

#include "win32/bytes.h"

namespace zefwin {
namespace {

constexpr size_t kNodeHeader = 6;  // length, value length, type

void WriteNode(ByteWriter& out, const VersionNode& node) {
  out.Align(4);
  const size_t start = out.Size();
  const size_t valueLength = node.text ? node.value.size() / 2 : node.value.size();
  if (valueLength > 0xFFFF) throw std::length_error("version value too long");
  // Placeholder for the length, which is known only once the children are written.
  out.U16(0);
  out.U16(static_cast<uint16_t>(valueLength));
  out.U16(node.text ? 1 : 0);
  out.WideText(node.key);
  out.Align(4);
  out.Bytes(node.value);
  for (const VersionNode& child : node.children) WriteNode(out, child);
  const size_t length = out.Size() - start;
  if (length > 0xFFFF) throw std::length_error("version block too long");
  out.PatchU16(start, static_cast<uint16_t>(length));
}

struct ParsedNode {
  std::u16string key;
  VersionValue value;
  size_t childrenStart = 0;
  size_t end = 0;
};

// Reads the node at `offset`, which must end by `limit`. On false, `node` may be partly filled and
// must not be used.
bool ParseNode(const ByteReader& reader, size_t offset, size_t limit, ParsedNode& node) {
  uint16_t length = 0, valueLength = 0, type = 0;
  if (!reader.U16(offset, length) || !reader.U16(offset + 2, valueLength) || !reader.U16(offset + 4, type)) {
    return false;
  }
  // The minimum length also keeps the sibling loops moving, since a node of length 0 would be read
  // again and again.
  if (length < kNodeHeader || offset + length > limit) return false;
  node.end = offset + length;
  size_t afterKey = 0;
  if (!reader.WideText(offset + kNodeHeader, node.end, node.key, afterKey)) return false;
  node.value.text = type == 1;
  // An empty value after a key that ends the node lies at the node's end,
  // never past it.
  node.value.offset = std::min(AlignUp(afterKey, 4), node.end);
  node.value.size = node.value.text ? size_t{valueLength} * 2 : valueLength;
  if (node.value.size && node.value.offset + node.value.size > node.end) return false;
  // May lie past the end: a childless node ending at 46 gets 48 here, and the callers' `child <
  // node.end` test then runs no loop.
  node.childrenStart = AlignUp(node.value.offset + node.value.size, 4);
  return true;
}

bool SameKey(const std::u16string& a, const std::u16string& b) {
  if (a.size() != b.size()) return false;
  // Folds ASCII letters only; other characters must match exactly.
  auto fold = [](char16_t c) { return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - 32) : c; };
  for (size_t i = 0; i < a.size(); ++i) {
    if (fold(a[i]) != fold(b[i])) return false;
  }
  return true;
}

void VisitTexts(const ByteReader& reader, size_t offset, size_t limit,
                const std::function<void(const VersionValue&)>& visit) {
  ParsedNode node;
  if (!ParseNode(reader, offset, limit, node)) return;
  if (node.value.text && node.value.size) visit(node.value);
  for (size_t child = node.childrenStart; child < node.end;) {
    ParsedNode next;
    // A malformed child ends the walk among its siblings, but texts already visited stay reported.
    // This parse serves to find the next sibling; the recursive call parses the child again for
    // its value.
    if (!ParseNode(reader, child, node.end, next)) return;
    VisitTexts(reader, child, node.end, visit);
    child = AlignUp(next.end, 4);
  }
}

}  // namespace

// Marked as text but without a value, so VisitTexts passes over it and goes on to its children.
VersionNode VersionNode::Block(std::u16string key) {
  VersionNode node;
  node.key = std::move(key);
  node.text = true;
  return node;
}

VersionNode VersionNode::Text(std::u16string key, std::u16string_view value) {
  VersionNode node = Block(std::move(key));
  ByteWriter bytes;
  bytes.WideText(value);
  node.value = bytes.Take();
  return node;
}

VersionNode VersionNode::Binary(std::u16string key, std::vector<uint8_t> value) {
  VersionNode node;
  node.key = std::move(key);
  node.value = std::move(value);
  return node;
}

std::vector<uint8_t> WriteVersionBlock(const VersionNode& root) {
  ByteWriter out;
  WriteNode(out, root);
  return out.Take();
}

std::optional<VersionValue> FindVersionValue(const uint8_t* block, size_t size,
                                             const std::vector<std::u16string>& path) {
  const ByteReader reader(block, size);
  ParsedNode node;
  if (!ParseNode(reader, 0, size, node)) return std::nullopt;
  for (const std::u16string& key : path) {
    bool found = false;
    for (size_t child = node.childrenStart; child < node.end && !found;) {
      ParsedNode next;
      if (!ParseNode(reader, child, node.end, next)) return std::nullopt;
      if (SameKey(next.key, key)) {
        // The first match wins, without going back to a later sibling of the same key. The search
        // for the next key restarts at this node's children.
        node = next;
        found = true;
      }
      child = AlignUp(next.end, 4);
    }
    if (!found) return std::nullopt;
  }
  return node.value;
}

void ForEachVersionText(const uint8_t* block, size_t size, const std::function<void(const VersionValue&)>& visit) {
  VisitTexts(ByteReader(block, size), 0, size, visit);
}

}  // namespace zefwin
