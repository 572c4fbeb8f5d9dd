// Sides written to files: raw pages as TIFF images whose tags are the
// announced attributes and whose lines are the page's bytes, plain or
// losslessly packed; JPEG pages as JPEG-in-TIFF that decodes to the same
// picture as the stream, or as the stream itself; and sides that cannot be
// written, which leave no file. A file written as the data arrives, in
// pieces of any size, is the file of the whole side.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "host/modulehost.h"
#include "host/sidefile.h"
#include "sim/jpeg_writer.h"
#include "support/jpeg_decode.h"
#include "support/temp_root.h"

namespace {

namespace fs = std::filesystem;
using zefhost::FileFormat;
using zefhost::ScannedSide;
using zefhost::TiffPacking;

// unique_ptr does not call its deleter on null, so a failed TIFFOpen needs no check here, just the
// ASSERT in the test.
struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// A side whose bytes differ line by line and byte by byte.
ScannedSide Synthetic(uint32_t width, uint32_t length, uint16_t bits, uint16_t samples, uint16_t photometric) {
  // The data starts empty because its size comes from LineBytes, which needs the other fields
  // first. The two resolutions differ so that swapped axes would show.
  ScannedSide side{width, length, bits, samples, photometric, zefhost::kCompressionNone, 300, 200, {}};
  side.data.resize(side.LineBytes() * length);
  // A step of 31 alone would repeat after 256 bytes. Adding i / 97 shifts the pattern as it goes,
  // so moved or exchanged lines do not look alike.
  for (size_t i = 0; i < side.data.size(); ++i) side.data[i] = static_cast<uint8_t>(i * 31 + i / 97);
  return side;
}

// A JFIF stream of a picture with a gradient and a block, as the scanner
// compresses one.
std::vector<uint8_t> JpegOf(uint32_t width, uint32_t lines, uint32_t channels) {
  // Samples are interleaved by pixel: channel c of pixel (x, y) is at (y * width + x) * channels +
  // c. The size_t keeps the product out of 32-bit arithmetic.
  std::vector<uint8_t> rows(size_t{width} * lines * channels);
  for (uint32_t y = 0; y < lines; ++y) {
    for (uint32_t x = 0; x < width; ++x) {
      for (uint32_t c = 0; c < channels; ++c) {
        // For 240 by 160 the block covers x from 61 to 119 and y from 54 down. Its channels are 0,
        // 40 and 80, so a colour picture has real colour there, while the gradient around it is
        // neutral.
        const bool block = x > width / 4 && x < width / 2 && y > lines / 3;
        rows[(size_t{y} * width + x) * channels + c] = static_cast<uint8_t>(block ? 40 * c : (x * 255) / width);
      }
    }
  }
  krvsim::JpegWriter writer(width, lines, channels, 85);
  writer.WriteRows(rows.data(), lines);
  return writer.Finish();
}

// TIFFGetField is variadic and writes through the pointer in the tag's own type. The compiler
// cannot check this, hence one helper for each width; a result other than 1 means the tag is
// absent.
uint32_t Field32(TIFF* tiff, ttag_t tag) {
  uint32_t value = 0;
  EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1) << tag;
  return value;
}

uint16_t Field16(TIFF* tiff, ttag_t tag) {
  uint16_t value = 0;
  EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1) << tag;
  return value;
}

float FieldFloat(TIFF* tiff, ttag_t tag) {
  float value = 0;
  EXPECT_EQ(TIFFGetField(tiff, tag, &value), 1) << tag;
  return value;
}

// Reads through the library's decoder, so packed files can be compared with the raw bytes as well.
// Rows are taken from the top in order, as compressed strips are decoded sequentially. The side
// supplies just the sizes.
std::vector<uint8_t> Lines(TIFF* tiff, const ScannedSide& side) {
  std::vector<uint8_t> bytes(side.LineBytes() * side.length);
  for (uint32_t row = 0; row < side.length; ++row) {
    EXPECT_EQ(TIFFReadScanline(tiff, bytes.data() + row * side.LineBytes(), row, 0), 1) << row;
  }
  return bytes;
}

