// The capability fields that the INFO and CAPA replies fill.
#include <gtest/gtest.h>

#include <string>

#include "device/krv400caps.h"
#include "device/scanner_replies.h"

namespace {

using zeftest::ExpectRationals;

// Fields follow one another with no separator but the '#' of the next token. A number is a base
// letter and its digits, so i0000850 is decimal 850. #VERh0041.02 is a hexadecimal count of three
// digits, 004, and then that many characters, 1.02. Feeder and flatbed differ in alignment,
// length, resolution and overscan, so values stored on the wrong side show up.
const std::string kInfo =
    "#PRDh010KR-4400         #VERh0041.02#ADFTYPEFEED#ADFFORDPF1N#ADFALGNCNTR"
    "#ADFAREAi0000850i0001400#ADFAMINi0000200i0000300#ADFAMAXi0000850i0004000#ADFRESOi0000600"
    "#ADFOVSNi0000012i0000034#FB ALGNLEFT#FB AREAi0000850i0001170#FB RESOi0001200#FB OVSNi0000005i0000006"
    "#DSZi0000042";

TEST(InfoReply, SizesAreHundredthsOfAnInchAndValuesWhole) {
  KRV400CapabilitiesC caps;
  caps.ParseInfoReply(kInfo);
  EXPECT_EQ(caps.feederPresent, 1);
  EXPECT_EQ(caps.feedOrder, 1);
  EXPECT_EQ(caps.feederAlignment, KRV_ALIGN_CENTRE);
  EXPECT_EQ(caps.flatbedAlignment, KRV_ALIGN_LEFT);
  // Areas, minimums and maximums are divided by 100 and reduced: 850 gives 17/2 and 1170 gives
  // 117/10. Resolutions and overscans keep the number as sent, over 1.
  ExpectRationals({
      {"feeder area width", caps.feederAreaWidth, 17, 2},
      {"feeder area length", caps.feederAreaLength, 14, 1},
      {"reported minimum width", caps.feederMinWidth, 2, 1},
      {"reported minimum length", caps.feederMinLength, 3, 1},
      {"minimum width in use", caps.feederMinWidthInUse, 2, 1},
      {"minimum length in use", caps.feederMinLengthInUse, 3, 1},
      {"maximum width", caps.feederMaxWidth, 17, 2},
      {"maximum length", caps.feederMaxLength, 40, 1},
      {"feeder resolution", caps.feederMaxResolution, 600, 1},
      {"feeder overscan", caps.feederOverscan.first, 12, 1},
      {"feeder overscan", caps.feederOverscan.second, 34, 1},
      {"flatbed width", caps.flatbedAreaWidth, 17, 2},
      {"flatbed length", caps.flatbedAreaLength, 117, 10},
      {"flatbed resolution", caps.flatbedMaxResolution, 1200, 1},
      {"flatbed overscan", caps.flatbedOverscan.second, 6, 1},
  });
  EXPECT_EQ(caps.documentSize, 42);
  EXPECT_EQ(caps.firmware, "1.02");
  // Overscan support comes from CAPA only.
  EXPECT_EQ(caps.feederOverscan.supported, 0);
}

TEST(InfoReply, WithoutAReportedMinimumTheFallbackIsUsed) {
  KRV400CapabilitiesC caps;
  caps.ParseInfoReply("#PRDh010KR-2400         #FB AREAi0000850i0001170");
  // The fallback of 3.94 by 5.83 inches reaches the InUse pair only. The reported pair stays at
  // 0/1, which still tells that the scanner named no minimum.
  ExpectRationals({
      {"minimum width in use", caps.feederMinWidthInUse, 197, 50},
      {"minimum length in use", caps.feederMinLengthInUse, 583, 100},
      {"reported minimum width", caps.feederMinWidth, 0, 1},
      {"reported minimum length", caps.feederMinLength, 0, 1},
  });
  EXPECT_EQ(caps.feederPresent, 0);
  EXPECT_EQ(caps.feederAlignment, KRV_ALIGN_NONE);
  EXPECT_EQ(caps.flatbedAlignment, KRV_ALIGN_NONE);
}

TEST(InfoReply, TheFirmwareCountIsHexadecimalAndCapped) {
  struct Case {
    std::string reply;
    std::string firmware;
  };
  const std::string long40(40, 'v');
  // The count is h plus three digits: 004 takes 4 characters and leaves #DSZ alone, 010 takes 16,
  // and 028 asks for 40 but is held to 32. A count of 8 with three characters left gives those
  // three. A negative count, or one cut off after two digits, gives an empty text.
  for (const Case& c : {Case{"#VERh0041.02#DSZ", "1.02"}, Case{"#VERh010" + long40, long40.substr(0, 16)},
                        Case{"#VERh028" + long40, long40.substr(0, 32)}, Case{"#VERh0081.0", "1.0"},
                        Case{"#VERd-01abc", ""}, Case{"#VERh00", ""}}) {
    KRV400CapabilitiesC caps;
    caps.ParseInfoReply(c.reply);
    EXPECT_EQ(caps.firmware, c.firmware) << c.reply;
  }
}

TEST(InfoReply, AMissingTokenKeepsWhatAnEarlierReplyGave) {
  KRV400CapabilitiesC caps;
  caps.ParseInfoReply(kInfo);
  // This reply names the flatbed resolution alone. A parser that cleared the object first would
  // lose the 17/2 width, the feeder flag and the firmware.
  caps.ParseInfoReply("#FB RESOi0000300");
  ExpectRationals({
      {"feeder area width", caps.feederAreaWidth, 17, 2},
      {"flatbed resolution", caps.flatbedMaxResolution, 300, 1},
  });
  EXPECT_EQ(caps.feederPresent, 1);
  EXPECT_EQ(caps.firmware, "1.02");
}

TEST(InfoReply, AValueCutShortByTheReplyReadsWhatIsThere) {
  KRV400CapabilitiesC caps;
  // The second number breaks off after two digits and reads as 0, while the complete first one
  // still counts.
  caps.ParseInfoReply("#ADFAREAi0000850i00");
  ExpectRationals({
      {"width", caps.feederAreaWidth, 17, 2},
      {"length", caps.feederAreaLength, 0, 1},
  });
}

// The name keeps its trailing blanks, so a comparison with a bare model name has to allow for
// them. A short reply gives what is left, and a token without its h010 count gives nothing.
TEST(ProductName, SixteenCharactersAfterTheToken) {
  EXPECT_EQ(ProductNameOfInfoReply(kInfo), "KR-4400         ");
  EXPECT_EQ(ProductNameOfInfoReply("#PRDh010KR-2"), "KR-2");
  EXPECT_EQ(ProductNameOfInfoReply("#PRDh010"), "");
  EXPECT_EQ(ProductNameOfInfoReply("#PRDKR-4400         "), "");
}

// C024 and R008 stand in #FMTLIST on purpose: they are colour words outside #COLLIST, so colour24
// and dropoutRed8 must stay 0. List words are four characters wide and padded with blanks, as in
// "RAW " and "RED ".
const std::string kCapa =
    "#ADFDPLX#ADFPEDT#ADFDFL1DFL2#ADFCRP #ADFSKEW#ADFOVSN#COLLISTM001M008#FMTLISTRAW JPG C024R008"
    "#JPGRANGd010d100#THRRANGd001d255#GMMLISTUG18#GMTLISTRED MONO#CMXLISTUM08UM16"
    "#RSMRANGi0000050i0001200#RSSRANGi0000075i0000600#CRPRANGi0000001i0000009#FLCBK  #FLARANGd002d020";

TEST(CapaReply, ListsCountUpToTheNextToken) {
  KRV400CapabilitiesC caps;
  caps.ParseCapaReply(kCapa);
  EXPECT_EQ(caps.bitonal, 1);
  EXPECT_EQ(caps.gray8, 1);
  EXPECT_EQ(caps.colour24, 0);
  EXPECT_EQ(caps.dropoutRed8, 0);
  EXPECT_EQ(caps.raw, 1);
  EXPECT_EQ(caps.jpeg, 1);
  EXPECT_EQ(caps.gammaModes, KRV_GAMMA_UG18);
  EXPECT_EQ(caps.gammaTables, KRV_GAMMA_TABLE_RED | KRV_GAMMA_TABLE_MONO);
  EXPECT_EQ(caps.colourMatrixModes, KRV_MATRIX_UM08 | KRV_MATRIX_UM16);
  EXPECT_EQ(caps.fillColours, KRV_FILL_BLACK);
}

TEST(CapaReply, PresenceAndRanges) {
  KRV400CapabilitiesC caps;
  caps.ParseCapaReply(kCapa);
  EXPECT_EQ(caps.duplex, 1);
  EXPECT_EQ(caps.paperEndDetection, 1);
  // The token carries both DFL1 and DFL2 and the field still reads 1, so it is no count of the
  // levels listed.
  EXPECT_EQ(caps.doubleFeedLevels, 1);
  EXPECT_EQ(caps.crop, 1);
  EXPECT_EQ(caps.deskew, 1);
  EXPECT_EQ(caps.feederOverscan.supported, 1);
  EXPECT_EQ(caps.flatbedOverscan.supported, 0);
  EXPECT_EQ(caps.jpegQualityMin, 10);
  EXPECT_EQ(caps.jpegQualityMax, 100);
  EXPECT_EQ(caps.jpegQualityDefault, KRV_JPEG_QUALITY_DEFAULT);
  EXPECT_EQ(caps.thresholdMin, 1);
  EXPECT_EQ(caps.thresholdMax, 255);
  ExpectRationals({
      {"main-scan minimum", caps.mainScanResolutionMin, 50, 1},
      {"main-scan maximum", caps.mainScanResolutionMax, 1200, 1},
      {"sub-scan maximum", caps.subScanResolutionMax, 600, 1},
  });
  EXPECT_EQ(caps.cropRangeMax, 9);
  EXPECT_EQ(caps.fillRangeMin, 2);
  EXPECT_EQ(caps.fillRangeMax, 20);
}

TEST(CapaReply, ListWordsFollowEachReplyAndBitsAndPresenceOnlyGrow) {
  KRV400CapabilitiesC caps;
  caps.ParseCapaReply(kCapa);
  // The second reply has no #FMTLIST, yet jpeg falls back to 0: colour and format flags are set
  // anew by each reply. Gamma bits are added to the earlier ones, duplex stays set, and a range
  // changes only when its token comes again, so the threshold keeps 255.
  caps.ParseCapaReply("#COLLISTC024#GMMLISTUG10#JPGRANGd020d090");
  EXPECT_EQ(caps.colour24, 1);
  EXPECT_EQ(caps.bitonal, 0);
  EXPECT_EQ(caps.gray8, 0);
  EXPECT_EQ(caps.jpeg, 0);
  EXPECT_EQ(caps.gammaModes, KRV_GAMMA_UG10 | KRV_GAMMA_UG18);
  EXPECT_EQ(caps.duplex, 1);
  EXPECT_EQ(caps.jpegQualityMin, 20);
  EXPECT_EQ(caps.thresholdMax, 255);
}

// The default quality is set along with #JPGRANG, not with the JPG word, so a reply can offer JPEG
// and leave the default at 0.
TEST(CapaReply, WithoutTheQualityRangeTheDefaultStaysUnset) {
  KRV400CapabilitiesC caps;
  caps.ParseCapaReply("#FMTLISTJPG ");
  EXPECT_EQ(caps.jpeg, 1);
  EXPECT_EQ(caps.jpegQualityDefault, 0);
}

}  // namespace
