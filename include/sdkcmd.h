// Command blocks: a byte buffer described by a list of named fields. Every
// command descriptor block the kit sends, and every data block it reads
// back, is built from such a description, so that multi-byte fields are
// always big-endian, bit fields always land under their mask, and no code
// builds command bytes by hand.
//
// The fields lie in the order of the description with no gaps; a bit field
// occupies no byte of its own but shares the byte of the field before it
// (usually a zero byte). Every access names a field by its index in the
// description and is checked: a field that is not there, of the wrong kind,
// whose bytes lie outside the block, or a value too wide for the field, is
// refused with SDK_ERR_NOT_SUPPORTED.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

enum class SDKCmdFieldType : uint32_t {
  End = 0,        // ends the description; what follows is not laid out
  Byte = 1,       // low 8 bits of the initial value
  Word = 2,       // big-endian 16-bit
  Word24 = 3,     // big-endian 24-bit
  Dword = 4,      // big-endian 32-bit
  ZeroByte = 5,   // one byte 0: the byte that following bit fields share
  BitField = 6,   // bits under `mask` of the previous field's last byte
  Bytes = 7,      // `size` bytes: a copy of `initialBytes`, or zeros
  BytesAlt = 8,   // as Bytes
};

// One field of a description. `size` is the bytes the field occupies (0 for
// a bit field). A bit field's mask must be one run of set bits (0x01, 0x06,
// 0xE0, 0xFF ...); its shift is the index of the lowest.
struct SDKCmdFieldC {
  SDKCmdFieldType type = SDKCmdFieldType::End;
  uint32_t size = 0;
  uint32_t mask = 0;
  const char* name = "";
  uint32_t initialValue = 0;
  const uint8_t* initialBytes = nullptr;
};

// Whether a bit-field mask is one run of set bits within a byte.
constexpr bool SDKCmdMaskIsValid(uint32_t mask) {
  if (mask == 0 || mask > 0xFF) return false;
  while ((mask & 1) == 0) mask >>= 1;
  return (mask & (mask + 1)) == 0;
}

constexpr bool SDKCmdIsArray(SDKCmdFieldType type) {
  return type == SDKCmdFieldType::Bytes || type == SDKCmdFieldType::BytesAlt;
}

// Bytes a number field reads and writes; 0 for the kinds that are not numbers.
constexpr uint32_t SDKCmdNumberWidth(SDKCmdFieldType type) {
  switch (type) {
    case SDKCmdFieldType::Byte:
    case SDKCmdFieldType::ZeroByte:
      return 1;
    case SDKCmdFieldType::Word:
      return 2;
    case SDKCmdFieldType::Word24:
      return 3;
    case SDKCmdFieldType::Dword:
      return 4;
    default:
      return 0;
  }
}

// Whether a field that starts at `position` of its block has room for its
// bytes: a bit field needs a byte before it, a number no more than its size.
constexpr bool SDKCmdFieldHasRoom(const SDKCmdFieldC& field, long position) {
  if (field.type == SDKCmdFieldType::BitField) return position > 0;
  if (SDKCmdIsArray(field.type)) return true;
  const uint32_t width = SDKCmdNumberWidth(field.type);
  return width != 0 && width <= field.size;
}

// What Init answers when a field cannot be used: a bit field whose mask is
// not one run (it stays in the block with mask 0 and changes nothing), or a
// field without room for its bytes, which is refused at every access.
constexpr uint8_t SDK_CMD_INERT_FIELD = 'c';

// Whether every field of a description can be used, so that Init answers 0:
// for the constant descriptions of the standard blocks, checked as they are
// compiled.
constexpr bool SDKCmdDescriptionIsSound(std::span<const SDKCmdFieldC> fields) {
  long position = 0;
  for (const SDKCmdFieldC& field : fields) {
    if (field.type == SDKCmdFieldType::End) break;
    if (!SDKCmdFieldHasRoom(field, position)) return false;
    if (field.type == SDKCmdFieldType::BitField && !SDKCmdMaskIsValid(field.mask)) return false;
    position += static_cast<long>(field.size);
  }
  return true;
}

// The longest dump line, terminator included: longer lines are cut.
constexpr size_t SDK_CMD_DUMP_LINE_SIZE = 112;

class SDKCmdC {
 public:
  // A block over a description that outlives it (the standard blocks keep
  // theirs in constant tables). Nothing is laid out before Init.
  explicit SDKCmdC(std::span<const SDKCmdFieldC> fields) : description_(fields) {}

  // Lays the fields before the end marker out, allocates the buffer and
  // gives every field its initial value: 0, or SDK_CMD_INERT_FIELD when a
  // field cannot be used (the others are still set).
  uint8_t Init(const char* name);

  const std::string& GetName() const { return name_; }
  uint32_t GetLength() const { return static_cast<uint32_t>(buffer_.size()); }
  uint8_t* GetBuffer() { return buffer_.data(); }
  const uint8_t* GetBuffer() const { return buffer_.data(); }
  std::span<const uint8_t> GetBytes() const { return buffer_; }
  // Copies bytes read from elsewhere into the block, at most its length;
  // answers how many were copied.
  uint32_t Assign(std::span<const uint8_t> bytes);

  // Number fields: bytes, words, bit fields. Set refuses a value that does
  // not fit the field's width (or its mask).
  uint32_t Get(size_t field) const;
  void Set(size_t field, uint32_t value);
  // Byte arrays. Set copies at most the field's size and zero-fills the rest
  // of the field; longer data are refused.
  std::span<const uint8_t> GetArray(size_t field) const;
  void SetArray(size_t field, std::span<const uint8_t> bytes);

  // One text line per field (more for fields of more than four bytes): the
  // position, kind, name and value, then the field's bytes in groups of four
  // as hex and as characters.
  std::vector<std::string> Dump() const;

 private:
  // A laid-out field: where its bytes start (a bit field: its shared
  // byte, -1 when there is none), and whether it may be used.
  struct Placed {
    SDKCmdFieldC field;
    long offset = 0;
    bool usable = true;
  };

  const Placed& At(size_t field) const;
  void Initialise(const Placed& placed);
  void Write(const Placed& placed, uint32_t value);
  uint32_t Read(const Placed& placed) const;
  void DumpField(const Placed& placed, std::vector<std::string>& lines) const;

  std::span<const SDKCmdFieldC> description_;
  std::string name_;
  std::vector<Placed> placed_;
  std::vector<uint8_t> buffer_;
};
