// The fuzzer's bytes as the source of a table file reader, read a little at
// a time, and a failed read when the bytes run out if the input says so.
#pragma once

#include <cstdint>
#include <cstring>

#include "framework/readgd.h"

class FuzzTableBytes : public SDKByteSourceC {
 public:
  FuzzTableBytes(const uint8_t* data, size_t size)
      : failAtEnd_(size > 0 && (data[0] & 1)), data_(data + (size > 0)), left_(size - (size > 0)) {}

  long Read(void* buffer, long count) override {
    if (left_ == 0) return failAtEnd_ ? -4515 : 0;
    const size_t n = count < 0 ? 0 : (static_cast<size_t>(count) < left_ ? static_cast<size_t>(count) : left_);
    memcpy(buffer, data_, n);
    data_ += n;
    left_ -= n;
    return static_cast<long>(n);
  }

 private:
  bool failAtEnd_;
  const uint8_t* data_;
  size_t left_;
};
