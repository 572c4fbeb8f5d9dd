// Whole scans as a user runs them: zefhost scan against a simulated scanner
// on its network link or the SCSI bus, a duplex stack read into TIFF files
// whose tags are the attributes of the scan the scanner was asked for and
// whose pixels are the scanner's pages for that sheet and side; and a jam in
// the middle of the stack reaching the user as the module's text, with the
// sheets before it kept.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include "sim/page_renderer.h"
#include "sim/para_block.h"
#include "sim/side_encoder.h"
#include "sim/sim.h"
#include "support/temp_root.h"
#include "zefhost_run.h"

namespace {

namespace fs = std::filesystem;
using zeftest::ProgramRun;
using zeftest::RunZefhost;

enum class Link { kTcp, kScsi };

struct TiffCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TiffFile = std::unique_ptr<TIFF, TiffCloser>;

// One side as the file holds it: its tags and its pixels as RGB.
struct FileSide {
  uint32_t width = 0;
  uint32_t length = 0;
  uint16_t bits = 0;
  uint16_t samples = 0;
  uint16_t photometric = 0;
  float xResolution = 0;
  float yResolution = 0;
  std::vector<uint32_t> rgba;  // top row first
};

std::optional<FileSide> ReadTiff(const std::string& path) {
  TiffFile tiff(TIFFOpen(path.c_str(), "r"));
  if (!tiff) return std::nullopt;
  FileSide f;
  TIFF* t = tiff.get();
  if (TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &f.width) != 1 || TIFFGetField(t, TIFFTAG_IMAGELENGTH, &f.length) != 1 ||
      TIFFGetField(t, TIFFTAG_BITSPERSAMPLE, &f.bits) != 1 || TIFFGetField(t, TIFFTAG_SAMPLESPERPIXEL, &f.samples) != 1 ||
      TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &f.photometric) != 1 ||
      TIFFGetField(t, TIFFTAG_XRESOLUTION, &f.xResolution) != 1 ||
      TIFFGetField(t, TIFFTAG_YRESOLUTION, &f.yResolution) != 1) {
    return std::nullopt;
  }
  f.rgba.resize(size_t{f.width} * f.length);
  if (TIFFReadRGBAImageOriented(t, f.width, f.length, f.rgba.data(), ORIENTATION_TOPLEFT, 0) != 1) return std::nullopt;
  return f;
}

// The scanner's page for one sheet and side as gray or RGB samples: bitonal
// sides as the scanner packs them, black and white.
krvsim::Raster ExpectedPage(const krvsim::ScanSettings& scan, uint32_t sheet, krvsim::Side side) {
  const krvsim::PageLabel label{sheet, side};
  if (scan.colour.bits != 1) return krvsim::PageRenderer(label, scan).RenderAll();
  const krvsim::EncodedSide encoded = krvsim::EncodeSide(label, scan, 0);
  krvsim::Raster page{scan.window.width, scan.window.length, 1, {}};
  const size_t rowBytes = (size_t{page.width} + 7) / 8;
  page.samples.resize(size_t{page.width} * page.lines);
  for (uint32_t y = 0; y < page.lines; ++y) {
    for (uint32_t x = 0; x < page.width; ++x) {
      const uint8_t byte = encoded.stream[y * rowBytes + x / 8];
      const bool white = (byte >> (7 - x % 8)) & 1;
      page.samples[size_t{y} * page.width + x] = white ? 255 : 0;
    }
  }
  return page;
}

// How far the file's pixels lie from the page: the largest difference of
// one sample and the mean over all of them.
struct PixelError {
  int largest = 0;
  double mean = 0;
};

PixelError Compare(const FileSide& file, const krvsim::Raster& page) {
  PixelError error;
  double sum = 0;
  for (size_t i = 0; i < file.rgba.size(); ++i) {
    const uint32_t px = file.rgba[i];
    const int got[3] = {static_cast<int>(TIFFGetR(px)), static_cast<int>(TIFFGetG(px)), static_cast<int>(TIFFGetB(px))};
    for (uint32_t c = 0; c < 3; ++c) {
      const int want = page.samples[i * page.channels + (page.channels == 3 ? c : 0)];
      const int d = std::abs(got[c] - want);
      error.largest = std::max(error.largest, d);
      sum += d;
    }
  }
  error.mean = file.rgba.empty() ? 0 : sum / (3.0 * static_cast<double>(file.rgba.size()));
  return error;
}

