/*
 * Writes one scanned side to a file as plain bytes or as a TIFF image, taking the data in pieces
 * of whatever size they arrive. SideFileWriter chooses a sink from the format and from whether the
 * side is JPEG, passes each piece to it and lets it complete the file at the end. A side whose
 * data does not fit its description is refused in the TIFF sinks, and a writer destroyed before it
 * has finished removes its file. Messages from libtiff collect in one text per thread, which is
 * cleared when a TIFF file is opened and used as the reason when a step fails.
 */
#include "host/sidefile.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "host/modulehost.h"

namespace zefhost {

namespace {

constexpr uint16_t kPhotometricYCbCr = 6;
constexpr uint8_t kMarker = 0xFF;
constexpr uint8_t kStartOfImage = 0xD8;
constexpr uint8_t kStartOfScan = 0xDA;
constexpr uint8_t kEndOfImage = 0xD9;
// A stream's frame header lies within its tables, far below this.
constexpr size_t kJpegHeadMax = size_t{1} << 20;
// Frame headers: SOF0 to SOF15 but DHT (C4), JPG (C8) and DAC (CC).
bool IsFrameMarker(uint8_t m) { return m >= 0xC0 && m <= 0xCF && m != 0xC4 && m != 0xC8 && m != 0xCC; }
// Markers with no length field.
bool IsStandalone(uint8_t m) { return m == 0x01 || (m >= 0xD0 && m <= 0xD7); }

// Big-endian: bytes 01 2C give 300. There is no bounds check, so the caller must know that at + 1
// lies within the data.
uint32_t Big16(const std::vector<uint8_t>& s, size_t at) { return uint32_t{s[at]} << 8 | s[at + 1]; }

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};

// libtiff's own messages would go to the terminal; the first one is kept
// and reported with the failure instead.
thread_local std::string tiffProblem;

// Serves as handler for errors and warnings alike. Later messages are dropped until the text is
// cleared, as the first is nearest the cause, and a long one is cut to the buffer.
void KeepTiffProblem(const char* module, const char* format, va_list args) {
  if (!tiffProblem.empty()) return;
  char text[512];
  std::vsnprintf(text, sizeof text, format, args);
  tiffProblem = std::string(module ? module : "libtiff") + ": " + text;
}

// Removes the partial file before it throws. A failure to remove it is ignored, so the caller sees
// the original reason.
[[noreturn]] void Fail(const std::string& path, const std::string& why) {
  std::error_code ignored;
  std::filesystem::remove(path, ignored);
  throw HostError("cannot write " + path + ": " + why);
}

// Text from libtiff takes precedence over the general reason given by the caller.
void Check(bool ok, const std::string& path, const char* what) {
  if (ok) return;
  Fail(path, tiffProblem.empty() ? std::string(what) : tiffProblem);
}

// The photometric value is a parameter because a colour JPEG is stored with a different one than
// the side announces. After the first refused field the others are not tried.
void SetCommonFields(TIFF* tiff, const ScannedSide& side, uint16_t photometric, const std::string& path) {
  bool ok = TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, side.width) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, side.length) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, side.bitsPerSample) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, side.samplesPerPixel) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG) == 1;
  ok = ok && TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric) == 1;
  // Both resolutions must be known; 0 means that the scanner gave none.
  if (side.xResolution > 0 && side.yResolution > 0) {
    ok = ok && TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(side.xResolution)) == 1;
    ok = ok && TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(side.yResolution)) == 1;
    ok = ok && TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH) == 1;
  }
  Check(ok, path, "the image attributes were refused");
}

}  // namespace

// Where a side's bytes go: the file of one format.
class SideFileWriter::Sink {
 public:
  virtual ~Sink() = default;
  virtual void Write(const uint8_t* data, size_t size) = 0;
  virtual void Finish() = 0;
};