// Binary mode keeps Windows from translating line ends or stopping at a Ctrl-Z byte. A file that
// cannot be opened gives an empty result rather than an error.
std::vector<uint8_t> FileBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

class SideFileTest : public zeftest::RootTest {
 protected:
  std::string Path(const char* name) { return root_.HostPath(name); }
};

TEST_F(SideFileTest, RawSidesBecomeTiffImagesWithTheAnnouncedAttributes) {
  struct Case {
    const char* name;
    ScannedSide side;
    TiffPacking packing;
    uint16_t compression;
  } cases[] = {
      {"bitonal, a width that is no whole byte", Synthetic(1701, 40, 1, 1, 0), TiffPacking::None, COMPRESSION_NONE},
      {"gray, LZW", Synthetic(300, 57, 8, 1, 1), TiffPacking::Lzw, COMPRESSION_LZW},
      {"colour, deflate", Synthetic(211, 33, 8, 3, 2), TiffPacking::Deflate, COMPRESSION_ADOBE_DEFLATE},
  };
  // The bitonal case has 1701 pixels in 213 bytes, which leaves three unused bits at the end of a
  // line; they are filled by the pattern and compared too.
  for (const Case& c : cases) {
    // All cases share one path. The TIFF handle is closed at the end of each pass, before the next
    // case writes the file again.
    const std::string path = Path("side.tif");
    zefhost::WriteSideFile(path, c.side, FileFormat::Tiff, c.packing);
    TiffFile tiff(TIFFOpen(path.c_str(), "r"));
    ASSERT_TRUE(tiff) << c.name;
    EXPECT_EQ(Field32(tiff.get(), TIFFTAG_IMAGEWIDTH), c.side.width) << c.name;
    EXPECT_EQ(Field32(tiff.get(), TIFFTAG_IMAGELENGTH), c.side.length) << c.name;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_BITSPERSAMPLE), c.side.bitsPerSample) << c.name;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_SAMPLESPERPIXEL), c.side.samplesPerPixel) << c.name;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_PHOTOMETRIC), c.side.photometric) << c.name;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_COMPRESSION), c.compression) << c.name;
    EXPECT_EQ(FieldFloat(tiff.get(), TIFFTAG_XRESOLUTION), 300.0f) << c.name;
    EXPECT_EQ(FieldFloat(tiff.get(), TIFFTAG_YRESOLUTION), 200.0f) << c.name;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_RESOLUTIONUNIT), RESUNIT_INCH) << c.name;
    EXPECT_EQ(Lines(tiff.get(), c.side), c.side.data) << c.name;
  }
}

