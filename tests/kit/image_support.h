// The kit's image objects and modules as the tests use them, held for the
// length of a test, small images whose every pixel is written out, and a
// next module that records what a chain sends it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>
#include <utility>
#include <vector>

#include "host/nextmodule.h"
#include "include/sdk.h"
#include "kit/lk1_ops.h"
#include "sim/jpeg_writer.h"

namespace kittest {

using Bytes = std::vector<uint8_t>;

constexpr long kWidth = 256;
constexpr long kLength = 257;
constexpr long kBits = 258;
constexpr long kCompression = 259;
constexpr long kPhotometric = 262;
constexpr long kFillOrder = 266;
constexpr long kOrientation = 274;
constexpr long kSamples = 277;
constexpr long kXResolution = 282;
constexpr long kYResolution = 283;
constexpr long kPlanar = 284;

// The status of a chain module's failure: the code in the high 16 bits.
inline long CodeOf(long status) { return SDKIsPlainCode(status) ? status : SDKStatusCode(status); }

inline void* AsPointer(long value) { return reinterpret_cast<void*>(static_cast<intptr_t>(value)); }

// Rows of pixel values, packed as the kit packs them: high bits first, each
// row on whole bytes, pixels of 8 bits and more as their bytes from the most
// significant down.
using Pixels = std::vector<std::vector<uint32_t>>;

inline Bytes Pack(const Pixels& rows, unsigned pixelBits) {
  Bytes bytes;
  for (const auto& row : rows) {
    if (pixelBits >= 8) {
      for (uint32_t pixel : row) {
        for (int shift = static_cast<int>(pixelBits) - 8; shift >= 0; shift -= 8) {
          bytes.push_back(static_cast<uint8_t>(pixel >> shift));
        }
      }
      continue;
    }
    uint32_t accumulated = 0;
    unsigned filled = 0;
    for (uint32_t pixel : row) {
      accumulated = (accumulated << pixelBits) | pixel;
      filled += pixelBits;
      if (filled == 8) {
        bytes.push_back(static_cast<uint8_t>(accumulated));
        accumulated = 0;
        filled = 0;
      }
    }
    if (filled) bytes.push_back(static_cast<uint8_t>(accumulated << (8 - filled)));
  }
  return bytes;
}

// A JPEG stream of samples (width x length x channels bytes), made by
// libjpeg through the simulated scanner's writer.
inline Bytes MakeJpeg(const Bytes& samples, uint32_t width, uint32_t length, uint32_t channels) {
  krvsim::JpegWriter writer(width, length, channels, 95);
  writer.WriteRows(samples.data(), length);
  return writer.Finish();
}

// The largest difference between two runs of samples of the same size.
inline int LargestDifference(const Bytes& a, const Bytes& b) {
  int largest = 0;
  for (size_t i = 0; i < a.size() && i < b.size(); ++i) largest = std::max(largest, std::abs(a[i] - b[i]));
  return largest;
}

// An image object, released with the test.
class Image {
 public:
  Image() { EXPECT_EQ(CreateImage()(&handle_), 0); }
  ~Image() { ReleaseImage()(handle_); }
  Image(const Image&) = delete;
  Image& operator=(const Image&) = delete;

  void* Handle() const { return handle_; }
  Image& Set(long tag, long value) {
    SetImageAttribute()(handle_, tag, value);
    return *this;
  }
  long Write(const Bytes& bytes) { return WriteImageBytes()(handle_, bytes.data(), static_cast<long>(bytes.size())); }
  std::optional<long> Get(long tag) const {
    long value = 0;
    if (GetImageAttribute()(handle_, tag, &value) != 0) return std::nullopt;
    return value;
  }

 private:
  void* handle_ = nullptr;
};

// A module record held for the test: a kit element opened by name, or the
// callback module of an entry; closed with the test if still open.
class Module {
 public:
  explicit Module(const char* name) { opened_ = OpenModule()(nullptr, name, &record_, 0); }
  explicit Module(LkEntryFunc callback) { opened_ = OpenModule()(callback, nullptr, &record_, 1); }
  ~Module() {
    if (record_.entry) CloseModule()(&record_);
  }
  Module(const Module&) = delete;
  Module& operator=(const Module&) = delete;