namespace {

// The bytes as they come.
class ByteSink : public SideFileWriter::Sink {
 public:
  explicit ByteSink(const std::string& path) : path_(path), out_(path, std::ios::binary | std::ios::trunc) {
    if (!out_) Fail(path_, "the file system refused it");
  }
  void Write(const uint8_t* data, size_t size) override {
    out_.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    if (!out_) Fail(path_, "the file system refused it");
  }
  void Finish() override {
    // Closing flushes what the stream still buffers, so a full disk may show only here.
    out_.close();
    if (!out_) Fail(path_, "the file system refused it");
  }

 private:
  const std::string path_;
  std::ofstream out_;
};

// A TIFF file whose directory is written when the data is complete.
class TiffSink : public SideFileWriter::Sink {
 public:
  TiffSink(const std::string& path, const ScannedSide& side) : path_(path), side_(side) {
    // Cleared so that a message from an earlier file on this thread is not blamed on this one. The
    // handlers themselves are set for the whole process.
    tiffProblem.clear();
    TIFFSetErrorHandler(&KeepTiffProblem);
    TIFFSetWarningHandler(&KeepTiffProblem);
    tiff_.reset(TIFFOpen(path.c_str(), "w"));
    Check(tiff_ != nullptr, path, "it cannot be created");
  }
  // The data is checked first, so that a short or wrong side gets no directory. This closes the
  // TIFF handle, so nothing may be written afterwards.
  void Finish() override {
    FinishData();
    Check(TIFFWriteDirectory(tiff_.get()) == 1, path_, "the directory was refused");
    tiff_.reset();
    // TIFFClose returns no status, so a problem while closing shows only as a kept message. Any
    // message kept since the file was opened, even a warning, fails the side here.
    Check(tiffProblem.empty(), path_, "");
  }

 protected:
  // Checks and writes what the data's end completes.
  virtual void FinishData() = 0;

  const std::string path_;
  const ScannedSide side_;
  std::unique_ptr<TIFF, TiffCloser> tiff_;
};

// Raw lines, each written once it is whole.
class RawTiffSink : public TiffSink {
 public:
  RawTiffSink(const std::string& path, const ScannedSide& side, TiffPacking packing)
      : TiffSink(path, side), lineBytes_(side.LineBytes()) {
    TIFF* tiff = tiff_.get();
    SetCommonFields(tiff, side_, side_.photometric, path_);
    uint16_t compression = COMPRESSION_NONE;
    if (packing == TiffPacking::Lzw) compression = COMPRESSION_LZW;
    if (packing == TiffPacking::Deflate) compression = COMPRESSION_ADOBE_DEFLATE;
    Check(TIFFSetField(tiff, TIFFTAG_COMPRESSION, compression) == 1, path_, "the compression was refused");
    // The default strip size is worked out from the fields already set, so this must follow them.
    Check(TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0)) == 1, path_, "no strip size");
  }
  // Pieces need not match lines. With 1000-byte lines a first piece of 2500 bytes writes rows 0
  // and 1 and keeps 500 bytes for the next call.
  void Write(const uint8_t* data, size_t size) override {
    // Counts every byte, including those after the last row that the loop drops, so that
    // FinishData can refuse a side that is too long as well as one that is too short.
    received_ += size;
    while (size != 0 && row_ < side_.length) {
      const auto take = static_cast<size_t>(std::min<uint64_t>(size, lineBytes_ - line_.size()));
      line_.insert(line_.end(), data, data + take);
      data += take;
      size -= take;
      if (line_.size() < lineBytes_) return;
      Check(TIFFWriteScanline(tiff_.get(), line_.data(), row_, 0) == 1, path_, "a line was refused");
      ++row_;
      line_.clear();
    }
  }

 private:
  void FinishData() override {
    const uint64_t needed = lineBytes_ * side_.length;
    if (received_ != needed) {
      Fail(path_, "the side has " + std::to_string(received_) + " bytes, its " + std::to_string(side_.width) +
                      " x " + std::to_string(side_.length) + " image needs " + std::to_string(needed));
    }
  }

  const uint64_t lineBytes_;
  std::vector<uint8_t> line_;
  uint32_t row_ = 0;
  uint64_t received_ = 0;
};

