#include "host/sidefile.h"

#include <tiffio.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "host/modulehost.h"

namespace zefhost {

namespace {

constexpr uint16_t kPhotometricYCbCr = 6;
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
// Frame headers: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
// Markers with no length field.
bool IsStandalone(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

uint32_t Big16(const std::vector<uint8_t>& s, size_t at) { return uint32_t{s[at]} << 8 | s[at + 1]; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// libtiff's own messages would go to the terminal; the first one is kept
// and reported with the failure instead.
thread_local std::string tiffProblem;

void KeepTiffProblem(const char* module, const char* format, va_list args) {
  if (!tiffProblem.empty()) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  tiffProblem = std::string(module ? module : "libtiff") + ": " + text;
}

[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  throw HostError("cannot write " + path + ": " + why);
}

void Check(bool ok, const std::string& path, const char* what) {
  if (ok) return;
  Fail(path, tiffProblem.empty() ? std::string(what) : tiffProblem);
}

void WriteBytes(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  if (!out) Fail(path, "the file system refused it");
}

void SetCommonFields(TIFF* tiff, const ScannedSide& side, uint16_t photometric, const std::string& path) {
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side.width) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side.length) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, side.bitsPerSample) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, side.samplesPerPixel) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) == 1;
  if (side.xResolution > 0 && side.yResolution > 0) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(side.xResolution)) == 1;
    ok = ok && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(side.yResolution)) == 1;
    ok = ok && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
  }
  Check(ok, path, "the image attributes were refused");
}

void WriteRawTiff(TIFF* tiff, const ScannedSide& side, TiffPacking packing, const std::string& path) {
  const uint64_t needed = side.LineBytes() * side.length;
  if (side.data.size() != needed) {
    Fail(path, "the side has " + std::to_string(side.data.size()) + " bytes, its " + std::to_string(side.width) +
                   " x " + std::to_string(side.length) + " image needs " + std::to_string(needed));
  }
  SetCommonFields(tiff, side, side.photometric, path);
  uint16_t compression = COMPRESSION_NONE;
  if (packing == TiffPacking::Lzw) compression = COMPRESSION_LZW;
  if (packing == TiffPacking::Deflate) compression = COMPRESSION_ADOBE_DEFLATE;
  Check(TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) == 1, path, "the compression was refused");
  Check(TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) == 1, path, "no strip size");
  for (uint32_t row = 0; row < side.length; ++row) {
    auto* line = const_cast<uint8_t*>(side.data.data() + row * side.LineBytes());
    Check(TIFFWriteScanline(tiff, line, row, 0) == 1, path, "a line was refused");
  }
}

void WriteJpegTiff(TIFF* tiff, const ScannedSide& side, const std::string& path) {
  JpegFrame frame;
  try {
    frame = ReadJpegFrame(side.data);
  } catch (const HostError& e) {
    Fail(path, e.what());
  }
  if (frame.width != side.width || frame.lines != side.length || frame.components != side.samplesPerPixel) {
    Fail(path, "its JPEG stream is " + std::to_string(frame.width) + " x " + std::to_string(frame.lines) + " with " +
                   std::to_string(frame.components) + " components, not the image announced");
  }
  // A colour stream is coded as luminance and chrominance.
  const bool colour = side.samplesPerPixel == 3;
  SetCommonFields(tiff, side, colour ? kPhotometricYCbCr : side.photometric, path);
  bool ok = TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0) == 1;
  if (colour) ok = ok && TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, frame.hSampling, frame.vSampling) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side.length) == 1;
  Check(ok, path, "the JPEG attributes were refused");
  auto* stream = const_cast<uint8_t*>(side.data.data());
  Check(TIFFWriteRawStrip(tiff, 0, stream, static_cast<tmsize_t>(side.data.size())) >= 0, path,
        "the JPEG strip was refused");
}

}  // namespace

uint64_t ScannedSide::LineBytes() const {
  return (uint64_t{width} * bitsPerSample * samplesPerPixel + 7) / 8;
}

JpegFrame ReadJpegFrame(const std::vector<uint8_t>& s) {
  if (s.size() < 2 || s[0] != kMarker || s[1] != kStartOfImage) throw HostError("the data is no JPEG stream");
  size_t at = 2;
  while (at + 4 <= s.size()) {
    if (s[at] != kMarker) throw HostError("the JPEG stream is damaged");
    const uint8_t marker = s[at + 1];
    if (marker == kMarker) {  // fill byte
      ++at;
      continue;
    }
    if (IsStandalone(marker)) {
      at += 2;
      continue;
    }
    if (marker == kStartOfScan || marker == kEndOfImage) break;
    const size_t length = Big16(s, at + 2);
    if (length < 2 || at + 2 + length > s.size()) break;
    if (IsFrameMarker(marker)) {
      // precision, lines, width, components, then per component its id
      // and sampling byte.
      if (length < 11) break;
      JpegFrame frame;
      frame.lines = Big16(s, at + 5);
      frame.width = Big16(s, at + 7);
      frame.components = s[at + 9];
      frame.hSampling = s[at + 11] >> 4;
      frame.vSampling = s[at + 11] & 0x0F;
      return frame;
    }
    at += 2 + length;
  }
  throw HostError("the JPEG stream has no frame header");
}

void WriteSideFile(const std::string& path, const ScannedSide& side, FileFormat format, TiffPacking packing) {
  if (format == FileFormat::Raw) return WriteBytes(path, side.data);
  if (format == FileFormat::Jpeg) {
    if (!side.IsJpeg()) throw HostError("cannot write " + path + ": the scanner sent raw data, not JPEG");
    return WriteBytes(path, side.data);
  }
  if (side.IsJpeg() ? side.data.empty() : side.width == 0 || side.length == 0) Fail(path, "the side is empty");
  tiffProblem.clear();
  TIFFSetErrorHandler(&KeepTiffProblem);
  TIFFSetWarningHandler(&KeepTiffProblem);
  {
    std::unique_ptr<TIFF, TiffCloser> tiff(TIFFOpen(path.c_str(), "w"));
    Check(tiff != nullptr, path, "it cannot be created");
    if (side.IsJpeg()) {
      WriteJpegTiff(tiff.get(), side, path);
    } else {
      WriteRawTiff(tiff.get(), side, packing, path);
    }
    Check(TIFFWriteDirectory(tiff.get()) == 1, path, "the directory was refused");
  }
  Check(tiffProblem.empty(), path, "");
}

}  // namespace zefhost
