// The gamma settings pages keep the user on the page, with a box that says
// why, while a downloaded gamma table is asked for and none is loaded.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/counters_driver.h"
#include "device/krv400gammapage.h"
#include "winui/msgbox.h"

namespace {

using zeftest::CountersTest;
using zeftest::ScriptOpeningReply;

// A scanner that takes gamma tables, so that user gamma can be chosen.
class GammaPageTest : public CountersTest {
 protected:
  GammaPageTest() {
    ScriptOpeningReply(driver_, "INFO");
    zeftest::ScriptReply(driver_, "CAPA", "#GMTLISTRED GRN BLU MONO");
    driver_.QueryCapabilities();
    zefwin::TakeMessageBoxCalls();
  }
  ~GammaPageTest() override { zefwin::TakeMessageBoxCalls(); }
};

TEST_F(GammaPageTest, EachPageMayBeLeftOnlyWithoutUserGammaOrWithATableLoaded) {
  using Hook = long(WINAPI*)(SDKDriverBaseC*, HWND);
  // The tables' lengths are the scanner's, 256 entries.
  KRV400LongTagC* const tables[] = {&driver_.GammaDataGray, &driver_.GammaDataRed, &driver_.GammaDataGreen,
                                    &driver_.GammaDataBlue};
  struct Case {
    const char* what;
    long gamma;
    int loaded;  // the table with one entry that is not 0; -1 none
    long result;
  } cases[] = {
      {"no user gamma", 0, -1, 0},
      {"user gamma, nothing loaded", 1, -1, SDK_ERR_CANCELLED},
      {"user gamma, gray loaded", 1, 0, 0},
      {"user gamma, only red loaded", 1, 1, 0},
      {"user gamma, only blue loaded", 1, 3, 0},
  };
  const HWND page = reinterpret_cast<HWND>(0x77);
  for (Hook hook : {&PPG_MOREEX_killactive, &PPG_MOREEX_ADV_killactive}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(c.what);
      driver_.Gamma.SetLongAll(c.gamma);
      for (size_t t = 0; t < std::size(tables); ++t) {
        for (long i = 0; i < static_cast<long>(KRV_GAMMA_TABLE_SIZE); ++i) tables[t]->SetLong(i, 0);
        // The last entry: every one of the table counts.
        if (static_cast<int>(t) == c.loaded) tables[t]->SetLong(KRV_GAMMA_TABLE_SIZE - 1, 9);
      }
      EXPECT_EQ(hook(&driver_, page), c.result);
      const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
      ASSERT_EQ(boxes.size(), c.result == 0 ? 0u : 1u);
      if (boxes.empty()) continue;
      EXPECT_EQ(boxes[0].owner, page);
      EXPECT_EQ(boxes[0].caption, "Download from File");
      EXPECT_EQ(boxes[0].text, "You must download a gamma table before scanning with 'User Download' selected.");
      EXPECT_EQ(boxes[0].type, MB_OK | MB_ICONERROR);
    }
  }
}

TEST(GammaPage, AHookCalledWithoutADriverAnswersAnError) {
  EXPECT_EQ(PPG_MOREEX_killactive(nullptr, nullptr), SDK_ERR_NOT_SUPPORTED);
}

}  // namespace
