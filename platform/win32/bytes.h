// Little-endian byte buffers of the binary resource formats: a writer that
// appends fields and aligns, and a reader that never reads past its end.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace zefwin {

class ByteWriter {
 public:
  void U8(uint8_t value) { bytes_.push_back(value); }
  void U16(uint16_t value) {
    U8(static_cast<uint8_t>(value));
    U8(static_cast<uint8_t>(value >> 8));
  }
  void U32(uint32_t value) {
    U16(static_cast<uint16_t>(value));
    U16(static_cast<uint16_t>(value >> 16));
  }
  void Bytes(const void* data, size_t size) {
    const auto* first = static_cast<const uint8_t*>(data);
    bytes_.insert(bytes_.end(), first, first + size);
  }
  void Bytes(const std::vector<uint8_t>& data) { Bytes(data.data(), data.size()); }
  // UTF-16LE units followed by a NUL unit.
  void WideText(std::u16string_view text) {
    for (char16_t unit : text) U16(unit);
    U16(0);
  }
  // Pads with zero bytes up to a multiple of `alignment` from the start.
  void Align(size_t alignment) {
    while (bytes_.size() % alignment) U8(0);
  }
  // Overwrites a 16-bit field written earlier.
  void PatchU16(size_t offset, uint16_t value) {
    bytes_[offset] = static_cast<uint8_t>(value);
    bytes_[offset + 1] = static_cast<uint8_t>(value >> 8);
  }
  size_t Size() const { return bytes_.size(); }
  std::vector<uint8_t> Take() { return std::move(bytes_); }

 private:
  std::vector<uint8_t> bytes_;
};

// Reads fields at explicit offsets of a byte range; every read says whether
// the field lies inside the range.
class ByteReader {
 public:
  ByteReader(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  size_t Size() const { return size_; }
  const uint8_t* Data() const { return data_; }
  bool Has(size_t offset, size_t count) const { return offset <= size_ && count <= size_ - offset; }
  bool U8(size_t offset, uint8_t& value) const {
    if (!Has(offset, 1)) return false;
    value = data_[offset];
    return true;
  }
  bool U16(size_t offset, uint16_t& value) const {
    if (!Has(offset, 2)) return false;
    value = static_cast<uint16_t>(data_[offset] | data_[offset + 1] << 8);
    return true;
  }
  bool U32(size_t offset, uint32_t& value) const {
    uint16_t low = 0, high = 0;
    if (!U16(offset, low) || !U16(offset + 2, high)) return false;
    value = static_cast<uint32_t>(low) | static_cast<uint32_t>(high) << 16;
    return true;
  }
  // A NUL-terminated UTF-16 text starting at `offset` that ends before
  // `limit`; `next` is the offset after its NUL.
  bool WideText(size_t offset, size_t limit, std::u16string& text, size_t& next) const {
    text.clear();
    if (limit > size_) limit = size_;
    for (size_t at = offset; at + 2 <= limit; at += 2) {
      uint16_t unit = 0;
      U16(at, unit);
      if (unit == 0) {
        next = at + 2;
        return true;
      }
      text.push_back(static_cast<char16_t>(unit));
    }
    return false;
  }

 private:
  const uint8_t* data_;
  size_t size_;
};

inline size_t AlignUp(size_t value, size_t alignment) { return (value + alignment - 1) / alignment * alignment; }

}  // namespace zefwin
