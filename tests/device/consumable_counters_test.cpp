// The consumable counters: what a RESA reply gives, reading and clearing
// them on the simulated scanner, the About page's rows, and when the
// roller warning is due.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "device/krv400counters.h"
#include "device/loopback_peer.h"
#include "device/scripted_driver.h"
#include "sim/sim.h"
#include "win32/clock.h"

namespace {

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

class SimulatedCountersTest : public ::testing::Test {
 protected:
  SimulatedCountersTest() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
    krvsim::SimSetup setup;
    setup.faults = {"counters=1234,12030,9902,101200"};
    const std::string address = zeftest::BindFreeLoopbackAddress([&](const std::string& ip) {
      setup.listen = ip;
      try {
        sim_ = std::make_unique<krvsim::Sim>(setup);
        return true;
      } catch (const std::runtime_error&) {
        return false;
      }
    });
    driver_.Connect(address.c_str());
    driver_.SendFinish();
  }
  ~SimulatedCountersTest() override {
    driver_.Disconnect();
    sim_.reset();
    WSACleanup();
  }

  std::unique_ptr<krvsim::Sim> sim_;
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
  EXPECT_EQ(sim_->Scanner().CurrentCounters().roller, 0u);
  const KRV400CounterTextsC cleared = KRV400ReadCounters(driver_);
  EXPECT_EQ(cleared.roller, "0");
  EXPECT_EQ(cleared.glass, "1234");
  driver_.SendFinish();
}

}  // namespace
