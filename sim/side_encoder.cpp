/*
 * Turns one side of a sheet into the byte stream that is sent. EncodeSide sets up a renderer, and
 * ForEachBand draws the page in strips through one reused buffer and hands them, top to bottom, to
 * the raw packer or the JPEG writer.
 */
#include "sim/side_encoder.h"

#include <algorithm>
#include <vector>

#include "sim/jpeg_writer.h"
#include "sim/page_renderer.h"

namespace krvsim {
namespace {

constexpr uint32_t kBandRows = 64;

// Pixels at or above the threshold set a bit: gray 200, 90, 128 at threshold 128 gives 101, or
// 0xA0. The output is cleared first because bits are only added to it, and spare bits of the last
// byte stay 0.
void PackBitonal(const uint8_t* gray, uint32_t width, uint32_t threshold, uint8_t* out) {
  std::fill(out, out + (width + 7) / 8, 0);
  for (uint32_t x = 0; x < width; ++x) {
    if (gray[x] >= threshold) out[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
}

// Band by band, so that a 600-dpi page never needs its whole raster.
template <typename Consume>
void ForEachBand(const PageRenderer& page, Consume consume) {
  std::vector<uint8_t> band(static_cast<size_t>(page.Width()) * page.Channels() * kBandRows);
  for (uint32_t first = 0; first < page.Lines(); first += kBandRows) {
    // The last band may be short: 150 lines go as 64, 64 and 22.
    const uint32_t rows = std::min(kBandRows, page.Lines() - first);
    page.RenderRows(first, rows, band.data());
    consume(band.data(), rows);
  }
}

Bytes EncodeRaw(const PageRenderer& page, const ScanSettings& scan, uint32_t pad) {
  const bool bitonal = scan.colour.bits == 1;
  const size_t rowBytes = static_cast<size_t>(page.Width()) * page.Channels();
  const size_t lineBytes = bitonal ? (page.Width() + 7) / 8 : rowBytes;
  const uint32_t threshold = scan.threshold.value_or(kDefaultThreshold);
  // Filled with the pad value up front; lines are written over it, so the pad after them is what
  // remains.
  Bytes stream((lineBytes + pad) * page.Lines(), kPadFill);
  uint8_t* out = stream.data();
  ForEachBand(page, [&](const uint8_t* rows, uint32_t count) {
    // The calls share out, so a band goes on where the one before ended.
    for (uint32_t r = 0; r < count; ++r, out += lineBytes + pad) {
      const uint8_t* row = rows + r * rowBytes;
      if (bitonal) {
        PackBitonal(row, page.Width(), threshold, out);
      } else {
        std::copy(row, row + rowBytes, out);
      }
    }
  });
  return stream;
}

Bytes EncodeJpeg(const PageRenderer& page, const ScanSettings& scan) {
  JpegWriter writer(page.Width(), page.Lines(), page.Channels(), scan.jpegQuality);
  ForEachBand(page, [&](const uint8_t* rows, uint32_t count) { writer.WriteRows(rows, count); });
  return writer.Finish();
}

}  // namespace

EncodedSide EncodeSide(const PageLabel& label, const ScanSettings& scan, uint32_t rawPadBytes) {
  const PageRenderer page(label, scan);
  EncodedSide side;
  side.geometry = {page.Width(), scan.format == Format::kRaw ? rawPadBytes : 0, page.Lines()};
  side.stream = scan.format == Format::kRaw ? EncodeRaw(page, scan, rawPadBytes) : EncodeJpeg(page, scan);
  return side;
}

}  // namespace krvsim
