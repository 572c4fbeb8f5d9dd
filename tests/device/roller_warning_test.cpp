// The roller check at the device opening: when the warning dialog runs, what
// it shows, how the user's snoozes are counted in the scanner's section of
// the settings file, and that nothing is asked of a simulated device.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "device/counters_driver.h"
#include "device/krv400counters.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkridevar.h"
#include "winui/window.h"

namespace {

using zeftest::CounterBlock;
using zeftest::CountersTest;
using zeftest::ReplyHeader;
using zeftest::ScriptOpeningReply;

// Names a scanner in the settings before each test, because the driver finds the snoozes through
// the configured model and connection.
class RollerCheckTest : public CountersTest {
 protected:
  // The scanner the settings name; its section keeps the snoozes.
  RollerCheckTest() {
    Configure("TOVAK KR-4400", "SCSI 2:0");
    // Has to equal the name the driver builds, model, blank and connection, or the tests would
    // store and read snoozes in a section the driver never looks at.
    section_ = "TOVAK KR-4400 SCSI 2:0";
  }

  static void Configure(const char* model, const char* connection) {
    const std::string module = GetModuleBaseName();
    RidevarWriteString(module.c_str(), SDK_KEY_MODEL, model);
    RidevarWriteString(module.c_str(), SDK_KEY_CONNECTION, connection);
  }
  // Without a number a null pointer is written instead of a text. The cases use this for a scanner
  // with no snooze kept, as distinct from a stored 0.
  void StoreSnoozes(std::optional<long> snoozes) const {
    RidevarWriteString(section_.c_str(), KRV_KEY_SHOW_AGAIN_LATER,
                       snoozes ? std::to_string(*snoozes).c_str() : nullptr);
  }
  // The default of -1 keeps a missing entry apart from a stored count of 0, which is the result
  // expected when the box is cleared.
  long StoredSnoozes() const { return RidevarGetInt(section_.c_str(), KRV_KEY_SHOW_AGAIN_LATER, -1); }

  // One check against a scanner whose roller counted `roller` pages.
  void Check(long roller) {
    // Replies are used up in the order they are scripted, so the counter block has to come before
    // the answer to "FIN ". The roller count is the fourth counter of the block.
    ScriptOpeningReply(driver_, "RESA", CounterBlock(10, 20, 30, roller));
    driver_.ScriptRead(ReplyHeader("FIN "));
    driver_.CheckRollerLife();
  }

  std::string section_;
};

// The warning runs when the roller count less 500 for each snooze is above 100000. With 2 snoozes
// 101200 leaves 100200 and warns, while 100900 leaves 99900 and does not. The comparison is
// strict: 100000 without a snooze stays quiet and 100001 warns.
TEST_F(RollerCheckTest, WarnsOnceTheRollerLessFiveHundredPagesPerSnoozePassesTheLifecycle) {
  struct Case {
    long roller;
    std::optional<long> snoozes;
    bool warned;
  } cases[] = {
      {101200, 2, true}, {100900, 2, false}, {100000, std::nullopt, false},
      {100001, std::nullopt, true}, {100001, 0, true}, {600, 1, false},
  };
  // Cancelling leaves the stored count alone, so the check box can be compared with what the case
  // stored.
  driver_.answer = SDK_ERR_CANCELLED;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.roller);
    StoreSnoozes(c.snoozes);
    // One driver serves the whole loop, so dialogs and traffic of the case before have to be
    // dropped or the counts below would add up.
    driver_.requests.clear();
    driver_.ForgetTraffic();
    const DWORD before = GetTickCount();
    Check(c.roller);
    EXPECT_EQ(driver_.requests.size(), c.warned ? 1u : 0u);
    // The check box shows whether the user has snoozed before.
    EXPECT_EQ(driver_.ShowAgainLater.GetLong(0), c.snoozes.value_or(0) != 0 ? 1 : 0);
    // Only the network link waits between the counters and "FIN ".
    EXPECT_EQ(driver_.Commands(), (std::vector<std::string>{"RESA", "FIN "}));
    // Compared for exact equality, so a wait that moves the tick count by even one fails the case.
    EXPECT_EQ(GetTickCount(), before);
  }
}

