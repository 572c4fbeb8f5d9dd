// Gamma tables (".zfg") and dither patterns (".zfh"): small text files that
// the user loads into the settings that hold them, so that the device sends
// them with the next scan. The readers take their bytes from any source, so
// that a file and a test's bytes are read alike.
//
// Both files have lines ended by a carriage return and a line feed. Line 1
// is free text. A gamma file has the entry count n on line 2 and one entry
// per line after it; a dither file has "w h" (one separator character) on
// line 2 and h rows of w values, each value followed by one separator.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

class SDKTagBaseC;

constexpr uint16_t ZEF_DRV_SENDGAMMA = 0x607;
constexpr uint16_t ZEF_DRV_SENDDITHER = 0x608;
constexpr uint16_t ZEF_DRV_READGAMMAFILE = 0x609;
constexpr uint16_t ZEF_DRV_READDITHERFILE = 0x60A;

// The size tags of a table tag: the gamma length tag, the dither width tag
// and the dither height tag lie this far below it.
constexpr uint16_t SDK_GAMMA_LENGTH_OFFSET = 16;
constexpr uint16_t SDK_DITHER_WIDTH_OFFSET = 16;
constexpr uint16_t SDK_DITHER_HEIGHT_OFFSET = 48;

// Where a table file's bytes come from.
class SDKByteSourceC {
 public:
  virtual ~SDKByteSourceC() = default;
  // Up to count bytes: how many were read, 0 at the end, a negative code
  // on failure.
  virtual long Read(void* buffer, long count) = 0;
};

// A file read through the kit runtime, closed with the object.
class SDKKitFileC : public SDKByteSourceC {
 public:
  // -4515 when the file cannot be opened.
  explicit SDKKitFileC(const char* path);
  ~SDKKitFileC() override;
  SDKKitFileC(const SDKKitFileC&) = delete;
  SDKKitFileC& operator=(const SDKKitFileC&) = delete;
  long Read(void* buffer, long count) override;

 private:
  long handle_;
};

// The run of decimal digits at a place of a line.
struct SDKTableNumberC {
  uint32_t value = 0;     // modulo 2^32: the low bits are always right
  size_t digits = 0;      // 0 when the place holds no digit (value 0)
  bool tooLarge = false;  // the digits stand for more than 0xFFFFFFFF
};

// The lines of a table file, read one byte at a time: a line ends after a
// carriage return (kept) or at 81 bytes, and the byte after it (the line
// feed) is dropped. So a line holds at most 80 characters before its
// carriage return.
class SDKTableLinesC {
 public:
  static constexpr size_t kMaxLine = 81;

  explicit SDKTableLinesC(SDKByteSourceC& source) : source_(source) {}

  // Reads the next line. A failing read raises its code; a file that ends
  // before the line's first byte lacks the line: -4501. The last line
  // needs no line end.
  void Next();
  std::string_view Line() const { return {line_.data(), length_}; }
  // The number at a place of the line; none past its end.
  SDKTableNumberC NumberAt(size_t place) const;

 private:
  // One byte; false at the end of the file.
  bool ReadByte(char& c);

  SDKByteSourceC& source_;
  std::array<char, kMaxLine> line_{};
  size_t length_ = 0;
};

class SDKGammaFileReaderC {
 public:
  explicit SDKGammaFileReaderC(SDKByteSourceC& source) : lines_(source) {}
  // Lines 1 and 2: the entry count at the start of line 2. A count above
  // the most values a setting holds: -4501.
  long ReadCount();
  // The next entry line's leading number, its low 16 bits; -4501 for a
  // line without a leading digit.
  uint16_t ReadEntry();

 private:
  SDKTableLinesC lines_;
};

class SDKDitherFileReaderC {
 public:
  // The largest pattern, in values.
  static constexpr long kMaxValues = 1024;

  struct Size {
    long width;
    long height;
  };

  explicit SDKDitherFileReaderC(SDKByteSourceC& source) : lines_(source) {}
  // Lines 1 and 2: the width and, one character after its digits, the
  // height. A pattern of more than kMaxValues values or rows: -4501.
  Size ReadSize();
  // The next row's `width` values, at `row`: each value is read at its
  // place, the next one its digit count plus one further on; a place past
  // the line's end reads 0.
  void ReadRow(long width, uint16_t* row);

 private:
  SDKTableLinesC lines_;
};

// Whether a size tag takes n: a null tag takes any size; otherwise n must
// be the long value of one of the items of the tag's fresh choice (its
// item count taken to 16 bits), else -4501.
void ValidateTableSize(SDKTagBaseC* tag, long n);
