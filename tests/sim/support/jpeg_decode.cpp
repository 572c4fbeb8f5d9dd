/*
 * Decodes a whole JPEG stream from memory into a raster with libjpeg, line by line. Errors in the
 * library jump back into DecodeJpeg, which frees the decoder and throws.
 */
#include "support/jpeg_decode.h"

#include <csetjmp>
#include <cstdio>
#include <stdexcept>

#include <jpeglib.h>

namespace simtest {
namespace {

struct Decoder {
  jpeg_decompress_struct info{};
  jpeg_error_mgr errors{};
  std::jmp_buf failed;
};

// libjpeg requires that error_exit never returns; its default handler would end the test process.
void OnError(j_common_ptr info) { std::longjmp(static_cast<Decoder*>(info->client_data)->failed, 1); }

}  // namespace

krvsim::Raster DecodeJpeg(const krvsim::Bytes& stream) {
  Decoder d;
  krvsim::Raster raster;
  d.info.err = jpeg_std_error(&d.errors);
  d.errors.error_exit = OnError;
  d.info.client_data = &d;
  // Returns 0 when set and 1 after a jump from OnError. It must stand before the calls that can
  // fail.
  if (setjmp(d.failed)) {
    jpeg_destroy_decompress(&d.info);
    throw std::runtime_error("not a readable JPEG stream");
  }
  jpeg_create_decompress(&d.info);
  jpeg_mem_src(&d.info, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&d.info, TRUE);
  jpeg_start_decompress(&d.info);
  raster.width = d.info.output_width;
  raster.lines = d.info.output_height;
  raster.channels = static_cast<uint32_t>(d.info.output_components);
  raster.samples.resize(static_cast<size_t>(raster.width) * raster.lines * raster.channels);
  while (d.info.output_scanline < d.info.output_height) {
    // Rows are packed without padding, so each starts at scanline * width * channels.
    JSAMPROW row = raster.samples.data() + static_cast<size_t>(d.info.output_scanline) * raster.width * raster.channels;
    jpeg_read_scanlines(&d.info, &row, 1);
  }
  jpeg_finish_decompress(&d.info);
  jpeg_destroy_decompress(&d.info);
  return raster;
}

}  // namespace simtest
