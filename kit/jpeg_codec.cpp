#include "jpeg_codec.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include <jpeglib.h>

#include "failure.h"

namespace lk {

namespace {

constexpr int kQuality = 90;
constexpr uint32_t kMaxJpegSide = 65500;

// libjpeg reports a fatal error by calling error_exit, which must not return:
// it jumps back to the setjmp of the call in progress, which then throws from
// its own frame. The state lives on the heap so that nothing the jump skips
// over holds a changed local value.
struct JpegErrors {
  jpeg_error_mgr manager;  // first, so that the library's pointer to it is one to the whole
  std::jmp_buf failed;
};

[[noreturn]] void JumpBack(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegErrors*>(info->err)->failed, 1); }

// Warnings about damaged data are not the runtime's to print.
void StayQuiet(j_common_ptr) {}

void Install(JpegErrors& errors, jpeg_error_mgr*& slot) {
  slot = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JumpBack;
  errors.manager.output_message = StayQuiet;
}

struct Decoding {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  bool created = false;
  Raster raster;
  ~Decoding() {
    if (created) jpeg_destroy_decompress(&info);
  }
};

struct Encoding {
  jpeg_compress_struct info{};
  JpegErrors errors{};
  bool created = false;
  unsigned char* stream = nullptr;  // the library's own allocation
  unsigned long size = 0;
  ~Encoding() {
    if (created) jpeg_destroy_compress(&info);
    std::free(stream);
  }
};

}  // namespace

Raster DecodeJpeg(const std::vector<uint8_t>& stream) {
  if (stream.empty()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  auto d = std::make_unique<Decoding>();
  Install(d->errors, d->info.err);
  if (setjmp(d->errors.failed)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  jpeg_create_decompress(&d->info);
  d->created = true;
  jpeg_mem_src(&d->info, stream.data(), static_cast<unsigned long>(stream.size()));
  jpeg_read_header(&d->info, TRUE);
  const int components = d->info.num_components;
  if (components != 1 && components != 3) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  d->info.out_color_space = components == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_calc_output_dimensions(&d->info);
  d->raster = MakeRaster(d->info.output_width, d->info.output_height, static_cast<uint32_t>(components), 8);
  jpeg_start_decompress(&d->info);
  while (d->info.output_scanline < d->info.output_height) {
    JSAMPROW row = d->raster.rows.data() + size_t{d->info.output_scanline} * d->raster.RowBytes();
    jpeg_read_scanlines(&d->info, &row, 1);
  }
  jpeg_finish_decompress(&d->info);
  return std::move(d->raster);
}

std::vector<uint8_t> EncodeJpeg(const Raster& raster) {
  if (raster.bits != 8 || (raster.samples != 1 && raster.samples != 3) || raster.width == 0 || raster.length == 0 ||
      raster.width > kMaxJpegSide || raster.length > kMaxJpegSide) {
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  auto e = std::make_unique<Encoding>();
  Install(e->errors, e->info.err);
  if (setjmp(e->errors.failed)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  jpeg_create_compress(&e->info);
  e->created = true;
  jpeg_mem_dest(&e->info, &e->stream, &e->size);
  e->info.image_width = raster.width;
  e->info.image_height = raster.length;
  e->info.input_components = static_cast<int>(raster.samples);
  e->info.in_color_space = raster.samples == 3 ? JCS_RGB : JCS_GRAYSCALE;
  jpeg_set_defaults(&e->info);
  jpeg_set_quality(&e->info, kQuality, TRUE);
  jpeg_start_compress(&e->info, TRUE);
  while (e->info.next_scanline < e->info.image_height) {
    // The library only reads the rows it is given.
    JSAMPROW row = const_cast<uint8_t*>(raster.rows.data()) + size_t{e->info.next_scanline} * raster.RowBytes();
    jpeg_write_scanlines(&e->info, &row, 1);
  }
  jpeg_finish_compress(&e->info);
  CountAllocation();
  return std::vector<uint8_t>(e->stream, e->stream + e->size);
}

}  // namespace lk
