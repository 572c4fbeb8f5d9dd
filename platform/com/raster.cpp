/*
 * Carries images between the kit's opaque handles and Raster, whose samples are 8 bits whatever
 * the kit image's depth. Reading sets up a kit source element, asks it for the tags, collects the
 * raw bytes and hands them to Unpack; writing sets the same tags on a new image and appends what
 * Pack returns. Unpack and Pack mirror each other: they share the row length from RowBytes and
 * invert under the same condition, so a change to one needs the same change in the other.
 */
#include "com/raster.h"

#include <algorithm>

namespace zefwin {

namespace {

constexpr long kTagSetLong = 0x321;
constexpr long kTagGetLong = 0x310;
constexpr long kReadMode = 42;
constexpr long kPhotometricWhiteIsZero = 0;

// Rows end on a whole byte: 10 pixels of one 1-bit sample take (10 + 7) / 8 = 2 bytes, and 10
// pixels of three 8-bit samples take 30.
long RowBytes(const Raster& r) { return (r.width * r.bits * r.samples + 7) / 8; }

bool Ask(KitRuntime::Record& source, long tag, long* value) {
  return source.entry(source.context, kTagGetLong, tag, value) >= 0;
}

// Expects the size, depth and photometric of r to be set, and at least RowBytes * height bytes,
// since the indexing below checks nothing.
void Unpack(const std::vector<uint8_t>& bytes, Raster& r) {
  const long row = RowBytes(r);
  const bool whiteIsZero = r.samples == 1 && r.photometric == kPhotometricWhiteIsZero;
  r.pixels.assign(size_t(r.width * r.height * r.samples), 255);
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x)
      for (long s = 0; s < r.samples; ++s) {
        const size_t at = size_t(y * row);
        uint8_t v;
        if (r.bits == 1) {
          const long bit = x * r.samples + s;
          // The leftmost pixel sits in the highest bit: bit 10 of a row is in byte 1, shifted down
          // by 7 - 2 = 5.
          v = (bytes[at + size_t(bit / 8)] >> (7 - bit % 8)) & 1 ? 255 : 0;
        } else {
          v = bytes[at + size_t(x * r.samples + s)];
        }
        r.At(x, y, s) = whiteIsZero ? uint8_t(255 - v) : v;
      }
}

std::vector<uint8_t> Pack(const Raster& r) {
  const long row = RowBytes(r);
  const bool whiteIsZero = r.samples == 1 && r.photometric == kPhotometricWhiteIsZero;
  // Starting from zeros lets the 1-bit case set only the bits it needs, and leaves the padding at
  // a row's end 0.
  std::vector<uint8_t> bytes(size_t(row * r.height), 0);
  for (long y = 0; y < r.height; ++y)
    for (long x = 0; x < r.width; ++x)
      for (long s = 0; s < r.samples; ++s) {
        const uint8_t v = whiteIsZero ? uint8_t(255 - r.At(x, y, s)) : r.At(x, y, s);
        const size_t at = size_t(y * row);
        if (r.bits == 1) {
          const long bit = x * r.samples + s;
          // The threshold applies after the inversion: in a white-is-zero image a dark 100 has
          // become 155 and sets its bit.
          if (v >= 128) bytes[at + size_t(bit / 8)] |= uint8_t(0x80 >> (bit % 8));
        } else {
          bytes[at + size_t(x * r.samples + s)] = v;
        }
      }
  return bytes;
}

}  // namespace

// The division drops the remainder, so 255, 255 and 254 give 254.
uint8_t Raster::Grey(long x, long y) const {
  long sum = 0;
  for (long s = 0; s < samples; ++s) sum += At(x, y, s);
  return uint8_t(sum / samples);
}