// The module's text for a code, as zefhost errors prints it.
std::string ModuleText(const char* code) {
  const ProgramRun errors = RunZefhost(std::string("errors ") + code);
  const size_t colon = errors.output.find(": ");
  if (errors.exitCode != 0 || colon == std::string::npos) return "(no text for " + std::string(code) + ")";
  return errors.output.substr(colon + 2, errors.output.find('\n') - colon - 2);
}

struct Case {
  Link link;
  const char* mode;
  const char* compression;
  uint16_t bits, samples;
  std::vector<uint16_t> photometric;  // the forms the file may take
  int largestError;                   // 0: exact
  double meanError;
  const char* fault;                  // empty: none
  uint32_t sheetsWritten;
};

class ScanPagesTest : public zeftest::RootTest {
 protected:
  // A KR-4400 with `sheets` in its feeder on the link; the device text that
  // selects it.
  std::string StartScanner(Link link, uint32_t sheets, const std::vector<std::string>& faults) {
    static std::atomic<int> next{0};
    krvsim::SimSetup setup;
    setup.model = "KR-4400";
    setup.sheets = sheets;
    setup.faults = faults;
    if (link == Link::kScsi) {
      setup.scsiSocket = "@zef-scan-pages-" + std::to_string(getpid()) + "-" + std::to_string(next++);
      sim_ = std::make_unique<krvsim::Sim>(setup);
      // The zefhost this test runs finds the scanner as target 2 of its bus.
      setenv("ZEF_SCSI_BUS", ("0:2:0=" + setup.scsiSocket + "|TOVAK KR-2400/3400/4400").c_str(), 1);
      return "TOVAK KR-4400 on SCSI 2:0";
    }
    // The module reaches the scanner at its standard port, so each scanner
    // needs a loopback address of its own.
    for (int host = 2; host <= 250 && !sim_; ++host) {
      setup.listen = "127.0.1." + std::to_string(host);
      try {
        sim_ = std::make_unique<krvsim::Sim>(setup);
      } catch (const std::runtime_error&) {
        // Taken: the next one.
      }
    }
    if (!sim_) throw std::runtime_error("no free loopback address for the scanner");
    return "TOVAK KR-4400 on TOVAK Network - [" + setup.listen + "]";
  }

  ~ScanPagesTest() override { unsetenv("ZEF_SCSI_BUS"); }

  // The scan the last full parameter block asked for.
  std::optional<krvsim::ScanSettings> ScanAskedFor() const {
    std::optional<krvsim::ScanSettings> asked;
    bool afterPara = false;
    for (const krvsim::LogEntry& entry : sim_->Scanner().Log()) {
      if (entry.event == krvsim::Event::kCommand) afterPara = entry.text.find("PARA") != std::string::npos;
      if (entry.event != krvsim::Event::kData || !afterPara) continue;
      const krvsim::ParaRequest request = krvsim::ParseParaBlock(entry.bytes);
      if (const auto* scan = std::get_if<krvsim::ScanSettings>(&request)) asked = *scan;
    }
    return asked;
  }

  std::string Pattern() const { return root_.HostPath("out") + "/page-%04d-%s.tif"; }
  std::string PathOf(uint32_t sheet, const char* side) const {
    char name[64];
    snprintf(name, sizeof name, "/page-%04u-%s.tif", sheet, side);
    return root_.HostPath("out") + name;
  }

