#include "packing.h"

#include <algorithm>
#include <cstring>

#include "failure.h"

namespace lk {

namespace {

uint8_t ReverseBits(uint8_t byte) {
  uint8_t reversed = 0;
  for (int bit = 0; bit < 8; ++bit) {
    if (byte & (1u << bit)) reversed = static_cast<uint8_t>(reversed | (0x80u >> bit));
  }
  return reversed;
}

void ReverseEveryByte(std::vector<uint8_t>& bytes) {
  for (uint8_t& byte : bytes) byte = ReverseBits(byte);
}

// Separate planes are read and written for whole-byte samples of more than
// one sample per pixel; one sample needs no planes.
bool UsesPlanes(bool separatePlanes, uint32_t samples, uint32_t bits) {
  if (!separatePlanes || samples == 1) return false;
  if (bits % 8 != 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return true;
}

// Calls visit (raster offset, plane offset) for every sample of the raster.
template <class Visit>
void ForEachSample(const Raster& raster, Visit visit) {
  const size_t sampleBytes = raster.bits / 8;
  const size_t planeRow = sampleBytes * raster.width;
  const size_t planeBytes = planeRow * raster.length;
  for (uint32_t s = 0; s < raster.samples; ++s) {
    for (uint32_t y = 0; y < raster.length; ++y) {
      for (uint32_t x = 0; x < raster.width; ++x) {
        visit(y * raster.RowBytes() + (size_t{x} * raster.samples + s) * sampleBytes,
              s * planeBytes + y * planeRow + x * sampleBytes);
      }
    }
  }
}

}  // namespace

Raster Unpack(const RawLayout& layout, const std::vector<uint8_t>& data) {
  Raster raster;
  if (UsesPlanes(layout.separatePlanes, layout.samples, layout.bits)) {
    // Where the planes after the first begin depends on their length.
    if (layout.planeLength == 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    raster = MakeRaster(layout.width, layout.planeLength, layout.samples, layout.bits);
    const size_t sampleBytes = layout.bits / 8;
    ForEachSample(raster, [&](size_t at, size_t planeAt) {
      if (planeAt < data.size()) {
        std::memcpy(&raster.rows[at], &data[planeAt], std::min(sampleBytes, data.size() - planeAt));
      }
    });
  } else {
    const size_t rowBytes = CheckedRowBytes(layout.width, layout.samples, layout.bits);
    const uint64_t rows = (uint64_t{data.size()} + rowBytes - 1) / rowBytes;
    if (rows > UINT32_MAX) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    raster = MakeRaster(layout.width, static_cast<uint32_t>(rows), layout.samples, layout.bits);
    std::copy(data.begin(), data.end(), raster.rows.begin());
  }
  // The fill order is a matter of each byte alone, wherever it went.
  if (layout.lowBitFirst) ReverseEveryByte(raster.rows);
  return raster;
}

std::vector<uint8_t> Pack(const Raster& raster, bool separatePlanes, bool lowBitFirst) {
  CountAllocation();
  std::vector<uint8_t> bytes;
  if (UsesPlanes(separatePlanes, raster.samples, raster.bits)) {
    bytes.assign(raster.rows.size(), 0);
    const size_t sampleBytes = raster.bits / 8;
    ForEachSample(raster, [&](size_t at, size_t planeAt) { std::memcpy(&bytes[planeAt], &raster.rows[at], sampleBytes); });
  } else {
    bytes = raster.rows;
  }
  if (lowBitFirst) ReverseEveryByte(bytes);
  return bytes;
}

}  // namespace lk
