// Whole scans through the scripted client: the sides the host receives are
// the pages the scanner rendered, for raw bitonal and JPEG colour, duplex,
// over every transport; the order of duplex chunks; raw gray and colour;
// simplex, flatbed and the counters they move.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>

#include "sim/page_renderer.h"
#include "support/harness.h"
#include "support/jpeg_decode.h"
#include "support/para.h"

namespace simtest {
namespace {

using krvsim::Raster;
using krvsim::Side;
using krvsim::SideRecord;

// The rendered gray page as bitonal lines: white (1) from the threshold up,
// the leftmost pixel in the top bit.
Bytes Threshold(const Raster& gray, uint32_t threshold) {
  // Rounded up to whole bytes: a width of 850 gives (850 + 7) / 8 = 107 bytes a line, and the last
  // 6 bits of each line stay 0.
  const uint32_t stride = (gray.width + 7) / 8;
  Bytes packed(static_cast<size_t>(stride) * gray.lines, 0);
  for (uint32_t y = 0; y < gray.lines; ++y) {
    for (uint32_t x = 0; x < gray.width; ++x) {
      if (gray.samples[static_cast<size_t>(y) * gray.width + x] >= threshold) {
        // Pixel x = 10 lands in byte 1 of its line with mask 0x80 >> 2 = 0x20. Pixels below the
        // threshold keep the 0 the buffer was filled with.
        packed[y * stride + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
    }
  }
  return packed;
}

// The largest mean difference of the samples of any 8 x 8 block: JPEG
// errors stay small in every block, a different page shows in some.
double WorstBlockDifference(const Raster& a, const Raster& b) {
  EXPECT_EQ(a.samples.size(), b.samples.size());
  // The EXPECT above records a mismatch but does not stop, so this return keeps the loops from
  // indexing past the shorter raster. 255 is the largest mean difference 8-bit samples can have,
  // so a caller's upper limit fails too.
  if (a.samples.size() != b.samples.size()) return 255;
  double worst = 0;
  const uint32_t c = a.channels;
  // Only whole blocks are compared. At 850 x 1100 the last 2 columns and the last 4 lines are left
  // out, since 850 = 106 * 8 + 2 and 1100 = 137 * 8 + 4.
  for (uint32_t by = 0; by + 8 <= a.lines; by += 8) {
    for (uint32_t bx = 0; bx + 8 <= a.width; bx += 8) {
      int sum = 0;
      for (uint32_t y = by; y < by + 8; ++y) {
        const size_t row = (static_cast<size_t>(y) * a.width + bx) * c;
        // Absolute differences are summed, so errors of opposite sign within a block cannot cancel
        // out.
        for (size_t i = row; i < row + 8 * c; ++i) sum += std::abs(a.samples[i] - b.samples[i]);
      }
      worst = std::max(worst, sum / (64.0 * c));
    }
  }
  return worst;
}

ParaFields Duplex(std::string colour, bool raw) {
  ParaFields fields;
  fields.source = "#ADFDPLX";
  fields.colour = colour;
  fields.raw = raw;
  fields.quality = 90;
  // ParaFields starts with a threshold of 128, so the JPEG case has to clear it; BuildPara then
  // leaves "#THR" out of the block.
  fields.threshold = raw ? std::optional<uint32_t>(128) : std::nullopt;
  if (colour == "C024") {
    fields.gamma = {{"RED ", IdentityTable()}, {"GRN ", IdentityTable()}, {"BLU ", IdentityTable()}};
  } else {
    // Every colour but C024 gets the single MONO table. The tables map each value to itself, so
    // the received samples stay comparable with the rendered page.
    fields.gamma = {{"MONO", IdentityTable()}};
  }
  fields.page = 2;
  fields.dpi = 100;
  fields.width = 850;
  fields.length = 1100;
  return fields;
}

using SidesBySheet = std::map<std::pair<uint32_t, Side>, ScannedSide>;

// PARA, STAT, TRDT, three duplex pages, the batch end, FIN.
SidesBySheet ScanThreeDuplexSheets(Harness& h, const ParaFields& fields) {
  ScriptedDriver& d = h.driver;
  EXPECT_EQ(d.Exchange('X', "PARA", BuildPara(fields)).header, ReplyBytes("PARA", 0));
  EXPECT_EQ(d.Exchange('X', "STAT").header, ReplyBytes("STAT", 0));
  EXPECT_EQ(d.Exchange('X', "TRDT").header, ReplyBytes("TRDT", 0));
  // Keyed by the sheet number counted from 1 and the side, the same pair a SideRecord carries, so
  // that received data and the scanner's records can be matched.
  SidesBySheet sides;
  for (uint32_t sheet = 1; sheet <= 3; ++sheet) {
    ScannedPage page = d.ReadPage(true);
    EXPECT_TRUE(page.front.ended && page.back.ended) << "sheet " << sheet;
    sides[{sheet, Side::kFront}] = page.front;
    sides[{sheet, Side::kBack}] = page.back;
  }
  // The setup must hold exactly three sheets: the fourth read has to meet an empty feeder and get
  // a stop reply with "#err" instead of an image. Testing end.stop first guards the dereference
  // after it.
  const ScannedPage end = d.ReadPage(true);
  EXPECT_TRUE(end.stop && end.stop->header == ReplyBytes("IMG ", 0, "#errADF PE  ")) << "the batch ends";
  EXPECT_EQ(d.Exchange('X', "FIN ").header, ReplyBytes("FIN ", 0));
  const std::vector<SideRecord> records = h.Scanner().SentSides();
  EXPECT_EQ(records.size(), 6u);
  for (const SideRecord& r : records) {
    EXPECT_TRUE(r.complete);
    // This must come before the lookup below, because operator[] adds an empty side for a missing
    // key and would hide that the side never arrived.
    EXPECT_TRUE(sides.count({r.sheet, r.side}));
    const Bytes& received = sides[{r.sheet, r.side}].data;
    EXPECT_EQ(krvsim::Fingerprint(received), r.fingerprint) << "the bytes the scanner sent";
    EXPECT_EQ(krvsim::StreamOf(r), received) << "sent again, byte for byte";
  }
  return sides;
}

// The top model: it takes the colour gamma tables.
krvsim::SimSetup ThreeSheets() {
  krvsim::SimSetup setup = SetupFor("KR-4400");
  setup.sheets = 3;
  return setup;
}

// Each test runs the complete dialogue of ScanThreeDuplexSheets, then compares the pixels
// themselves with the pages rendered again from the scanner's records.
class DuplexScan : public ::testing::TestWithParam<Via> {};

TEST_P(DuplexScan, ThreeSheetsOfRawBitonalArriveAsRendered) {
  Harness h(GetParam(), ThreeSheets());
  SidesBySheet sides = ScanThreeDuplexSheets(h, Duplex("M001", true));
  for (const SideRecord& r : h.Scanner().SentSides()) {
    const ScannedSide& got = sides[{r.sheet, r.side}];
    EXPECT_EQ(got.pixels, 850u);
    EXPECT_EQ(got.pad, 4u);
    EXPECT_EQ(got.lines, 1100u);
    // 107 bytes of pixels and 4 of pad make 111 bytes a line, so a side is 111 * 1100 = 122100
    // bytes.
    EXPECT_EQ(got.data.size(), (107u + 4u) * 1100u);
    // The pad has to go first, as Threshold packs lines of 107 bytes without one. The 128 here
    // must equal the threshold that Duplex puts in the parameter block.
    EXPECT_EQ(StripPad(got, 107), Threshold(krvsim::PixelsOf(r), 128))
        << "sheet " << r.sheet << static_cast<char>(r.side);
  }
}

TEST_P(DuplexScan, ThreeSheetsOfJpegColourArriveAsRendered) {
  Harness h(GetParam(), ThreeSheets());
  SidesBySheet sides = ScanThreeDuplexSheets(h, Duplex("C024", false));
  for (const SideRecord& r : h.Scanner().SentSides()) {
    const ScannedSide& got = sides[{r.sheet, r.side}];
    EXPECT_EQ(got.pad, 0u);
    const Raster decoded = DecodeJpeg(got.data);
    // ASSERT rather than EXPECT: WorstBlockDifference takes its dimensions from the first raster
    // only, so the shapes must agree before the blocks are compared.
    ASSERT_EQ(decoded.channels, 3u);
    ASSERT_EQ(decoded.width, got.pixels);
    ASSERT_EQ(decoded.lines, got.lines);
    const Raster rendered = krvsim::PixelsOf(r);
    // JPEG is lossy, so the samples are not compared for equality; the worst block may differ by a
    // mean of less than 40.
    EXPECT_LT(WorstBlockDifference(decoded, rendered), 40) << "sheet " << r.sheet << static_cast<char>(r.side);
    // The other side of the same sheet is a page of its own.
    SideRecord other = r;
    // Only the side changes in the copy, so PixelsOf renders the reverse of the same sheet. Some
    // block must differ by more than 120, which would fail if front and back were the same page
    // and shows that the limit of 40 can tell them apart.
    other.side = r.side == Side::kFront ? Side::kBack : Side::kFront;
    EXPECT_GT(WorstBlockDifference(decoded, krvsim::PixelsOf(other)), 120) << "sheet " << r.sheet;
  }
}

// Each test runs once per transport, with names that end in the transport, such as
// Via/DuplexScan.ThreeSheetsOfJpegColourArriveAsRendered/Link.
INSTANTIATE_TEST_SUITE_P(Via, DuplexScan, SIMTEST_ALL_TRANSPORTS);

// A small page: 800 x 40 pixels at 100 dpi.
ParaFields Small(std::string source, std::string colour) {
  ParaFields fields;
  fields.source = source;
  fields.colour = colour;
  // Only the bitonal mode keeps a threshold; gray and colour must clear the default of 128.
  fields.threshold = colour == "M001" ? std::optional<uint32_t>(128) : std::nullopt;
  fields.width = 800;
  fields.length = 40;
  return fields;
}

// The chunk size sets how many IMG replies a side is split into, and faults are option strings
// such as "interleave=front" that steer the scanner.
Harness Direct(uint32_t chunk, std::vector<std::string> faults = {}, uint32_t sheets = 3) {
  krvsim::SimSetup setup = SetupFor("KR-3400");
  setup.options.chunkBytes = chunk;
  setup.faults = std::move(faults);
  setup.sheets = sheets;
  return Harness(Via::kDirect, setup);
}

// A failed ASSERT leaves only this helper, not the test that called it, so the test goes on and
// its own checks fail as well.
void BeginScan(Harness& h, const ParaFields& fields) {
  ASSERT_EQ(h.driver.Exchange('X', "PARA", BuildPara(fields)).header, ReplyBytes("PARA", 0));
  ASSERT_EQ(h.driver.Exchange('X', "TRDT").header, ReplyBytes("TRDT", 0));
}

// Which side each IMG reply of the page carried, "#pen" marked as '.'.
std::string SideOrder(const ScannedPage& page) {
  std::string order;
  for (const Reply& r : page.replies) {
    // Any reply without "#typIMGA" is counted as the back, so an unexpected reply shows up as an
    // extra 'B'.
    order += r.Has("#typIMGA") ? 'A' : 'B';
    if (r.Has("#pen")) order += '.';
  }
  return order;
}

TEST(DuplexChunks, ComeInTheOrderAsked) {
  // 800 x 40 bitonal: 104 bytes a line with the pad, 4160 a side, five chunks of 1000.
  struct Case {
    // A side of 4160 bytes makes four chunks of 1000 and one of 160, so each order string has five
    // letters a side and a '.' after the fifth.
    const char* fault;
    const char* order;
  } cases[] = {
      {"interleave=alternate", "ABABABABA.B."},
      {"interleave=front", "AAAAA.BBBBB."},
      {"interleave=back", "BBBBB.AAAAA."},
  };
  std::vector<uint64_t> fingerprints;
  for (const Case& c : cases) {
    Harness h = Direct(1000, {c.fault});
    BeginScan(h, Small("#ADFDPLX", "M001"));
    const ScannedPage page = h.driver.ReadPage(true);
    EXPECT_EQ(SideOrder(page), c.order) << c.fault;
    EXPECT_EQ(page.replies.front().Has("#pst"), true) << c.fault;
    // XOR joins both sides into one value per run. Each run starts a new scanner on its first
    // sheet, so the three values must agree.
    fingerprints.push_back(krvsim::Fingerprint(page.front.data) ^ krvsim::Fingerprint(page.back.data));
  }
  EXPECT_EQ(fingerprints, std::vector<uint64_t>(3, fingerprints[0])) << "the same sides in any order";
}

TEST(RawScan, GrayAndColourLinesCarryTheirPad) {
  struct Case {
    const char* colour;
    // Pixel bytes without the pad: 800 for one 8-bit channel, 800 * 3 = 2400 for colour.
    uint32_t bytesPerLine;
  } cases[] = {{"M008", 800}, {"R008", 800}, {"C024", 2400}};
  for (const Case& c : cases) {
    Harness h = Direct(32 * 1024);
    BeginScan(h, Small("#ADF", c.colour));
    const ScannedPage page = h.driver.ReadPage(false);
    ASSERT_TRUE(page.front.ended) << c.colour;
    // Colour gives 2404 * 40 = 96160 bytes, more than one chunk of 32768, so ReadPage has to join
    // several replies; gray, at 804 * 40 = 32160, fits in one.
    EXPECT_EQ(page.front.data.size(), (c.bytesPerLine + 4) * 40u) << c.colour;
    const SideRecord record = h.Scanner().SentSides().at(0);
    EXPECT_EQ(StripPad(page.front, c.bytesPerLine), krvsim::PixelsOf(record).samples) << c.colour;
    EXPECT_EQ(page.front.data[c.bytesPerLine], krvsim::kPadFill) << c.colour;
  }
}

TEST(SimplexScan, OnlyTheFrontIsSentAndEachPageFeedsASheet) {
  Harness h = Direct(32 * 1024);
  const krvsim::Counters before = h.Scanner().CurrentCounters();
  BeginScan(h, Small("#ADF", "M001"));
  for (int sheet = 0; sheet < 2; ++sheet) {
    const ScannedPage page = h.driver.ReadPage(false);
    // One reply is enough here, as the 4160 bytes of the side fit in a single 32768-byte chunk.
    EXPECT_EQ(SideOrder(page), "A.");
    EXPECT_TRUE(page.back.data.empty());
  }
  h.driver.Exchange('X', "FIN ");
  const krvsim::Counters after = h.Scanner().CurrentCounters();
  EXPECT_EQ(after.simplex, before.simplex + 2);
  EXPECT_EQ(after.roller, before.roller + 2);
  EXPECT_EQ(after.duplex, before.duplex);
  // Direct loads three sheets by default and two were read, so one is left.
  EXPECT_EQ(h.Scanner().SheetsLeft(), 1u);
}

TEST(DuplexCounters, MoveWithEverySheet) {
  Harness h = Direct(32 * 1024);
  const krvsim::Counters before = h.Scanner().CurrentCounters();
  BeginScan(h, Small("#ADFDPLX", "M001"));
  h.driver.ReadPage(true);
  const krvsim::Counters after = h.Scanner().CurrentCounters();
  EXPECT_EQ(after.duplex, before.duplex + 1);
  // The roller counter moves once per sheet, not once per side: a duplex page adds 1, not 2.
  EXPECT_EQ(after.roller, before.roller + 1);
  EXPECT_EQ(after.simplex, before.simplex);
}

TEST(FlatbedScan, NeedsNoPaperAndCountsTheGlass) {
  Harness h = Direct(32 * 1024, {}, 0);
  const krvsim::Counters before = h.Scanner().CurrentCounters();
  BeginScan(h, Small("#FB ", "M008"));
  EXPECT_TRUE(h.driver.ReadPage(false).front.ended);
  EXPECT_TRUE(h.driver.ReadPage(false).front.ended) << "the glass gives a page every time";
  EXPECT_EQ(h.Scanner().CurrentCounters().glass, before.glass + 2);
  const std::vector<SideRecord> sides = h.Scanner().SentSides();
  ASSERT_EQ(sides.size(), 2u);
  // Pages from the glass are numbered like sheets from the feeder, although no paper is loaded.
  EXPECT_EQ(sides[1].sheet, 2u);
}

// IMG needs both PARA and TRDT before it; the first check has neither, the second only PARA.
TEST(ImgWithoutAScan, IsInvalid) {
  Harness h = Direct(32 * 1024);
  EXPECT_EQ(h.driver.Exchange('X', "IMG ").header, ReplyBytes("INVD", 0));
  h.driver.Exchange('X', "PARA", BuildPara(Small("#ADF", "M001")));
  EXPECT_EQ(h.driver.Exchange('X', "IMG ").header, ReplyBytes("INVD", 0)) << "no TRDT yet";
}

}  // namespace
}  // namespace simtest