  // Scans each case's stack and checks every side's file against the page.
  void ScanAndCompare(const std::vector<Case>& cases) {
    constexpr uint32_t kResolution = 100;
    constexpr uint32_t kSheets = 2;
    const std::string jamText = ModuleText("-4426");
    for (const Case& c : cases) {
      const std::string what = std::string(c.link == Link::kTcp ? "tcp " : "scsi ") + c.mode + " " + c.compression +
                               (*c.fault ? std::string(" ") + c.fault : "");
      SCOPED_TRACE(what);
      fs::remove_all(root_.HostPath("out"));
      std::vector<std::string> faults;
      if (*c.fault) faults.push_back(c.fault);
      const std::string device = StartScanner(c.link, kSheets, faults);
      const ProgramRun run = RunZefhost("scan --device '" + device + "' --source duplex --mode " + c.mode +
                                        " --resolution " + std::to_string(kResolution) + " --compression " +
                                        c.compression + " -o '" + Pattern() + "'");
      if (*c.fault) {
        EXPECT_EQ(run.exitCode, 1) << run.output;
        EXPECT_NE(run.output.find("zefhost: the scan failed: " + jamText), std::string::npos)
            << run.output << " (the module's text: " << jamText << ")";
      } else {
        EXPECT_EQ(run.exitCode, 0) << run.output;
      }
      const std::optional<krvsim::ScanSettings> scan = ScanAskedFor();
      ASSERT_TRUE(scan) << "no scan parameter block reached the scanner: " << run.output;
      EXPECT_EQ(scan->mainDpi, kResolution);
      EXPECT_EQ(scan->colour.bits, c.bits * c.samples);
      EXPECT_TRUE(scan->Duplex());

      for (uint32_t sheet = 1; sheet <= kSheets; ++sheet) {
        for (const krvsim::Side side : {krvsim::Side::kFront, krvsim::Side::kBack}) {
          const std::string path = PathOf(sheet, side == krvsim::Side::kFront ? "front" : "back");
          SCOPED_TRACE(path);
          if (sheet > c.sheetsWritten) {
            EXPECT_FALSE(fs::exists(path));
            continue;
          }
          const std::optional<FileSide> file = ReadTiff(path);
          ASSERT_TRUE(file) << run.output;
          EXPECT_EQ(file->width, scan->window.width);
          EXPECT_EQ(file->length, scan->window.length);
          EXPECT_EQ(file->bits, c.bits);
          EXPECT_EQ(file->samples, c.samples);
          EXPECT_NE(std::find(c.photometric.begin(), c.photometric.end(), file->photometric), c.photometric.end())
              << file->photometric;
          EXPECT_FLOAT_EQ(file->xResolution, static_cast<float>(kResolution));
          EXPECT_FLOAT_EQ(file->yResolution, static_cast<float>(kResolution));
          if (file->width != scan->window.width || file->length != scan->window.length) continue;
          const PixelError error = Compare(*file, ExpectedPage(*scan, sheet, side));
          EXPECT_LE(error.largest, c.largestError);
          EXPECT_LE(error.mean, c.meanError);
        }
      }
      sim_.reset();
      unsetenv("ZEF_SCSI_BUS");
    }
  }

  std::unique_ptr<krvsim::Sim> sim_;
};

// Colour and gray sides come as JPEG from the scanner: within its error.
// The colour bars' sharp edges lose most to the halved chroma.
TEST_F(ScanPagesTest, GrayAndColourPagesOfADuplexStackReachTheirFiles) {
  ScanAndCompare({
      {Link::kTcp, "gray", "jpeg", 8, 1, {PHOTOMETRIC_MINISBLACK}, 64, 2.0, "", 2},
      {Link::kScsi, "gray", "none", 8, 1, {PHOTOMETRIC_MINISBLACK}, 64, 2.0, "", 2},
      {Link::kTcp, "color", "none", 8, 3, {PHOTOMETRIC_RGB}, 160, 4.0, "", 2},
      {Link::kScsi, "color", "jpeg", 8, 3, {PHOTOMETRIC_RGB, PHOTOMETRIC_YCBCR}, 160, 4.0, "", 2},
      // The second sheet jams in the feeder: the first one's sides stay.
      {Link::kTcp, "gray", "jpeg", 8, 1, {PHOTOMETRIC_MINISBLACK}, 64, 2.0, "jam=2", 1},
  });
}

// Bitonal sides come raw: exactly the scanner's bits, the pad stripped.
TEST_F(ScanPagesTest, LineartPagesOfADuplexStackReachTheirFilesExactly) {
  ScanAndCompare({
      {Link::kTcp, "lineart", "none", 1, 1, {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}, 0, 0, "", 2},
      {Link::kScsi, "lineart", "none", 1, 1, {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}, 0, 0, "", 2},
      {Link::kScsi, "lineart", "none", 1, 1, {PHOTOMETRIC_MINISWHITE, PHOTOMETRIC_MINISBLACK}, 0, 0, "jam=2", 1},
  });
}

}  // namespace