TEST_F(SideFileTest, JpegSidesGoIntoTiffUnchangedAndDecodeToTheirPicture) {
  for (const uint32_t channels : {1u, 3u}) {
    // Colour is announced as photometric 2 (RGB) and gray as 1, although the JPEG stream itself
    // holds YCbCr when it has three channels.
    ScannedSide side{240, 160, 8, static_cast<uint16_t>(channels), static_cast<uint16_t>(channels == 3 ? 2 : 1),
                     zefhost::kCompressionJpegOld, 150, 150, JpegOf(240, 160, channels)};
    const std::string path = Path("side.tif");
    zefhost::WriteSideFile(path, side, FileFormat::Tiff, TiffPacking::None);

    TiffFile tiff(TIFFOpen(path.c_str(), "r"));
    ASSERT_TRUE(tiff) << channels;
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_COMPRESSION), COMPRESSION_JPEG);
    // The file has to describe the stored stream, not the announced attribute, so colour becomes
    // YCbCr here; otherwise a reader would show the components as red, green and blue.
    EXPECT_EQ(Field16(tiff.get(), TIFFTAG_PHOTOMETRIC), channels == 3 ? PHOTOMETRIC_YCBCR : PHOTOMETRIC_MINISBLACK);
    // The raw size is that of the strip as stored. Being equal to the stream's length, it shows
    // that the whole stream went into strip 0 with nothing added or taken away.
    tmsize_t rawSize = TIFFRawStripSize(tiff.get(), 0);
    ASSERT_EQ(rawSize, static_cast<tmsize_t>(side.data.size())) << "the stream is stored, not compressed again";

    std::vector<uint32_t> rgba(size_t{side.width} * side.length);
    // The plain RGBA call puts the bottom row first. Asking for the top-left orientation gives the
    // row order of the decoded raster, so index i means the same pixel in both.
    ASSERT_EQ(TIFFReadRGBAImageOriented(tiff.get(), side.width, side.length, rgba.data(), ORIENTATION_TOPLEFT, 0), 1);
    const krvsim::Raster expected = simtest::DecodeJpeg(side.data);
    ASSERT_EQ(expected.samples.size(), rgba.size() * channels);
    int worst = 0;
    for (size_t i = 0; i < rgba.size(); ++i) {
      const uint32_t px = rgba[i];
      const int got[3] = {static_cast<int>(TIFFGetR(px)), static_cast<int>(TIFFGetG(px)), static_cast<int>(TIFFGetB(px))};
      // For a gray side just the red value is compared, as the library gives the three colours the
      // same value there.
      for (uint32_t c = 0; c < channels; ++c) worst = std::max(worst, std::abs(got[c] - expected.samples[i * channels + c]));
    }
    // Decoders may round the chrominance differently by a level or two.
    EXPECT_LE(worst, 3) << channels;
  }
}

TEST_F(SideFileTest, JpegAndRawFormatsHoldTheBytesAsSent) {
  ScannedSide jpeg{64, 48, 8, 1, 1, zefhost::kCompressionJpegOld, 300, 300, JpegOf(64, 48, 1)};
  zefhost::WriteSideFile(Path("side.jpg"), jpeg, FileFormat::Jpeg, TiffPacking::None);
  // Neither format adds a header or changes a byte, so the whole file can be compared with the
  // side's data.
  EXPECT_EQ(FileBytes(Path("side.jpg")), jpeg.data);
  const ScannedSide raw = Synthetic(100, 10, 8, 1, 1);
  zefhost::WriteSideFile(Path("side.raw"), raw, FileFormat::Raw, TiffPacking::None);
  EXPECT_EQ(FileBytes(Path("side.raw")), raw.data);
}

TEST_F(SideFileTest, ASideThatCannotBeWrittenLeavesNoFile) {
  ScannedSide shortSide = Synthetic(100, 10, 8, 1, 1);
  // One byte less leaves 999 where 100 x 10 gray pixels need 1000, the number the message has to
  // name.
  shortSide.data.pop_back();
  // The side announces 48 lines but its stream holds 40, so the stream's own header must be
  // compared with the announcement.
  ScannedSide otherSize{64, 48, 8, 1, 1, zefhost::kCompressionJpegOld, 300, 300, JpegOf(64, 40, 1)};
  // A run of sevens has no JPEG start marker, so no picture size can be found in it.
  ScannedSide notJpeg{64, 48, 8, 1, 1, zefhost::kCompressionJpegOld, 300, 300, std::vector<uint8_t>(100, 7)};
  struct Case {
    const char* name;
    ScannedSide side;
    FileFormat format;
    const char* says;
  } cases[] = {
      {"a raw side a byte short", shortSide, FileFormat::Tiff, "needs 1000"},
      {"a JPEG stream of another size", otherSize, FileFormat::Tiff, "not the image announced"},
      {"data that is no JPEG", notJpeg, FileFormat::Tiff, "no JPEG stream"},
      {"raw data as a JPEG file", Synthetic(10, 10, 8, 1, 1), FileFormat::Jpeg, "raw data, not JPEG"},
  };
  for (const Case& c : cases) {
    const std::string path = Path("bad.tif");
    try {
      zefhost::WriteSideFile(path, c.side, c.format, TiffPacking::None);
      // Reached when nothing was thrown; the loop then goes on to the file check and the remaining
      // cases.
      ADD_FAILURE() << c.name << " was written";
    } catch (const zefhost::HostError& e) {
      EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << c.name << ": " << e.what();
    }
    // The cases share a path, so a file left behind by one would also fail those after it that
    // leave it in place.
    EXPECT_FALSE(fs::exists(path)) << c.name;
  }
}