// The rectangle must lie inside the raster, as At does no range check. Copying the whole object
// first carries over depth, photometric and resolution.
Raster Raster::Crop(long left, long top, long cropWidth, long cropHeight) const {
  Raster out = *this;
  out.width = cropWidth;
  out.height = cropHeight;
  out.pixels.assign(size_t(cropWidth * cropHeight * samples), 255);
  for (long y = 0; y < cropHeight; ++y)
    for (long x = 0; x < cropWidth; ++x)
      for (long s = 0; s < samples; ++s) out.At(x, y, s) = At(left + x, top + y, s);
  return out;
}

// Assigns out only on success. Once the module is open, success and failure both run down to
// closeModule.
HRESULT ReadKitImage(const KitRuntime& kit, void* image, Raster& out) {
  KitRuntime::Record source{};
  if (kit.openModule(nullptr, "FROMZEFM", &source, 0) < 0) return E_FAIL;
  HRESULT result = E_FAIL;
  void* reader = nullptr;
  // Raw, chunky data is requested before the tags are read, because Unpack expects uncompressed
  // rows with interleaved samples. The value 1 travels in the pointer argument itself, while Ask
  // passes an address.
  if (kit.connectModule(&source, 0, image) >= 0 && source.entry(source.context, kTagSetLong, 259, reinterpret_cast<void*>(1)) >= 0 &&
      source.entry(source.context, kTagSetLong, 284, reinterpret_cast<void*>(1)) >= 0) {
    Raster r;
    long photometric = 1;
    const bool sized = Ask(source, 256, &r.width) && Ask(source, 257, &r.height) &&
                       Ask(source, 277, &r.samples) && Ask(source, 258, &r.bits);
    // The answer is optional: an image that gives none is still accepted.
    Ask(source, 262, &photometric);
    r.photometric = photometric;
    if (!Ask(source, 282, &r.xResolution)) r.xResolution = 0;
    if (!Ask(source, 283, &r.yResolution)) r.yResolution = 0;
    result = E_INVALIDARG;
    // openReader comes last, so a reader is opened only for an image whose size and format have
    // passed.
    if (sized && r.width > 0 && r.height > 0 && (r.samples == 1 || r.samples == 3) && (r.bits == 1 || r.bits == 8) &&
        r.width <= 0x10000 && r.height <= 0x10000 && kit.openReader(&source, &reader) >= 0) {
      std::vector<uint8_t> bytes;
      std::vector<uint8_t> buffer(65536);
      for (long n; (n = kit.read(reader, buffer.data(), long(buffer.size()), kReadMode)) > 0;)
        bytes.insert(bytes.end(), buffer.begin(), buffer.begin() + n);
      kit.closeReader(reader);
      // Gives Unpack exactly the length it indexes. Surplus bytes are cut, and missing ones become
      // 0, which shows as black, or as white where the image is inverted.
      bytes.resize(size_t(RowBytes(r) * r.height), 0);
      Unpack(bytes, r);
      out = std::move(r);
      result = S_OK;
    }
  }
  kit.closeModule(&source);
  return result;
}

void* MakeKitImage(const KitRuntime& kit, const Raster& raster) {
  void* image = nullptr;
  if (kit.createImage(&image) < 0 || !image) return nullptr;
  kit.setImageAttribute(image, 256, raster.width);
  kit.setImageAttribute(image, 257, raster.height);
  kit.setImageAttribute(image, 258, raster.bits);
  kit.setImageAttribute(image, 277, raster.samples);
  kit.setImageAttribute(image, 262, raster.photometric);
  kit.setImageAttribute(image, 259, 1);
  kit.setImageAttribute(image, 284, 1);
  // Zero means no resolution, so the attribute is left out and not written as 0.
  if (raster.xResolution) kit.setImageAttribute(image, 282, raster.xResolution);
  if (raster.yResolution) kit.setImageAttribute(image, 283, raster.yResolution);
  const std::vector<uint8_t> bytes = Pack(raster);
  if (!bytes.empty()) kit.appendImageData(image, bytes.data(), long(bytes.size()));
  kit.finishImage(image);
  return image;
}

}  // namespace zefwin
