// The component's filters on small drawn pages, through a filter chain as
// the image stage runs them: kit image in, kit module out.
#include <gtest/gtest.h>

#include <algorithm>

#include "com_fixture.h"
#include "test_pictures.h"

namespace {

using zefwin::ComRef;
using zeftest::Bstr;
using zeftest::Picture;

class ImageProcessingTest : public zeftest::ComTest {
 protected:
  // A refused text fails the test but still returns the chain, so the caller goes on with whatever
  // filters it holds.
  ComRef<IImageFilterChain> Chain(const char* settings) {
    ComRef<IImageFilterChain> chain = Make<IImageFilterChain>(CLSID_ImageFilterChain, IID_IImageFilterChain);
    const Bstr text(settings);
    EXPECT_EQ(chain->SetSettings(text.get()), S_OK) << settings;
    return chain;
  }
  ComRef<IPipeImage> Process(IImageFilterChain& chain, const Picture& page, bool bitonal) {
    void* image = zeftest::KitImageOf(page, bitonal);
    ComRef<IImageSource> source = Make<IImageSource>(CLSID_ImageSource, IID_IImageSource);
    EXPECT_EQ(source->Attach(image), S_OK);
    // The test gives up its own hold here, while the image is still to be processed. The source
    // must therefore have taken a hold of its own in Attach.
    LkReleaseImage(image);
    ComRef<IPipeImage> in;
    EXPECT_EQ(source->QueryInterface(IID_IPipeImage, reinterpret_cast<void**>(in.put())), S_OK);
    ComRef<IPipeImage> out;
    EXPECT_EQ(chain.Process(in.get(), out.put()), S_OK);
    return out;
  }
  static Picture Read(IPipeImage& image) {
    void* record = nullptr;
    EXPECT_EQ(image.GetModuleRecord(&record), S_OK);
    return zeftest::ReadModule(*static_cast<LkModuleRecord*>(record));
  }
  // The edge must not be empty, since both iterators are dereferenced. A level edge gives 0, and a
  // column without a dark pixel enters as -1 and widens the result.
  static long Spread(const std::vector<long>& edge) {
    const auto [low, high] = std::minmax_element(edge.begin(), edge.end());
    return *high - *low;
  }
};

TEST_F(ImageProcessingTest, DeskewLevelsASlantedEdgeInTheDirectionsAsked) {
  struct Case {
    double slope;
    long direction;
    bool levelled;
  };
  // Direction 2 levels both slopes, 1 only the edge that falls to the right, and 3 only the one
  // that rises.
  const Case cases[] = {{0.08, 2, true}, {-0.08, 2, true}, {0.08, 1, true},
                        {-0.08, 1, false}, {-0.08, 3, true}, {0.08, 3, false}};
  for (const Case& c : cases) {
    Picture page(200, 160);
    page.SlantedBlock(40, 60, 160, 100, c.slope);
    ComRef<IImageFilterChain> chain = Chain(("Deskew(direction=" + std::to_string(c.direction) + ")").c_str());
    // The temporary holder keeps the output image alive until the end of this statement, by which
    // time Read has copied the pixels into the picture.
    const Picture out = Read(*Process(*chain.get(), page, false).get());
    ASSERT_EQ(out.width, 200);
    ASSERT_EQ(out.height, 160);
    // Columns 50 to 149 stay clear of the block's ends at 40 and 159. At slope 0.08 the drawn edge
    // shifts from 1 to 9 pixels across them, a spread of 8; levelled, at most 1 may remain.
    const long spread = Spread(out.TopEdge(50, 150));
    if (c.levelled)
      EXPECT_LE(spread, 1) << c.slope << " direction " << c.direction;
    else
      EXPECT_EQ(spread, Spread(page.TopEdge(50, 150))) << c.slope << " direction " << c.direction;
  }
}

TEST_F(ImageProcessingTest, DeskewFillsTheTurnedInCornersWithItsColour) {
  Picture page(200, 160);
  // 160 is neither of the two fill colours, so a corner pixel tells whether it was filled or is
  // still paper.
  page.Fill(0, 0, 200, 160, 160);  // grey paper
  page.SlantedBlock(40, 60, 160, 100, 0.1);
  for (const long fill : {0L, 0xFFFFFFL}) {
    ComRef<IImageFilterChain> chain = Chain(("Deskew(fill=" + std::to_string(fill) + ")").c_str());
    const Picture out = Read(*Process(*chain.get(), page, false).get());
    EXPECT_EQ(out.At(0, 0), fill ? 255 : 0);
    // A point near the middle of the top edge must remain paper: only what was turned in from
    // outside takes the fill.
    EXPECT_EQ(out.At(100, 5), 160);
  }
}

TEST_F(ImageProcessingTest, OverscanRemovalTrimsDarkBordersOnly) {
  struct Case {
    const char* what;
    long border;
    uint8_t value;
    bool bitonal;
    long width, height;
  };
  // A trimmed border comes off both sides: 100 - 2 * 6 = 88 and 80 - 2 * 6 = 68. The value 200 is
  // not dark, so that page keeps its size.
  const Case cases[] = {
      {"black border, grey", 6, 10, false, 88, 68},
      {"black border, bitonal", 4, 0, true, 92, 72},
      {"light border stays", 6, 200, false, 100, 80},
  };
  for (const Case& c : cases) {
    Picture page(100, 80);
    page.Border(c.border, c.value);
    page.Fill(30, 30, 40, 40, 0);  // content stays
    ComRef<IImageFilterChain> chain = Chain("BlackOverscanRemoval()");
    const Picture out = Read(*Process(*chain.get(), page, c.bitonal).get());
    EXPECT_EQ(out.width, c.width) << c.what;
    EXPECT_EQ(out.height, c.height) << c.what;
    // Content moves up and left by the width trimmed from one side. With 88 columns left the shift
    // is 6, and the block's corner is looked for at 24, 24.
    const long shift = (100 - out.width) / 2;
    // A module that cannot be read comes back as an empty picture, which has no pixel to look at.
    if (out.width > 0) {
      EXPECT_TRUE(out.Dark(30 - shift, 30 - shift)) << c.what;
    }
  }
}

TEST_F(ImageProcessingTest, ChainRunsItsFiltersInOrder) {
  Picture page(40, 20);
  page.Fill(10, 5, 11, 6, 0);   // a speck
  page.Fill(20, 5, 30, 15, 0);  // a block
  // Despeckle first removes the speck; inverted afterwards it is white on
  // black, which a despeckle after the inversion would have left.
  ComRef<IImageFilterChain> chain = Chain("Despeckle()|Invert()");
  const Picture out = Read(*Process(*chain.get(), page, true).get());
  // The paper turns black, so black at the speck's place means it was gone before the inversion.
  // The block turns white.
  EXPECT_TRUE(out.Dark(10, 5));
  EXPECT_FALSE(out.Dark(25, 10));
  EXPECT_TRUE(out.Dark(0, 0));
}

TEST_F(ImageProcessingTest, ChainKeepsItsFiltersWhenASettingsTextIsRefused) {
  ComRef<IImageFilterChain> chain = Chain("Invert()");
  // An unknown filter, a name without parentheses and a setting without a value.
  for (const char* refused : {"Sharpen()", "Invert", "Deskew(fill)"}) {
    const Bstr text(refused);
    EXPECT_EQ(chain->SetSettings(text.get()), E_INVALIDARG) << refused;
  }
  Bstr text;
  ASSERT_EQ(chain->GetSettings(text.put()), S_OK);
  // A refused text must be turned down before the chain gives up its present filters.
  EXPECT_EQ(text.Text(), "Invert()");
}

TEST_F(ImageProcessingTest, BarcodeDetectionReadsTheTestCode) {
  Picture page(400, 60);
  // With a unit of 2, bars are 2 or 4 pixels wide with gaps of 2. "K" (01001011) takes 40 pixels
  // from column 20, so "4" begins at column 60.
  page.TestCode("K4", 20, 2);
  // 2080 is 0x820, which has two type bits set, 0x20 and 0x800.
  ComRef<IImageFilterChain> chain = Chain("BinaryBarcodeDetectionV2(types=2080)");
  ComRef<IPipeImage> out = Process(*chain.get(), page, true);
  ComRef<IDetectionResults> results;
  ASSERT_EQ(out->GetDetectionResults(results.put()), S_OK);
  LONG count = 0;
  ASSERT_EQ(results->Count(&count), S_OK);
  ASSERT_EQ(count, 1);
  ComRef<IDetectionResult> result;
  // Items are numbered from 1, so with one result the index 2 at the end of this test is already
  // out of range.
  ASSERT_EQ(results->Item(1, result.put()), S_OK);
  Bstr name;
  ASSERT_EQ(result->GetName(name.put()), S_OK);
  EXPECT_EQ(name.Text(), "Barcode");
  VARIANT value;
  ASSERT_EQ(result->GetValue(&value), S_OK);
  ASSERT_EQ(value.vt, VT_UNKNOWN);
  ComRef<IBarcodeResult> code;
  ASSERT_EQ(value.punkVal->QueryInterface(IID_IBarcodeResult, reinterpret_cast<void**>(code.put())), S_OK);
  // Drops the variant's reference. The result stays usable because QueryInterface gave `code` one
  // of its own.
  VariantClear(&value);
  Bstr text;
  ASSERT_EQ(code->GetText(text.put()), S_OK);
  EXPECT_EQ(text.Text(), "K4");
  LONG bits = 0, left = 0, top = 0;
  code->GetTypeBits(&bits);
  code->GetLeft(&left);
  code->GetTop(&top);
  EXPECT_EQ(bits, 0x20);  // the lowest bit of 0x820
  EXPECT_EQ(left, 20);
  // The bars cover rows 25 to 34; the position reported is the page's middle row.
  EXPECT_EQ(top, 30);
  EXPECT_EQ(results->Item(2, result.put()), DISP_E_BADINDEX);
}

TEST_F(ImageProcessingTest, PatchcodeDetectionTellsThePatchByItsBars) {
  const struct {
    int bars;
    const char* patch;
  } cases[] = {{2, "2"}, {3, "3"}, {4, "T"}, {1, nullptr}, {5, nullptr}};
  for (const auto& c : cases) {
    Picture page(200, 40);
    // Bar i starts at column 10 + 20 * i, so even five bars end at column 97, inside the page.
    page.PatchBars(c.bars, 10, 8, 12);
    ComRef<IImageFilterChain> chain = Chain("BinaryPatchcodeDetection()");
    ComRef<IPipeImage> out = Process(*chain.get(), page, false);
    ComRef<IDetectionResults> results;
    ASSERT_EQ(out->GetDetectionResults(results.put()), S_OK);
    // Starts at -1, so the pages without a patch pass only if Count really stores 0.
    LONG count = -1;
    results->Count(&count);
    ASSERT_EQ(count, c.patch ? 1 : 0) << c.bars;
    if (!c.patch) continue;
    ComRef<IDetectionResult> result;
    ASSERT_EQ(results->Item(1, result.put()), S_OK);
    VARIANT value;
    ASSERT_EQ(result->GetValue(&value), S_OK);
    // A patch code's value is a plain string, whereas a barcode's is an object to be queried.
    ASSERT_EQ(value.vt, VT_BSTR);
    EXPECT_EQ(char(value.bstrVal[0]), c.patch[0]);
    // Frees the string the variant holds, so it comes after the comparison.
    VariantClear(&value);
  }
}

TEST_F(ImageProcessingTest, ConfiguratorAnswersAsScripted) {
  ComRef<IFilterConfigurator> configurator = Make<IFilterConfigurator>(CLSID_FilterConfigurator, IID_IFilterConfigurator);
  ComRef<IBarcodeDetection> barcode = Make<IBarcodeDetection>(CLSID_BarcodeDetection, IID_IBarcodeDetection);
  barcode->SetTypeMask(4);
  LONG answer = -1, mask = 0;
  ASSERT_EQ(configurator->Configure(barcode.get(), 0, &answer), S_OK);
  // Without a script the answer is 0 and the filter's mask stays at 4.
  EXPECT_EQ(answer, 0);
  barcode->GetTypeMask(&mask);
  EXPECT_EQ(mask, 4);
  // The script applies to later Configure calls until it is replaced; TearDown clears it for the
  // next test.
  ZefComScriptConfigurator("types=0");
  ASSERT_EQ(configurator->Configure(barcode.get(), 0, &answer), S_OK);
  EXPECT_EQ(answer, 1);
  barcode->GetTypeMask(&mask);
  // The answer 1 goes with settings that were applied: the mask has moved from 4 to the scripted
  // 0.
  EXPECT_EQ(mask, 0);
}

}  // namespace
