// The driver against the simulated scanner over the network link on a
// loopback address of its own: the model check and the capabilities from
// its INFO and CAPA replies, and the codes of its faults. Every wait runs
// on the virtual clock; no fault may hang.
#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/loopback_peer.h"
#include "device/scanner_replies.h"
#include "device/scripted_driver.h"
#include "sim/sim.h"
#include "win32/clock.h"

namespace {

using zeftest::ExpectRational;
using zeftest::ExpectRationals;

using zeftest::RaisedCode;

// Runs the driver over real loopback sockets against a simulator that can be told to misbehave. A
// test calls Start, which puts a simulator on an address, then Connect, which links the driver to
// that address and closes any open session, and then checks the driver's results, the codes it
// raises or the simulator's log. Time is virtual, so waits are compared as exact numbers of
// milliseconds. Tests that loop over cases disconnect the driver before the next Start replaces
// the simulator.
class SimulatedScannerTest : public ::testing::Test {
 protected:
  SimulatedScannerTest() {
    WSADATA data;
    EXPECT_EQ(WSAStartup(MAKEWORD(2, 2), &data), 0);
  }
  // The simulator is dropped by hand because members are destroyed only after this body, which
  // would be after WSACleanup.
  ~SimulatedScannerTest() override {
    sim_.reset();
    WSACleanup();
  }

  // Starts the simulated model with the faults on a free loopback address.
  void Start(const std::string& model, std::vector<std::string> faults = {}) {
    krvsim::SimSetup setup;
    setup.model = model;
    setup.faults = std::move(faults);
    // A runtime_error from the simulator's constructor becomes false, so an address that cannot be
    // used does not end the test. The new simulator is built before the old one is released, so in
    // a looping test two exist for a moment.
    address_ = zeftest::BindFreeLoopbackAddress([&](const std::string& ip) {
      setup.listen = ip;
      try {
        sim_ = std::make_unique<krvsim::Sim>(setup);
        return true;
      } catch (const std::runtime_error&) {
        return false;
      }
    });
  }

  // Connects the driver, and ends any session an earlier test of this
  // process left open, so that the next command opens one ("FIN " never
  // does).
  void Connect() {
    driver_.Connect(address_.c_str());
    driver_.SendFinish();
  }