TEST_F(SideFileTest, AFileWrittenPieceByPieceIsTheFileOfTheWholeSide) {
  const ScannedSide jpeg{240, 160, 8, 3, 2, zefhost::kCompressionJpegOld, 150, 150, JpegOf(240, 160, 3)};
  struct Case {
    const char* name;
    ScannedSide side;
    FileFormat format;
    TiffPacking packing;
  } cases[] = {
      {"gray, LZW", Synthetic(301, 40, 8, 1, 1), FileFormat::Tiff, TiffPacking::Lzw},
      {"lineart", Synthetic(77, 30, 1, 1, 0), FileFormat::Tiff, TiffPacking::None},
      {"colour JPEG in TIFF", jpeg, FileFormat::Tiff, TiffPacking::None},
      {"raw bytes", Synthetic(50, 9, 8, 3, 2), FileFormat::Raw, TiffPacking::None},
  };
  for (const Case& c : cases) {
    zefhost::WriteSideFile(Path("whole"), c.side, c.format, c.packing);
    const std::vector<uint8_t> whole = FileBytes(Path("whole"));
    // Guards the comparison below: FileBytes also returns nothing for a missing file, and two
    // missing files would count as equal.
    ASSERT_FALSE(whole.empty()) << c.name;
    // The sizes meet the lines differently. With 301-byte gray lines, 7 fits a line exactly 43
    // times, 300 ends one byte short so that the cuts drift, and 4096 spans 13 lines and part of
    // the next. The lineart side is 30 lines of 10 bytes, so 300 holds it whole.
    for (const size_t piece : {size_t{1}, size_t{7}, size_t{300}, size_t{4096}}) {
      {
        // The writer takes the side for its attributes; the bytes arrive through Write. The block
        // ends its life before the file is read back.
        zefhost::SideFileWriter writer(Path("pieces"), c.side, c.format, c.packing);
        for (size_t at = 0; at < c.side.data.size(); at += piece)
          writer.Write(c.side.data.data() + at, std::min(piece, c.side.data.size() - at));
        // Finish is what makes the file stay. A writer destroyed without it removes what it wrote,
        // as the next test shows.
        writer.Finish();
      }
      EXPECT_EQ(FileBytes(Path("pieces")), whole) << c.name << " in pieces of " << piece;
    }
  }
}

TEST_F(SideFileTest, AWriterLeftUnfinishedLeavesNoFile) {
  const ScannedSide jpeg{240, 160, 8, 1, 1, zefhost::kCompressionJpegOld, 150, 150, JpegOf(240, 160, 1)};
  // Both kinds are tried because raw lines and a JPEG stream are written differently, and either
  // must be cleaned up when it is cut short.
  for (const ScannedSide& side : {Synthetic(100, 10, 8, 1, 1), jpeg}) {
    {
      zefhost::SideFileWriter writer(Path("cut.tif"), side, FileFormat::Tiff, TiffPacking::None);
      // Half of the data, 500 of 1000 bytes for the raw side, stands for a transfer that breaks
      // off.
      writer.Write(side.data.data(), side.data.size() / 2);
      // The file is already on disk while data arrives, so its absence after the block is the work
      // of the writer's destructor and not of a file that was never made.
      EXPECT_TRUE(fs::exists(Path("cut.tif")));
    }
    EXPECT_FALSE(fs::exists(Path("cut.tif"))) << side.compression;
  }
}

}  // namespace