  long Opened() const { return opened_; }
  LkModuleRecord& Record() { return record_; }
  long Send(long code, long p1 = 0, void* p2 = nullptr) { return record_.entry(record_.context, code, p1, p2); }
  long SetLong(long tag, long value) { return Send(ZEF_TAG_SET_LONG, tag, AsPointer(value)); }
  long SetRational(long tag, long numerator, long denominator) {
    long pair[2] = {numerator, denominator};
    return Send(ZEF_TAG_SET_RATIONAL, tag, pair);
  }
  std::optional<long> GetLong(long tag) {
    long value = 0;
    if (Send(ZEF_TAG_GET_LONG, tag, &value) != 0) return std::nullopt;
    return value;
  }
  long Connect(void* target) { return ConnectModule()(&record_, 0, target); }
  // Makes the module whose record this is the next module.
  template <class Record>
  long SetNext(const Record& next) {
    static_assert(sizeof(Record) == sizeof(LkModuleRecord));
    return Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&next));
  }

 private:
  LkModuleRecord record_{};
  long opened_ = 0;
};

// What a source's reader gives up to its end.
struct ReadOut {
  Bytes bytes;
  std::vector<long> pieces;  // the count of each read
  long end = 0;              // the negative answer that ended the reading
};

inline ReadOut ReadToEnd(Module& source, long size = 8192) {
  ReadOut out;
  void* reader = nullptr;
  out.end = OpenReader()(&source.Record(), &reader);
  if (out.end != 0) return out;
  Bytes buffer(static_cast<size_t>(size));
  for (;;) {
    const long n = Read()(reader, buffer.data(), size, 42);
    if (n < 0) {
      out.end = n;
      break;
    }
    out.pieces.push_back(n);
    out.bytes.insert(out.bytes.end(), buffer.begin(), buffer.begin() + n);
  }
  EXPECT_EQ(CloseReader()(reader), 0);
  return out;
}

// A next module that records the host messages a chain sends it, the bytes
// of its data messages included.
class Recorder {
 public:
  Recorder() {
    next_.AnswerWith(ZEF_DRV_DATA, [this](long, long p1, void* p2) {
      const uint8_t* bytes = static_cast<const uint8_t*>(p2);
      pieces_.push_back(p1 & 0xFFFF);
      data_.insert(data_.end(), bytes, bytes + (p1 & 0xFFFF));
      return 0L;
    });
  }

  SDKChainRecord Record() { return next_.Record(); }
  zefhost::NextModule& Next() { return next_; }
  std::vector<uint16_t> Codes() const {
    std::vector<uint16_t> codes;
    for (const auto& message : next_.Received()) codes.push_back(message.Code());
    return codes;
  }
  // The tags of the long and rational settings, in the order sent.
  std::vector<long> Tags() const {
    std::vector<long> tags;
    for (const auto& message : next_.Received()) {
      if (message.Code() == ZEF_TAG_SET_LONG || message.Code() == ZEF_TAG_SET_RATIONAL) tags.push_back(message.p1);
    }
    return tags;
  }
  std::map<long, long> Longs() const {
    std::map<long, long> values;
    for (const auto& message : next_.Received()) {
      if (message.Code() == ZEF_TAG_SET_LONG) values[message.p1] = Word(message.data, 0);
    }
    return values;
  }
  std::map<long, std::pair<long, long>> Rationals() const {
    std::map<long, std::pair<long, long>> values;
    for (const auto& message : next_.Received()) {
      if (message.Code() == ZEF_TAG_SET_RATIONAL) values[message.p1] = {Word(message.data, 0), Word(message.data, 1)};
    }
    return values;
  }
  const Bytes& Data() const { return data_; }
  const std::vector<long>& Pieces() const { return pieces_; }

 private:
  static long Word(const Bytes& data, size_t index) {
    long word = 0;
    std::memcpy(&word, data.data() + index * sizeof word, sizeof word);
    return word;
  }

  zefhost::NextModule next_;
  Bytes data_;
  std::vector<long> pieces_;
};

}  // namespace kittest