  std::string address_;
  std::unique_ptr<krvsim::Sim> sim_;
  zeftest::CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{0};
  // Declared last, so it is made after the table has been saved and the virtual clock is running,
  // and is destroyed before either goes.
  KRV400DriverC driver_;
};

TEST_F(SimulatedScannerTest, TheModelIsIdentifiedFromInfo) {
  for (const auto& [model, number] : {std::pair{"KR-2400", KRV_MODEL_2400}, std::pair{"KR-3400", KRV_MODEL_3400},
                                      std::pair{"KR-4400", KRV_MODEL_4400}}) {
    Start(model);
    Connect();
    EXPECT_TRUE(zeftest::Identify(driver_, number)) << model;
    // The name keeps the trailing blanks of the reply's fixed-width field; a comparison with the
    // bare model would fail.
    EXPECT_EQ(driver_.GetScannerModelName(), std::string(model) + "         ");
    driver_.Disconnect();
  }
}

TEST_F(SimulatedScannerTest, ADifferentModelAnsweringFailsTheCheck) {
  Start("KR-4400");
  Connect();
  EXPECT_FALSE(zeftest::Identify(driver_, KRV_MODEL_2400));
  // A failed check returns false instead of raising, and leaves no name behind, not even that of
  // the scanner that answered.
  EXPECT_EQ(driver_.GetScannerModelName(), "");
  // The check ended its session: the scanner still answers.
  EXPECT_TRUE(zeftest::Identify(driver_, KRV_MODEL_4400));
}

TEST_F(SimulatedScannerTest, TheCapabilitiesComeFromInfoAndCapa) {
  Start("KR-4400");
  Connect();
  const SDKDefValuesC table(KRV400ConfigRecords, KRV_MODEL_4400);
  zeftest::SetUpCapabilities(driver_, KRV_MODEL_4400);
  const KRV400CapabilitiesC& caps = driver_.GetDeviceCapabilities();
  EXPECT_EQ(caps.firmware, "2.10");
  EXPECT_EQ(caps.feederPresent, 1);
  EXPECT_EQ(caps.feedOrder, 1);
  EXPECT_EQ(caps.duplex, 1);
  EXPECT_EQ(caps.paperEndDetection, 1);
  EXPECT_EQ(caps.feederAlignment, KRV_ALIGN_CENTRE);
  EXPECT_EQ(caps.flatbedAlignment, KRV_ALIGN_LEFT);
  // Sizes are inches as fractions in lowest terms: 17/2 is 8.5 and 117/10 is 11.7, the same length
  // that entry 15000 gives as text below.
  ExpectRationals({
      {"feeder width", caps.feederAreaWidth, 17, 2},
      {"feeder length", caps.feederAreaLength, 14, 1},
      {"feeder minimum width", caps.feederMinWidth, 197, 100},
      {"feeder minimum length", caps.feederMinLengthInUse, 291, 100},
      {"feeder resolution", caps.feederMaxResolution, 600, 1},
      {"flatbed length", caps.flatbedAreaLength, 117, 10},
      {"flatbed resolution", caps.flatbedMaxResolution, 1200, 1},
  });
  EXPECT_EQ(caps.colour24, 1);
  EXPECT_EQ(caps.dropoutBlue1, 1);
  EXPECT_EQ(caps.jpegQualityMin, 1);
  EXPECT_EQ(caps.jpegQualityMax, 100);
  EXPECT_EQ(caps.thresholdMax, 255);
  // The modes and tables are sets of bits compared whole, so an extra bit fails the test just as a
  // missing one does.
  EXPECT_EQ(caps.gammaModes, KRV_GAMMA_UG10 | KRV_GAMMA_UG18);
  EXPECT_EQ(caps.gammaTables,
            KRV_GAMMA_TABLE_RED | KRV_GAMMA_TABLE_GREEN | KRV_GAMMA_TABLE_BLUE | KRV_GAMMA_TABLE_MONO);
  EXPECT_EQ(caps.colourMatrixModes, KRV_MATRIX_UNIT | KRV_MATRIX_UM08);
  ExpectRational(caps.subScanResolutionMax, 1200, 1, "sub-scan maximum");

  // The second argument, -1 here and an empty string further down, is a value that no expectation
  // accepts, so it cannot pass for a real entry.
  EXPECT_EQ(table.GetLong(1000, -1), 1);
  EXPECT_EQ(table.GetLong(1105, -1), 0x80);
  EXPECT_EQ(table.GetLong(1205, -1), 0x80);
  EXPECT_EQ(table.GetLong(1204, -1), 0x41);
  EXPECT_EQ(table.GetLong(11100, -1), 0x4BD);
  EXPECT_STREQ(table.GetString(15000, ""), "11.70");
}

// The commands the scanner received, their first four characters.
std::vector<std::string> CommandWords(krvsim::Sim& sim) {
  std::vector<std::string> words;
  for (const krvsim::LogEntry& e : sim.Scanner().Log())
    if (e.event == krvsim::Event::kCommand) words.push_back(e.text.substr(0, 4));
  return words;
}

TEST_F(SimulatedScannerTest, ScannerConnectedAsksTheStatusAndEndsItsSession) {
  struct Case {
    const char* what;
    std::vector<std::string> faults;
    long connected;
  };
  for (const Case& c : {Case{"ready", {}, 1}, Case{"a jam", {"stat=jam"}, 0}}) {
    Start("KR-4400", c.faults);
    Connect();
    EXPECT_EQ(driver_.ScannerConnected.GetLong(0), c.connected) << c.what;
    const std::vector<std::string> words = CommandWords(*sim_);
    // Stops the test before size() - 2, which is unsigned and would wrap round to a huge index on
    // a shorter list. Only the last two words are compared, because the log also holds what
    // Connect sent.
    ASSERT_GE(words.size(), 2u) << c.what;
    EXPECT_EQ(words[words.size() - 2], "STAT") << c.what;
    EXPECT_EQ(words.back(), "FIN ") << c.what << ": the check's session is ended";
    driver_.Disconnect();
  }
}

TEST_F(SimulatedScannerTest, AScannerThatIsGoneReadsAsNotConnected) {
  Start("KR-4400");
  Connect();
  sim_->Stop();
  // The read is not wrapped in RaisedCode: a lost scanner has to give 0 here, not an error.
  EXPECT_EQ(driver_.ScannerConnected.GetLong(0), 0);
}

TEST_F(SimulatedScannerTest, ABusyScannerIsAskedAgainUntilItAnswers) {
  Start("KR-4400", {"busy=INFO,3"});
  Connect();
  const DWORD start = GetTickCount();
  EXPECT_TRUE(zeftest::Identify(driver_, KRV_MODEL_4400));
  // Three busy answers cost 600 ms in all, 200 ms for each. The sum is exact because the virtual
  // clock does not follow the real time the test takes.
  EXPECT_EQ(GetTickCount() - start, 600u);
}

TEST_F(SimulatedScannerTest, TheSessionAnswerDecides) {
  struct Case {
    const char* fault;
    long code;
  };
  for (const Case c : {Case{"ack=15", KRV_ERR_SESSION_REFUSED}, Case{"ack=41", SDK_ERR_OUT_OF_ORDER}}) {
    Start("KR-4400", {c.fault});
    Connect();
    // A session that is not accepted raises its code out of the model check, unlike a wrong model,
    // which makes the check return false. RaisedCode gives 0 when nothing is raised.
    EXPECT_EQ(RaisedCode([&] { zeftest::Identify(driver_, KRV_MODEL_4400); }), c.code) << c.fault;
    driver_.Disconnect();
  }
}

TEST_F(SimulatedScannerTest, ReplyWordsAndTokensGiveTheirCodes) {
  struct Case {
    const char* fault;
    long code;
  };
  for (const Case c :
       {Case{"reply=INFO,UNKN", KRV_ERR_UNKNOWN_REQUEST}, Case{"reply=INFO,INVD", KRV_ERR_INVALID_REQUEST},
        Case{"reply=INFO,CAN_", SDK_ERR_CANCELLED}, Case{"reply=INFO,#errADF_PJ__", KRV_ERR_PAPER_JAM},
        Case{"reply=INFO,#errFB__LOCK", KRV_ERR_CR_LOCK}, Case{"reply=INFO,#nrdRSVD", KRV_ERR_NOT_READY}}) {
    Start("KR-4400", {c.fault});
    Connect();
    std::string reply;
    EXPECT_EQ(RaisedCode([&] { driver_.Command('X', KRV_CMD_INFO, reply); }), c.code) << c.fault;
    // Only the first INFO is answered so.
    EXPECT_EQ(RaisedCode([&] { driver_.Command('X', KRV_CMD_INFO, reply); }), 0) << c.fault;
    driver_.Disconnect();
  }
}

TEST_F(SimulatedScannerTest, AClosedConnectionIsNotRespondingAndNotRetried) {
  Start("KR-4400");
  Connect();
  sim_->Stop();
  EXPECT_EQ(RaisedCode([&] { zeftest::Identify(driver_, KRV_MODEL_4400); }), KRV_ERR_NOT_RESPONDING);
  // The clock started at 0 and still stands there, so no pause for another attempt was made.
  EXPECT_EQ(GetTickCount(), 0u);
}

TEST_F(SimulatedScannerTest, ASilentScannerEndsTheCommandAfterTheTimeOut) {
  Start("KR-4400", {"silent=INFO"});
  Connect();
  // The session is open, so the only wait left is the one for the silent reply.
  std::string reply;
  driver_.Command('X', KRV_CMD_STAT, reply);
  // The check blocks until virtual time moves on, so it runs on a thread of its own while this one
  // moves the clock.
  auto identify =
      std::async(std::launch::async, [&] { return RaisedCode([&] { zeftest::Identify(driver_, KRV_MODEL_4400); }); });
  // The clock may move only once the other thread is waiting on its socket. Moved earlier, the
  // time-out would be counted from the later time, and get() below would never return.
  zefwin::AwaitSocketWaiters(1);
  zefwin::AdvanceVirtualClock(NETLINK_TRANSFER_TIMEOUT_MS);
  EXPECT_EQ(identify.get(), SDK_ERR_QUEUE_TIMEOUT);
}

TEST_F(SimulatedScannerTest, TheReadyMessageDecidesTheConnect) {
  struct Case {
    const char* fault;
    long code;
    DWORD waited;
  };
  // The waited time is the same in all three cases because Connect tries again just once: one bad
  // ready message is got over, while two use up both attempts and the code of the failure is
  // raised.
  for (const Case c :
       {Case{"ready=01,1", 0, KRV_RECONNECT_WAIT_MS}, Case{"ready=01,2", SDK_ERR_DEVICE_BUSY, KRV_RECONNECT_WAIT_MS},
        Case{"ready=short,2", SDK_ERR_OUT_OF_ORDER, KRV_RECONNECT_WAIT_MS}}) {
    Start("KR-4400", {c.fault});
    const DWORD start = GetTickCount();
    // The driver's own Connect is called, not the fixture's, so that the code and the time belong
    // to connecting alone and no "FIN " follows.
    EXPECT_EQ(RaisedCode([&] { driver_.Connect(address_.c_str()); }), c.code) << c.fault;
    EXPECT_EQ(GetTickCount() - start, c.waited) << c.fault;
    EXPECT_EQ(driver_.IsNetworkLinkInUse(), c.code == 0) << c.fault;
    driver_.Disconnect();
  }
}

}  // namespace
