/*
 * Feeds rows to libjpeg and collects the compressed stream in a memory buffer that the library
 * allocates. The constructor starts the stream, WriteRows must then supply all the lines, and
 * Finish closes it and copies the bytes out. They share one heap-held state, to which libjpeg
 * keeps pointers, so it must not move.
 */
#include "sim/jpeg_writer.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>

#include <jpeglib.h>

namespace krvsim {

// libjpeg reports errors by calling error_exit, which must not return; it
// jumps back here, and the caller turns that into an exception outside the
// library's frames.
struct JpegWriterState {
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed;
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  uint32_t rowBytes = 0;
  bool finished = false;
};

namespace {

void OnError(j_common_ptr info) {
  auto* state = static_cast<JpegWriterState*>(info->client_data);
  std::longjmp(state->failed, 1);
}

[[noreturn]] void Fail() { throw std::runtime_error("libjpeg could not compress the page"); }

}  // namespace

JpegWriter::JpegWriter(uint32_t width, uint32_t lines, uint32_t channels, uint32_t quality)
    : state_(std::make_unique<JpegWriterState>()) {
  JpegWriterState& s = *state_;
  s.info.err = jpeg_std_error(&s.errors);
  s.errors.error_exit = OnError;
  s.info.client_data = &s;
  s.rowBytes = width * channels;
  // A constructor that throws does not get its destructor run, so the library's memory and the
  // buffer are released here.
  if (setjmp(s.failed)) {
    jpeg_destroy_compress(&s.info);
    std::free(s.buffer);
    Fail();
  }
  jpeg_create_compress(&s.info);
  jpeg_mem_dest(&s.info, &s.buffer, &s.size);
  s.info.image_width = width;
  s.info.image_height = lines;
  s.info.input_components = static_cast<int>(channels);
  s.info.in_color_space = channels == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&s.info);
  jpeg_set_quality(&s.info, static_cast<int>(quality), TRUE);
  jpeg_start_compress(&s.info, TRUE);
}

JpegWriter::~JpegWriter() {
  jpeg_destroy_compress(&state_->info);
  std::free(state_->buffer);
}

void JpegWriter::WriteRows(const uint8_t* rows, uint32_t count) {
  JpegWriterState& s = *state_;
  // Set anew in each method, because a jump target dies with the function that called setjmp.
  if (setjmp(s.failed)) Fail();
  for (uint32_t i = 0; i < count; ++i) {
    JSAMPROW row = const_cast<JSAMPROW>(rows + static_cast<size_t>(i) * s.rowBytes);
    jpeg_write_scanlines(&s.info, &row, 1);
  }
}

Bytes JpegWriter::Finish() {
  JpegWriterState& s = *state_;
  if (setjmp(s.failed)) Fail();
  // The guard lets a second Finish return the same bytes; buffer and size describe the whole
  // stream only once compression has ended.
  if (!s.finished) jpeg_finish_compress(&s.info);
  s.finished = true;
  return Bytes(s.buffer, s.buffer + s.size);
}

}  // namespace krvsim