// The scanner's JPEG stream as the image's one strip, appended piece by
// piece once its frame header has shown that it is the image announced.
class JpegTiffSink : public TiffSink {
 public:
  using TiffSink::TiffSink;
  void Write(const uint8_t* data, size_t size) override {
    if (started_) return Append(data, size);
    // The stream is held back and searched again from its start with each piece until the frame
    // header is whole.
    head_.insert(head_.end(), data, data + size);
    std::optional<JpegFrame> frame;
    try {
      frame = FindJpegFrame(head_);
    } catch (const HostError& e) {
      // The parser knows no path; Fail adds it and removes the file.
      Fail(path_, e.what());
    }
    if (!frame) {
      if (head_.size() > kJpegHeadMax) Fail(path_, "the JPEG stream has no frame header");
      return;
    }
    // The fields must be set before any strip data is written. The whole head is then appended, so
    // the stream is stored unchanged from its first byte.
    Start(*frame);
    Append(head_.data(), head_.size());
    head_ = std::vector<uint8_t>();
  }

 private:
  void FinishData() override {
    if (started_) return;
    // Reached when the stream ended before a frame header was found. ReadJpegFrame turns that into
    // an error whose text becomes the reason.
    if (head_.empty()) Fail(path_, "the side is empty");
    try {
      Start(ReadJpegFrame(head_));
    } catch (const HostError& e) {
      Fail(path_, e.what());
    }
  }

  void Start(const JpegFrame& frame) {
    // The TIFF fields come from the announced side and the pixels from the stream, so a mismatch
    // would give a file that contradicts itself.
    if (frame.width != side_.width || frame.lines != side_.length || frame.components != side_.samplesPerPixel) {
      Fail(path_, "its JPEG stream is " + std::to_string(frame.width) + " x " + std::to_string(frame.lines) +
                      " with " + std::to_string(frame.components) + " components, not the image announced");
    }
    // A colour stream is coded as luminance and chrominance.
    const bool colour = side_.samplesPerPixel == 3;
    TIFF* tiff = tiff_.get();
    SetCommonFields(tiff, side_, colour ? kPhotometricYCbCr : side_.photometric, path_);
    bool ok = TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_JPEG) == 1;
    // This field belongs to the JPEG codec and exists only once the compression is set. With 0 no
    // separate tables are written, as the stream carries its own.
    ok = ok && TIFFSetField(tiff, TIFFTAG_JPEGTABLESMODE, 0) == 1;
    if (colour) ok = ok && TIFFSetField(tiff, TIFFTAG_YCBCRSUBSAMPLING, frame.hSampling, frame.vSampling) == 1;
    // All rows form one strip, which is why Append always writes strip 0.
    ok = ok && TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, side_.length) == 1;
    Check(ok, path_, "the JPEG attributes were refused");
    started_ = true;
  }

  // Writing the same strip again appends to it.
  void Append(const uint8_t* data, size_t size) {
    if (size == 0) return;
    Check(TIFFWriteRawStrip(tiff_.get(), 0, const_cast<uint8_t*>(data), static_cast<tmsize_t>(size)) >= 0, path_,
          "the JPEG strip was refused");
  }

  bool started_ = false;
  std::vector<uint8_t> head_;
};

std::unique_ptr<SideFileWriter::Sink> SinkFor(const std::string& path, const ScannedSide& side, FileFormat format,
                                              TiffPacking packing) {
  if (format == FileFormat::Raw) return std::make_unique<ByteSink>(path);
  if (format == FileFormat::Jpeg) {
    // Thrown without Fail because no file has been created yet; one already there under this name
    // is left alone.
    if (!side.IsJpeg()) throw HostError("cannot write " + path + ": the scanner sent raw data, not JPEG");
    return std::make_unique<ByteSink>(path);
  }
  // JPEG data goes in as it is, so the packing asked for has no effect on it.
  if (side.IsJpeg()) return std::make_unique<JpegTiffSink>(path, side);
  if (side.width == 0 || side.length == 0) Fail(path, "the side is empty");
  return std::make_unique<RawTiffSink>(path, side, packing);
}

}  // namespace

