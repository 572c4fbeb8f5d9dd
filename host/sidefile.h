// One scanned side written to a file: raw data as a TIFF image with the
// attributes the module announced, uncompressed or losslessly compressed;
// JPEG data as JPEG-in-TIFF (the scanner's stream as the image's one
// strip, not compressed again) or as a .jpg file; or either kind as its
// bytes alone. The file is written as the side's data arrives, so that a
// long page is never held in memory whole.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zefhost {

// TIFF compression codes of the image data the module delivers.
constexpr uint16_t kCompressionNone = 1;
constexpr uint16_t kCompressionJpegOld = 6;
constexpr uint16_t kCompressionJpeg = 7;

// A side as the module described it, with its bytes.
struct ScannedSide {
  uint32_t width = 0;
  uint32_t length = 0;
  uint16_t bitsPerSample = 1;
  uint16_t samplesPerPixel = 1;
  uint16_t photometric = 0;
  uint16_t compression = kCompressionNone;
  // Dots per inch; 0 when the module announced none.
  double xResolution = 0;
  double yResolution = 0;
  std::vector<uint8_t> data;

  bool IsJpeg() const { return compression == kCompressionJpegOld || compression == kCompressionJpeg; }
  // Bytes of one line of raw data.
  uint64_t LineBytes() const;
};

enum class FileFormat { Tiff, Jpeg, Raw };
// How raw data is compressed in a TIFF file.
enum class TiffPacking { None, Lzw, Deflate };

// Writes one side's file piece by piece. It holds at most a line of raw
// data, or a JPEG stream's first bytes up to its frame header. A writer
// that is not finished, or whose finish failed, leaves no file.
class SideFileWriter {
 public:
  // The side as the module described it; its data is not used. HostError
  // when the side cannot be written in that format (raw data as JPEG, an
  // empty image) or the file cannot be created.
  SideFileWriter(const std::string& path, const ScannedSide& side, FileFormat format, TiffPacking packing);
  ~SideFileWriter();
  SideFileWriter(const SideFileWriter&) = delete;
  SideFileWriter& operator=(const SideFileWriter&) = delete;

  // The side's next bytes; HostError when they cannot be written.
  void Write(const uint8_t* data, size_t size);
  // Completes the file; HostError when its bytes did not make the image
  // announced or the file cannot be completed.
  void Finish();

  class Sink;

 private:
  std::string path_;
  std::unique_ptr<Sink> sink_;
  bool finished_ = false;
};

// Writes the whole side to `path` at once, as SideFileWriter does.
void WriteSideFile(const std::string& path, const ScannedSide& side, FileFormat format, TiffPacking packing);

// The picture size and component sampling of a JPEG stream's frame header.
struct JpegFrame {
  uint32_t width = 0;
  uint32_t lines = 0;
  uint32_t components = 0;
  // Horizontal and vertical sampling of the first component.
  uint16_t hSampling = 1;
  uint16_t vSampling = 1;
};

// The frame of a JPEG stream; HostError when the stream has none before
// its scan starts.
JpegFrame ReadJpegFrame(const std::vector<uint8_t>& stream);
// The same for the first bytes of a stream: none while they end before the
// frame header is complete.
std::optional<JpegFrame> FindJpegFrame(const std::vector<uint8_t>& start);

}  // namespace zefhost
