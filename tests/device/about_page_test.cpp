// The About page without its window: what it lists when it becomes active,
// when it reads the counters, and what "Clear Counter" does with the row
// the user chose.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device/counters_driver.h"
#include "device/krv400counters.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkridevar.h"
#include "winui/msgbox.h"

namespace {

using zeftest::AsBytes;
using zeftest::CounterBlock;
using zeftest::CountersTest;
using zeftest::ReplyHeader;
using zeftest::ScriptOpeningReply;

using zeftest::kConfirmClearText;
using zeftest::kChooseRollerRowText;

// Recorded message boxes are kept outside the driver, so they are taken before and after each test
// to keep one test's boxes out of the next.
class AboutPageTest : public CountersTest {
 protected:
  AboutPageTest() {
    driver_.strings = zeftest::ClearCounterStrings();
    zefwin::TakeMessageBoxCalls();
  }
  ~AboutPageTest() override { zefwin::TakeMessageBoxCalls(); }

  // Queues the replies in the order the driver asks, the counter block for RESA and then FIN,
  // before ReadAboutRows runs.
  std::vector<KRV400AboutRowC> ActivateOn(long glass, long simplex, long duplex, long roller) {
    ScriptOpeningReply(driver_, "RESA", CounterBlock(glass, simplex, duplex, roller));
    driver_.ScriptRead(ReplyHeader("FIN "));
    return driver_.ReadAboutRows();
  }
};

TEST_F(AboutPageTest, AStartedScannerIsAskedForItsCountersEachTimeThePageOpens) {
  // The second round has another roller count, so rows kept from the first would fail.
  for (long roller : {101200L, 7L}) {
    driver_.ForgetTraffic();
    const std::vector<KRV400AboutRowC> rows = ActivateOn(845, 21000, 932, roller);
    EXPECT_EQ(driver_.Commands(), (std::vector<std::string>{"RESA", "FIN "}));
    ASSERT_EQ(rows.size(), 7u);
    EXPECT_EQ(rows[4].description, "845");
    // Simplex and duplex are summed: 21000 + 932.
    EXPECT_EQ(rows[5].description, "21932");
    EXPECT_EQ(rows[6].description, std::to_string(roller) + "/100000");
    EXPECT_TRUE(driver_.IsAboutPageOpen());
  }
}

TEST_F(AboutPageTest, ASimulatedOrScanningScannerIsNotAsked) {
  // A real read first leaves 4 as the roller count, which the cases below must show without any
  // new traffic.
  ActivateOn(1, 2, 3, 4);
  struct Case {
    const char* what;
    uint8_t simulated;
    bool scanning;
    const char* rollerRow;
    bool open;
  } cases[] = {
      {"scanning: the counters read last", 0, true, "4/100000", true},
      {"simulated", 1, false, "4/100000", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    driver_.ForgetTraffic();
    driver_.SetStateFlag(c.simulated);
    driver_.SetScanning(c.scanning);
    const std::vector<KRV400AboutRowC> rows = driver_.ReadAboutRows();
    EXPECT_TRUE(driver_.Calls().empty());
    EXPECT_EQ(rows.back().description, c.rollerRow);
    // The first case leaves the page open, so false in the second shows that the simulated read
    // itself closes it.
    EXPECT_EQ(driver_.IsAboutPageOpen(), c.open);
  }
}

TEST(AboutPage, ADriverThatHasNotStartedListsThatNothingIsAvailable) {
  zeftest::ScriptedDriver driver;
  // Set beforehand so that the later check proves the call resets it.
  driver.SetAboutPageOpen(true);
  EXPECT_EQ(driver.ReadAboutRows(), KRV400AboutRowsNotStarted());
  EXPECT_FALSE(driver.IsAboutPageOpen());
  EXPECT_TRUE(driver.Calls().empty());
}

// The row text must match exactly: the third case differs from the roller row by one trailing
// blank. The first three answer OK, so even a confirmed box must lead to no command; the fourth
// picks the right row but cancels.
TEST_F(AboutPageTest, ClearCounterAsksForTheRollerRowAndSendsNothingForAnyOther) {
  struct Case {
    const char* selected;
    int answer;
    const char* text;
    UINT type;
  } cases[] = {
      {nullptr, IDOK, kChooseRollerRowText, MB_OK | MB_ICONINFORMATION},
      {" + FW:", IDOK, kChooseRollerRowText, MB_OK | MB_ICONINFORMATION},
      {" + Paper Feed Roller, Separation Pad Count / Lifecycle: ", IDOK, kChooseRollerRowText, MB_OK | MB_ICONINFORMATION},
      {" + Paper Feed Roller, Separation Pad Count / Lifecycle:", IDCANCEL, kConfirmClearText,
       MB_OKCANCEL | MB_ICONWARNING},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.selected ? c.selected : "none");
    driver_.ForgetTraffic();
    zefwin::ScriptMessageBoxAnswers({c.answer});
    const HWND owner = reinterpret_cast<HWND>(0x1234);
    EXPECT_FALSE(driver_.ClearCounterOfRow(owner, c.selected));
    const std::vector<zefwin::MessageBoxCall> boxes = zefwin::TakeMessageBoxCalls();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, owner);
    EXPECT_EQ(boxes[0].text, c.text);
    EXPECT_EQ(boxes[0].caption, driver_.GetScannerModelName());
    EXPECT_EQ(boxes[0].type, c.type);
    EXPECT_TRUE(driver_.Calls().empty());
  }
}

