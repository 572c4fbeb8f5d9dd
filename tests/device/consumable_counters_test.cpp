// The consumable counters: what a RESA reply gives, reading and clearing
// them on the simulated scanner, the About page's rows, and when the
// roller warning is due.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/krv400counters.h"
#include "device/loopback_peer.h"
#include "device/counters_driver.h"
#include "device/scripted_driver.h"
#include "framework/sdkridevar.h"
#include "support/temp_root.h"
#include "sim/sim.h"
#include "win32/clock.h"

namespace {

// The feeder count is the sum of the simplex and duplex counts, each read in its own base:
// hexadecimal FF is 255, and 5 more give 260. The sum hangs on the simplex token: a duplex count
// alone leaves "0", a simplex count alone is taken as it is. The lifecycle does not come from the
// reply.
TEST(CounterReply, TokensGiveTheCountsInTheirBase) {
  struct Case {
    const char* reply;
    const char* glass;
    const char* feeder;
    const char* roller;
  } cases[] = {
      {"#FB CNT i0001234#ADFSCNTx00000FF#ADFDCNTi0000005#ADFRKITi0101200", "1234", "260", "101200"},
      {"#ADFDCNTi0000005#ADFRKITH000000A", "0", "0", "10"},
      {"", "0", "0", "0"},
      {"#ADFSCNTi99", "0", "99", "0"},
  };
  for (const Case& c : cases) {
    const KRV400CounterTextsC counters = KRV400ParseCounters(c.reply);
    EXPECT_EQ(counters.glass, c.glass) << c.reply;
    EXPECT_EQ(counters.feeder, c.feeder) << c.reply;
    EXPECT_EQ(counters.roller, c.roller) << c.reply;
    EXPECT_EQ(counters.lifecycle, "100000");
  }
}

// The limit itself is not due, 100001 is. Two snoozes hold back 100900 but not 101200. A negative
// count does not hold the warning back, and neither does the largest 32-bit value, so a damaged
// setting cannot silence it. An empty roller text is not due.
TEST(RollerWarning, IsDueOnceTheRollerLessItsSnoozesPassesTheLifecycle) {
  struct Case {
    const char* roller;
    long snoozes;
    bool due;
  } cases[] = {
      {"101200", 2, true}, {"100900", 2, false}, {"100000", 0, false}, {"100001", 0, true},
      {"100001", -4, true}, {"101200", 2147483647, true}, {"", 0, false},
  };
  for (const Case& c : cases) {
    KRV400CounterTextsC counters{"0", "0", c.roller, "100000"};
    EXPECT_EQ(KRV400IsRollerWarningDue(counters, c.snoozes), c.due) << c.roller << " " << c.snoozes;
  }
}

TEST(AboutPage, ShowsTheScannerAndItsCountersOrThatNothingIsAvailable) {
  const std::vector<KRV400AboutRowC> rows = KRV400AboutRows("KR-4400", "2.10", {"845", "21932", "21932", "100000"});
  // A row without a description is a heading. The last row joins roller count and lifecycle with a
  // slash, so empty counters leave just "/".
  const std::vector<KRV400AboutRowC> expected = {
      {"Scanner", std::nullopt},
      {" + Model:", "KR-4400"},
      {" + FW:", "2.10"},
      {"Consumable", std::nullopt},
      {" + Total Number of Scans (glass):", "845"},
      {" + Total Number of Scans (ADF):", "21932"},
      {" + Paper Feed Roller, Separation Pad Count / Lifecycle:", "21932/100000"},
  };
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(KRV400AboutRows("", "", {}).back().description, "/");
  EXPECT_EQ(KRV400AboutRowsNotStarted(), (std::vector<KRV400AboutRowC>{{"<<Not available>>", std::nullopt}}));
}

// A simulated scanner on the network link, with the counters it reports
// and the faults of the test.
class SimulatedScanner {
 public:
  explicit SimulatedScanner(std::vector<std::string> faults = {}) {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    krvsim::SimSetup setup;
    setup.faults = std::move(faults);
    // The order is glass, simplex, duplex, roller. The feeder total that the tests expect is 12030
    // + 9902 = 21932.
    setup.faults.push_back("counters=1234,12030,9902,101200");
    address_ = zeftest::BindFreeLoopbackAddress([&](const std::string& ip) {
      setup.listen = ip;
      try {
        sim_ = std::make_unique<krvsim::Sim>(setup);
        return true;
      } catch (const std::runtime_error&) {
        // False tells the helper that this address could not be used. The simulator reports that
        // by throwing from its constructor.
        return false;
      }
    });
  }
  ~SimulatedScanner() {
    // The simulator must go before Winsock is shut down. Left to member destruction, it would end
    // only after WSACleanup.
    sim_.reset();
    WSACleanup();
  }