TEST_F(RollerCheckTest, TheWarningIsTheRollerPageAloneAndNamesTheWornParts) {
  driver_.answer = SDK_ERR_CANCELLED;
  Check(150000);
  // Stops the test here when no dialog ran, since the lines below index the first request.
  ASSERT_EQ(driver_.requests.size(), 1u);
  EXPECT_EQ(driver_.requests[0].dialog, "PPG_ROLLERDIALOG,%s");
  EXPECT_EQ(driver_.requests[0].flags, 388u);
  EXPECT_EQ(driver_.requests[0].owner, GetDesktopWindow());
  EXPECT_EQ(driver_.requests[0].counterString, "Paper feed roller and Separation pad ,");
  EXPECT_EQ(driver_.GetCounterTexts().roller, "150000");
}

// OK with the box set writes the stored count plus one, OK with the box cleared writes 0, and
// cancelling writes nothing, even if the box was cleared first.
TEST_F(RollerCheckTest, OkCountsOneMoreSnoozeWhileTheBoxStaysSetAndNoneOnceItIsCleared) {
  struct Case {
    const char* what;
    std::optional<long> stored;
    // With 3 stored before the dialog and 7 written while it is open, OK has to give 8. Adding to
    // the count read before the dialog would give 4 and lose the other driver's snoozes.
    std::optional<long> storedDuringDialog;  // by another driver of the process
    long box;
    long answer;
    long after;
  } cases[] = {
      {"first snooze", std::nullopt, std::nullopt, 1, 0, 1},
      {"one more", 3, std::nullopt, 1, 0, 4},
      {"counted from the file as it is after the dialog", 3, 7, 1, 0, 8},
      {"box cleared", 3, std::nullopt, 0, 0, 0},
      {"cancelled", 3, std::nullopt, 0, SDK_ERR_CANCELLED, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StoreSnoozes(c.stored);
    driver_.answer = c.answer;
    // Plays the user while the dialog is open: the file changes first if the case asks for it,
    // then the box is set, and `answer` closes the dialog.
    driver_.user = [&](KRV400DriverC& d) {
      if (c.storedDuringDialog) StoreSnoozes(c.storedDuringDialog);
      d.ShowAgainLater.SetLongAll(c.box);
    };
    // Far enough past the lifecycle that no snooze hides it.
    Check(1000000);
    EXPECT_EQ(StoredSnoozes(), c.after);
  }
}

// No reply is scripted here, because the check has to return before it talks to the device or
// opens a dialog.
TEST_F(RollerCheckTest, ASimulatedDeviceIsAskedNothing) {
  driver_.SetStateFlag(1);
  driver_.CheckRollerLife();
  EXPECT_TRUE(driver_.Calls().empty());
  EXPECT_TRUE(driver_.requests.empty());
}

TEST_F(RollerCheckTest, AFailedCounterReadPassesItsErrorAndShowsNothing) {
  // The command is accepted, but its reply header carries an error token and a length of 0. The
  // token's error has to leave the check unchanged, before the roller count is judged.
  driver_.ScriptRead({KRV_ACK_ACCEPT});
  driver_.ScriptRead(ReplyHeader("RESA", 'x', "0000000", "#errADF ERR "));
  EXPECT_EQ(zeftest::RaisedCode([&] { driver_.CheckRollerLife(); }), KRV_ERR_FATAL);
  EXPECT_TRUE(driver_.requests.empty());
}

// An empty model drops the blank as well, while an empty connection keeps it at the end. With
// neither, the module's own section is used. A model of 70 characters is cut to 63. Snoozes
// already saved are found by this exact name, so changing the rule would lose them.
TEST_F(RollerCheckTest, TheSnoozesLiveInTheSectionOfTheConfiguredScanner) {
  const std::string module = GetModuleBaseName();
  const std::string longModel(70, 'M');
  struct Case {
    std::string model;
    std::string connection;
    std::string section;
  } cases[] = {
      {"TOVAK KR-4400", "SCSI 2:0", "TOVAK KR-4400 SCSI 2:0"},
      {"", "SCSI 2:0", "SCSI 2:0"},
      {"TOVAK KR-4400", "", "TOVAK KR-4400 "},
      {"", "", module},
      {longModel, "SCSI 2:0", std::string(63, 'M') + " SCSI 2:0"},
  };
  for (const Case& c : cases) {
    // The settings change between the cases, so the section name has to be worked out anew on each
    // call and not remembered from the first.
    Configure(c.model.c_str(), c.connection.c_str());
    EXPECT_EQ(KRV400ScannerSection(), c.section) << c.model << "|" << c.connection;
  }
}

}  // namespace