TEST_F(AboutPageTest, ConfirmedClearSetsTheRollerCounterToZeroAndForgetsTheSnoozes) {
  const std::string module = GetModuleBaseName();
  RidevarWriteString(module.c_str(), SDK_KEY_MODEL, "TOVAK KR-4400");
  RidevarWriteString(module.c_str(), SDK_KEY_CONNECTION, "SCSI 2:0");
  // The section name is the stored model and connection joined by a blank; 5 makes the reset to 0
  // visible.
  RidevarWriteString("TOVAK KR-4400 SCSI 2:0", KRV_KEY_SHOW_AGAIN_LATER, "5");
  ScriptOpeningReply(driver_, "PARA");
  zefwin::ScriptMessageBoxAnswers({IDOK});
  EXPECT_TRUE(driver_.ClearCounterOfRow(nullptr, KRV_ROLLER_ROW));
  EXPECT_EQ(driver_.Commands(), std::vector<std::string>{"PARA"});
  // The value is zero in the long hex form, x and seven digits.
  EXPECT_EQ(driver_.Writes().back(), AsBytes("#ADFRKITx0000000"));
  // The default of -1 tells a missing key from a stored 0.
  EXPECT_EQ(RidevarGetInt("TOVAK KR-4400 SCSI 2:0", KRV_KEY_SHOW_AGAIN_LATER, -1), 0);
}

TEST_F(AboutPageTest, ATextTheModuleLacksShowsNoBoxAndClearsNothing) {
  driver_.strings.clear();
  for (const char* selected : {" + FW:", KRV_ROLLER_ROW}) {
    // IDOK is ready in both rounds, so a box that did appear for the roller row would be confirmed
    // and go on to send a command.
    zefwin::ScriptMessageBoxAnswers({IDOK});
    EXPECT_FALSE(driver_.ClearCounterOfRow(nullptr, selected));
    EXPECT_TRUE(zefwin::TakeMessageBoxCalls().empty()) << selected;
    // Drops the answer no box used, so it does not carry over.
    zefwin::ScriptMessageBoxAnswers({});
  }
  EXPECT_TRUE(driver_.Calls().empty());
}

TEST_F(AboutPageTest, TheAboutDialogIsThePageAloneInASheetNamedAfterTheScanner) {
  const HWND owner = reinterpret_cast<HWND>(0x42);
  // The handle travels as a long, so a small value is used that survives the cast.
  driver_.RunAboutDialog(reinterpret_cast<long>(owner));
  ASSERT_EQ(driver_.requests.size(), 1u);
  EXPECT_EQ(driver_.requests[0].dialog, "PPG_ABOUT,%s");
  EXPECT_EQ(driver_.requests[0].flags, 384u);
  EXPECT_EQ(driver_.requests[0].owner, owner);
}

}  // namespace
