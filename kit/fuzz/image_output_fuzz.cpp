// Any attributes and data as an image that the source element is asked to
// deliver raw, turned or as JPEG: made or refused without a fault, and read
// to an end that is a negative status.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "include/sdk.h"
#include "lk1.h"

namespace {

// The first bytes choose the attributes; the rest is the image's data.
struct Header {
  uint16_t width;
  uint16_t length;
  uint8_t bits;
  uint8_t samples;
  uint8_t compression;
  uint8_t askedCompression;
  uint8_t orientation;
  uint8_t askedOrientation;
  uint8_t planar;
  uint8_t askedPlanar;
  uint8_t fillOrder;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Header h{};
  if (size < sizeof h) return 0;
  std::memcpy(&h, data, sizeof h);
  void* image = nullptr;
  if (LkCreateImage(&image) != 0) std::abort();
  const long attributes[][2] = {{256, h.width},       {257, h.length},  {258, h.bits},      {277, h.samples},
                                {259, h.compression}, {274, h.orientation}, {284, h.planar}, {266, h.fillOrder}};
  for (const auto& attribute : attributes) LkSetImageAttribute(image, attribute[0], attribute[1]);
  LkWriteImageBytes(image, data + sizeof h, static_cast<long>(size - sizeof h));

  LkModuleRecord source{};
  if (LkOpenModule(nullptr, "FROMZEFM", &source, 0) != 0 || LkConnectModule(&source, 0, image) != 0) std::abort();
  const long asked[][2] = {{259, h.askedCompression}, {274, h.askedOrientation}, {284, h.askedPlanar}};
  for (const auto& attribute : asked) {
    source.entry(source.context, ZEF_TAG_SET_LONG, attribute[0], reinterpret_cast<void*>(attribute[1]));
  }
  void* reader = nullptr;
  if (LkOpenReader(&source, &reader) == 0) {
    static uint8_t buffer[8192];
    long n = 0;
    while ((n = LkRead(reader, buffer, sizeof buffer, 42)) > 0) {
    }
    if (n == 0) std::abort();
    LkCloseReader(reader);
  }
  LkCloseModule(&source);
  LkReleaseImage(image);
  return 0;
}
