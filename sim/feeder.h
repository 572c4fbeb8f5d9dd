// The document feeder's tray. Sheets are numbered from 1 in the order they
// were loaded over the whole life of the scanner, so that every sheet (and
// its test page) is told apart from every other.
#pragma once

#include <cstdint>

namespace krvsim {

class Feeder {
 public:
  void Load(uint32_t sheets) { loaded_ = fed_ + sheets; }
  bool Empty() const { return fed_ == loaded_; }
  uint32_t Remaining() const { return loaded_ - fed_; }
  // The number of the sheet that would be fed next.
  uint32_t NextSheet() const { return fed_ + 1; }
  // Feeds the next sheet and returns its number; the tray must not be empty.
  uint32_t Feed() { return ++fed_; }

 private:
  uint32_t fed_ = 0;
  uint32_t loaded_ = 0;
};

}  // namespace krvsim