// Lines are padded to whole bytes: 1001 pixels of 1 bit need (1001 + 7) / 8 = 126 bytes. The
// product is formed in 64 bits so that a large width does not overflow.
uint64_t ScannedSide::LineBytes() const {
  return (uint64_t{width} * bitsPerSample * samplesPerPixel + 7) / 8;
}

// Has three outcomes: the frame, nothing when more bytes may still bring it, or HostError when the
// stream cannot yield one. Callers that receive data in pieces rely on that difference.
std::optional<JpegFrame> FindJpegFrame(const std::vector<uint8_t>& s) {
  if (s.size() < 2) return std::nullopt;
  if (s[0] != kMarker || s[1] != kStartOfImage) throw HostError("the data is no JPEG stream");
  size_t at = 2;
  // A marker and its length field take four bytes, and both are read below without further checks.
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
    // The length counts its own two bytes but not the marker: a segment at 2 with length 16 is
    // followed by the next marker at 20.
    const size_t length = Big16(s, at + 2);
    // Too short to cover even its own field; the break leads to the error below.
    if (length < 2) break;
    if (at + 2 + length > s.size()) return std::nullopt;
    if (IsFrameMarker(marker)) {
      // precision, lines, width, components, then per component its id
      // and sampling byte.
      if (length < 11) break;
      JpegFrame frame;
      frame.lines = Big16(s, at + 5);
      frame.width = Big16(s, at + 7);
      frame.components = s[at + 9];
      // The first component's sampling byte holds both factors: 0x21 means 2 across and 1 down.
      frame.hSampling = s[at + 11] >> 4;
      frame.vSampling = s[at + 11] & 0x0F;
      return frame;
    }
    at += 2 + length;
  }
  // The loop ran out of bytes, so the answer is still open. After a break at least four bytes
  // remain, and the stream is refused instead.
  if (at + 4 > s.size()) return std::nullopt;
  throw HostError("the JPEG stream has no frame header");
}

// For data that is complete: a header that is merely not there yet counts as an error here.
JpegFrame ReadJpegFrame(const std::vector<uint8_t>& s) {
  const std::optional<JpegFrame> frame = FindJpegFrame(s);
  if (!frame) throw HostError(s.size() < 2 ? "the data is no JPEG stream" : "the JPEG stream has no frame header");
  return *frame;
}

SideFileWriter::SideFileWriter(const std::string& path, const ScannedSide& side, FileFormat format,
                               TiffPacking packing)
    : path_(path) {
  ScannedSide described = side;
  // Sinks may keep a copy of the description for as long as the file is open, so the image data is
  // left out of it.
  described.data.clear();
  sink_ = SinkFor(path_, described, format, packing);
}

SideFileWriter::~SideFileWriter() {
  if (finished_) return;
  // Closes the file before it is removed.
  sink_.reset();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

void SideFileWriter::Write(const uint8_t* data, size_t size) { sink_->Write(data, size); }

void SideFileWriter::Finish() {
  sink_->Finish();
  // Set only if the sink did not throw; otherwise the destructor still removes the file.
  finished_ = true;
}

// Writes a side already held in memory as one piece. If a step throws, the writer's destructor
// removes the partial file.
void WriteSideFile(const std::string& path, const ScannedSide& side, FileFormat format, TiffPacking packing) {
  SideFileWriter writer(path, side, format, packing);
  writer.Write(side.data.data(), side.data.size());
  writer.Finish();
}

}  // namespace zefhost