  const std::string& Address() const { return address_; }
  krvsim::Sim& Sim() { return *sim_; }

 private:
  std::unique_ptr<krvsim::Sim> sim_;
  std::string address_;
};

// The scanner is declared before the driver, so it is still there when the driver disconnects and
// is destroyed. The constructor sends "FIN " so that each test begins with the session closed.
class SimulatedCountersTest : public ::testing::Test {
 protected:
  SimulatedCountersTest() {
    driver_.Connect(scanner_.Address().c_str());
    driver_.SendFinish();
  }
  ~SimulatedCountersTest() override { driver_.Disconnect(); }

  SimulatedScanner scanner_;
  zeftest::CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{0};
  KRV400DriverC driver_;
};

TEST_F(SimulatedCountersTest, TheCountersAreReadAndTheRollerCounterIsCleared) {
  const KRV400CounterTextsC read = KRV400ReadCounters(driver_);
  EXPECT_EQ(read.glass, "1234");
  EXPECT_EQ(read.feeder, "21932");
  EXPECT_EQ(read.roller, "101200");
  EXPECT_TRUE(KRV400IsRollerWarningDue(read, 0));
  driver_.SendFinish();

  KRV400ClearRollerCounter(driver_);
  driver_.SendFinish();
  // Looks at the simulator's own counter, so the clearing is proved without the driver's reading
  // of a reply. The glass count below shows that the other counters are kept.
  EXPECT_EQ(scanner_.Sim().Scanner().CurrentCounters().roller, 0u);
  const KRV400CounterTextsC cleared = KRV400ReadCounters(driver_);
  EXPECT_EQ(cleared.roller, "0");
  EXPECT_EQ(cleared.glass, "1234");
  driver_.SendFinish();
}


// The driver started on the simulated scanner, its device opened over the
// network link, with the test's user in its dialogs.
class LinkDriver : public KRV400DriverC {
 public:
  // Ends the driver while the KRV400DriverC part still exists. The tests declare the scanner
  // first, so it outlives this call.
  ~LinkDriver() override { OnEndDriver(); }
  void OpenDevice() override { Connect(address.c_str()); }
  std::string address;
};

class RollerCheckAtStartTest : public zeftest::RootTest {
 protected:
  // Address and answer have to be set first: OnStartDriver opens the device with the one, and the
  // roller dialog it may run returns the other.
  void Start(zeftest::ScriptedUser<LinkDriver>& driver, const SimulatedScanner& scanner) {
    driver.address = scanner.Address();
    driver.answer = SDK_ERR_CANCELLED;
    driver.OnNewDriver();
    driver.SetModelId(KRV_MODEL_4400);
    driver.OnStartDriver();
  }

  zeftest::CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{0};
};

TEST_F(RollerCheckAtStartTest, TheStartWarnsOfAWornRollerAfterTheSettingsFileWaitOverTheLink) {
  RidevarWriteString(GetModuleBaseName().c_str(), "WaitTimeBetweenRESAandFIN", "750");
  SimulatedScanner scanner;
  zeftest::ScriptedUser<LinkDriver> driver;
  Start(driver, scanner);
  // The one request comes from the start itself: 101200 is over the lifecycle of 100000 with no
  // snooze taken.
  ASSERT_EQ(driver.requests.size(), 1u);
  EXPECT_EQ(driver.requests[0].dialog, "PPG_ROLLERDIALOG,%s");
  EXPECT_EQ(driver.GetCounterTexts().roller, "101200");

  const DWORD before = GetTickCount();
  // The check is run once more by itself because the start does other work too. On the virtual
  // clock the wait is exactly the 750 ms from the settings file.
  driver.CheckRollerLife();
  EXPECT_EQ(GetTickCount() - before, 750u);
}

TEST_F(RollerCheckAtStartTest, AFailedCounterReadFailsTheStart) {
  SimulatedScanner scanner({"reply=RESA,#errADF_ERR_"});
  zeftest::ScriptedUser<LinkDriver> driver;
  // The error in the RESA reply passes through OnStartDriver to the caller, and no warning dialog
  // is shown on the way.
  EXPECT_EQ(zeftest::RaisedCode([&] { Start(driver, scanner); }), KRV_ERR_FATAL);
  EXPECT_TRUE(driver.requests.empty());
}

}  // namespace
