// Reading the PARA data block: every field of a full block, the two short
// forms, blocks that break the grammar, and the model's limits on a scan.
#include <gtest/gtest.h>

#include <string>

#include "sim/model.h"
#include "sim/para_block.h"
#include "sim/scan_limits.h"
#include "support/para.h"
#include "support/transport.h"

namespace simtest {
namespace {

using krvsim::ParaError;
using krvsim::ParaRequest;
using krvsim::ScanSettings;

// The refusal test edits the block built from these fields by searching for exact text such as
// "#JPGd075" and "R008". A value changed here must be changed there as well.
ParaFields FullFields() {
  ParaFields fields;
  fields.source = "#ADFDPLX";
  fields.options = "DFL2CRP SKEW";
  fields.colour = "R008";
  fields.raw = false;
  fields.quality = 75;
  fields.threshold = 100;
  fields.ug18 = true;
  std::array<uint8_t, 256> inverted;
  // Entry 0 becomes 255, where an identity table has 0, so checking that one entry shows that blue
  // got its own table and not the MONO one.
  for (int i = 0; i < 256; ++i) inverted[i] = static_cast<uint8_t>(255 - i);
  // Both tables hold '#' bytes, which must not end them.
  fields.gamma = {{"MONO", IdentityTable()}, {"BLU ", inverted}};
  fields.matrix = true;
  fields.page = 2;
  fields.dpi = 300;
  fields.x = 10;
  fields.y = 20;
  fields.width = 800;
  fields.length = 1000;
  return fields;
}

TEST(ParaBlock, EveryFieldOfAFullBlock) {
  const ParaRequest request = krvsim::ParseParaBlock(BuildPara(FullFields()));
  ASSERT_TRUE(std::holds_alternative<ScanSettings>(request))
      << std::get_if<ParaError>(&request)->problem;
  const ScanSettings& s = std::get<ScanSettings>(request);
  EXPECT_EQ(s.source, krvsim::Source::kFeederDuplex);
  // The options string "DFL2CRP SKEW" is three words of four characters, the middle one padded
  // with a space: level 2, crop and deskew.
  EXPECT_EQ(s.doubleFeedLevel, 2u);
  EXPECT_TRUE(s.crop);
  EXPECT_TRUE(s.deskew);
  EXPECT_EQ(s.colourWord, "R008");
  // The colour word is kept whole and also split, so "R008" gives 8 bits and the letter R.
  EXPECT_EQ(s.colour, (krvsim::ColourMode{8, 'R'}));
  EXPECT_EQ(s.format, krvsim::Format::kJpeg);
  EXPECT_EQ(s.jpegQuality, 75u);
  EXPECT_EQ(s.threshold, 100u);
  EXPECT_TRUE(s.gammaUg18);
  ASSERT_TRUE(s.gamma[krvsim::kGammaMono]);
  // Entry 35 is the code of '#', the character that also starts each field. Finding it in place
  // shows the table was taken by its length, not by searching for the next '#'.
  EXPECT_EQ((*s.gamma[krvsim::kGammaMono])[35], '#');
  // The block carried no red table, and a channel without one stays empty instead of getting a
  // default.
  EXPECT_FALSE(s.gamma[krvsim::kGammaRed]);
  ASSERT_TRUE(s.gamma[krvsim::kGammaBlue]);
  EXPECT_EQ((*s.gamma[krvsim::kGammaBlue])[0], 255);
  EXPECT_EQ(s.colourMatrixMode, "UM08");
  EXPECT_EQ(s.colourMatrix, (std::array<uint8_t, 9>{0x20, 0, 0, 0, 0x20, 0, 0, 0, 0x20}));
  EXPECT_EQ(s.pageMode, 2u);
  // The single dpi value of 300 reaches the block as two fields, #RSM and #RSS, and each fills its
  // own resolution.
  EXPECT_EQ(s.mainDpi, 300u);
  EXPECT_EQ(s.subDpi, 300u);
  EXPECT_EQ(s.window, (krvsim::Window{10, 20, 800, 1000}));
}

TEST(ParaBlock, ShortForms) {
  // Each row sets either source or roller, and the loop uses the one that is set to pick the
  // expected alternative. The letter before the digits gives the base: i0000123 is decimal 123,
  // x00000ff is hexadecimal 255.
  struct Case {
    const char* block;
    std::optional<krvsim::Source> source;
    std::optional<uint32_t> roller;
  } cases[] = {
      {"#ADF", krvsim::Source::kFeeder, std::nullopt},
      {"#FB ", krvsim::Source::kFlatbed, std::nullopt},
      {"#ADFDPLX", krvsim::Source::kFeederDuplex, std::nullopt},
      {"#ADFRKITx0000000", std::nullopt, 0u},
      {"#ADFRKITi0000123", std::nullopt, 123u},
      {"#ADFRKITx00000ff", std::nullopt, 255u},
  };
  for (const Case& c : cases) {
    const ParaRequest request = krvsim::ParseParaBlock(Text(c.block));
    if (c.source) {
      ASSERT_TRUE(std::holds_alternative<krvsim::SourceOnly>(request)) << c.block;
      EXPECT_EQ(std::get<krvsim::SourceOnly>(request).source, *c.source) << c.block;
    } else {
      ASSERT_TRUE(std::holds_alternative<krvsim::RollerReset>(request)) << c.block;
      EXPECT_EQ(std::get<krvsim::RollerReset>(request).value, *c.roller) << c.block;
    }
  }
}

// Replaces the first occurrence of what in the block.
Bytes Edit(Bytes block, std::string_view what, std::string_view with) {
  // The block is taken by value, so the caller's good block stays intact for the next case. Counts
  // inside the block are not adjusted: turning MONOh100 into MONOh0ff leaves 256 table bytes
  // behind a count of 255, and the extra byte then stands where the next field should start.
  const std::string text(block.begin(), block.end());
  const size_t at = text.find(what);
  // EXPECT is used because ASSERT macros cannot appear in a function that returns a value. It
  // reports a search text that no longer matches the block.
  EXPECT_NE(at, std::string::npos) << what;
  block.erase(block.begin() + at, block.begin() + at + what.size());
  block.insert(block.begin() + at, with.begin(), with.end());
  return block;
}

TEST(ParaBlock, BlocksThatBreakTheGrammarAreRefused) {
  const Bytes good = BuildPara(FullFields());
  Bytes cutInGamma = good;
  // The text repeats the block up to the first gamma table's length, so the cut leaves 100 of the
  // 256 bytes announced by h100. It has to match the fields before that table exactly.
  cutInGamma.resize(Text("#ADFDPLXDFL2CRP SKEW#COLR008#FMTJPG #JPGd075#THRd100#GMMUG18#GMTMONOh100").size() + 100);
  Bytes trailing = good;
  trailing.push_back('#');
  // Apart from the empty block and the two roller blocks, each case is the good block with one
  // change, so the refusal can be put down to that change. An empty replacement removes a field
  // entirely.
  struct Case {
    const char* what;
    Bytes block;
  } cases[] = {
      {"empty", {}},
      {"unknown source", Edit(good, "#ADFDPLX", "#TPU")},
      {"unknown colour", Edit(good, "R008", "R016")},
      {"no format", Edit(good, "#FMT", "#FMX")},
      {"unknown format", Edit(good, "JPG #JPG", "TIF #JPG")},
      {"JPEG without its quality", Edit(good, "#JPGd075", "")},
      {"gamma mode", Edit(good, "UG18", "UG22")},
      {"gamma of 255 bytes", Edit(good, "MONOh100", "MONOh0ff")},
      {"gamma channel", Edit(good, "#GMTMONO", "#GMTGRAY")},
      {"gamma channel twice", Edit(good, "BLU h100", "MONOh100")},
      {"gamma cut short", cutInGamma},
      {"matrix of 8 bytes", Edit(good, "UM08h009", "UM08h008")},
      {"page mode 3", Edit(good, "#PAGd002", "#PAGd003")},
      {"digit of the wrong base", Edit(good, "#RSMi0000300", "#RSMi00003f0")},
      {"no sub-scan resolution", Edit(good, "#RSSi0000300", "")},
      {"three window values", Edit(good, "i0000010i0000020", "i0000010")},
      {"bytes after the window", trailing},
      {"roller value cut short", Text("#ADFRKITx000000")},
      {"roller value and more", Text("#ADFRKITx0000000#FB ")},
  };
  for (const Case& c : cases) {
    EXPECT_TRUE(std::holds_alternative<ParaError>(krvsim::ParseParaBlock(c.block))) << c.what;
  }
}

// The limit tests go through the real parser, which shows that their settings are valid grammar
// and that a refusal comes from the model's limits. If the block did not parse, std::get would
// throw and end the test.
ScanSettings Parsed(const ParaFields& fields) {
  ParaRequest request = krvsim::ParseParaBlock(BuildPara(fields));
  EXPECT_TRUE(std::holds_alternative<ScanSettings>(request));
  return std::get<ScanSettings>(request);
}

TEST(ScanLimits, WhatAModelCannotDoIsRefused) {
  // Raw 8-bit grey without a threshold is the plain starting point, and each case changes a fresh
  // copy of it.
  ParaFields base;
  base.colour = "M008";
  base.raw = true;
  base.threshold = std::nullopt;
  struct Case {
    const char* what;
    ParaFields fields;
    const char* model;
  };
  std::vector<Case> cases;
  // Cases run against the KR-3400 unless they name another model.
  auto add = [&](const char* what, auto change, const char* model = "KR-3400") {
    ParaFields fields = base;
    change(fields);
    cases.push_back({what, fields, model});
  };
  // The base is raw, so both JPEG cases must also switch raw off for their setting to matter.
  add("1-bit JPEG", [](ParaFields& s) { s.colour = "M001", s.raw = false; });
  add("JPEG quality 0", [](ParaFields& s) { s.raw = false, s.quality = 0; });
  // Three decimal digits can carry 300, so the parser accepts it and the limit check has to refuse
  // it.
  add("threshold 300", [](ParaFields& s) { s.threshold = 300; });
  add("gamma mode the model lacks", [](ParaFields& s) { s.ug18 = true; });
  add("colour matrix the model lacks", [](ParaFields& s) { s.matrix = true; });
  add("8-bit green dropout the model lacks", [](ParaFields& s) { s.colour = "G008"; });
  add("above the model's 600 dpi", [](ParaFields& s) { s.dpi = 700; });
  // The same model accepts 1200 dpi from the flatbed in the next test, so this limit belongs to
  // the feeder.
  add("feeder above 600 dpi", [](ParaFields& s) { s.dpi = 700; }, "KR-4400");
  add("below 50 dpi", [](ParaFields& s) { s.dpi = 40; });
  add("window left of nothing", [](ParaFields& s) { s.x = 850; });
  add("window below the feeder's length", [](ParaFields& s) { s.y = 1400; });
  add("empty window", [](ParaFields& s) { s.width = 0; });
  // The small model: a simplex feeder of 300 dpi without the feeder's
  // extras, and no colour.
  add("duplex", [](ParaFields& s) { s.source = "#ADFDPLX"; }, "KR-2400");
  // The remaining KR-2400 cases name the simplex feeder, because a duplex source would be refused
  // by itself and hide the setting under test.
  add("crop", [](ParaFields& s) { s.source = "#ADF", s.options = "CRP "; }, "KR-2400");
  add("deskew", [](ParaFields& s) { s.source = "#ADF", s.options = "SKEW"; }, "KR-2400");
  add("double-feed levels", [](ParaFields& s) { s.source = "#ADF", s.options = "DFL1"; }, "KR-2400");
  add("colour", [](ParaFields& s) { s.source = "#ADF", s.colour = "C024"; }, "KR-2400");
  add("above 300 dpi", [](ParaFields& s) { s.source = "#ADF", s.dpi = 400; }, "KR-2400");
  add("a colour gamma table", [](ParaFields& s) { s.source = "#ADF", s.gamma = {{"RED ", IdentityTable()}}; },
      "KR-2400");
  // At 100 dpi, 11.7 inches is 1170 lines, so the window starts just where the area ends. Nothing
  // would remain after clipping, and that is refused, not clipped.
  add("below the feeder's 11.7 inches", [](ParaFields& s) { s.source = "#ADF", s.y = 1170; }, "KR-2400");
  for (const Case& c : cases) {
    // The settings are a mutable copy because FitScanToModel trims the window in place. Its result
    // converts to true on refusal and to false when the scan can run.
    ScanSettings scan = Parsed(c.fields);
    EXPECT_TRUE(krvsim::FitScanToModel(scan, *krvsim::FindModel(c.model))) << c.what;
  }
}

TEST(ScanLimits, WhatAModelCanDoRunsAndItsWindowIsClipped) {
  ParaFields fields;
  fields.source = "#FB ";
  fields.dpi = 1200;
  fields.x = 10000;
  fields.width = 800;
  fields.y = 0;
  fields.length = 20000;
  ScanSettings flatbed = Parsed(fields);
  EXPECT_FALSE(krvsim::FitScanToModel(flatbed, *krvsim::FindModel("KR-4400")));
  // 8.5 inches at 1200 dpi is 10200 pixels, and starting at 10000 leaves 200 of the 800 asked for.
  // The length falls from 20000 to 11.7 x 1200 = 14040.
  EXPECT_EQ(flatbed.window, (krvsim::Window{10000, 0, 200, 14040})) << "8.5 x 11.7 inches at 1200 dpi";

  // Width, y and length carry over from above. The line is now 8.5 x 600 = 5100 pixels, so 600
  // remain after 4500, and the shorter 11-inch bed gives 6600 lines.
  fields.dpi = 600;
  fields.x = 4500;
  ScanSettings letter = Parsed(fields);
  EXPECT_FALSE(krvsim::FitScanToModel(letter, *krvsim::FindModel("KR-3400")));
  EXPECT_EQ(letter.window, (krvsim::Window{4500, 0, 600, 6600})) << "8.5 x 11 inches at 600 dpi";

  // Starting from fresh fields drops the flatbed's window offsets, so only the length is beyond
  // what is being tested.
  fields = ParaFields{};
  fields.source = "#ADF";
  fields.colour = "M008";
  fields.dpi = 300;
  fields.length = 20000;
  ScanSettings simplex = Parsed(fields);
  EXPECT_FALSE(krvsim::FitScanToModel(simplex, *krvsim::FindModel("KR-2400")));
  EXPECT_EQ(simplex.window.length, 3510u) << "11.7 inches at 300 dpi";

  // The counterpart of the two KR-3400 refusals above: UG18 gamma and the colour matrix are
  // accepted by a model that has them.
  fields = ParaFields{};
  fields.ug18 = true;
  fields.matrix = true;
  ScanSettings extras = Parsed(fields);
  EXPECT_FALSE(krvsim::FitScanToModel(extras, *krvsim::FindModel("KR-4400")));
}

}  // namespace
}  // namespace simtest
