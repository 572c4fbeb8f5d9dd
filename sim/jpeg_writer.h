// Compressing a side into a JFIF stream with libjpeg, row by row.
#pragma once

#include <cstdint>
#include <memory>

#include "sim/bytes.h"

namespace krvsim {

struct JpegWriterState;

class JpegWriter {
 public:
  // channels 1 (gray) or 3 (RGB); quality 1 to 100. Throws
  // std::runtime_error when libjpeg refuses.
  JpegWriter(uint32_t width, uint32_t lines, uint32_t channels, uint32_t quality);
  ~JpegWriter();
  JpegWriter(const JpegWriter&) = delete;
  JpegWriter& operator=(const JpegWriter&) = delete;

  // The next count rows, width x channels bytes each.
  void WriteRows(const uint8_t* rows, uint32_t count);
  // Ends the stream once every row was written and returns it.
  Bytes Finish();

 private:
  std::unique_ptr<JpegWriterState> state_;
};

}  // namespace krvsim
