// The module chain through ZefMain: the N-messages that give the host this
// module's record, send it the S-message through the host and go one level
// deeper only when the next module accepts; the E-messages that go back;
// the refused fifth level; and ZEF_DRV_NDATA.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <map>
#include <vector>

#include "framework/sdkdrvr.h"
#include "host/nextmodule.h"
#include "include/sdk.h"
#include "support/temp_root.h"
#include "test_device.h"
#include "test_host.h"

namespace {

using zefhost::NextModule;
using zefhost::SentMessage;

constexpr uint16_t kId = 7;
constexpr long kHostWord1 = 0x11;
constexpr long kHostWord2 = 0x22;

class ModuleChainTest;
// The test whose host route runs: the route's context is the instance
// block, which names no test.
ModuleChainTest* running = nullptr;

// A host of its own: its routing function records what the module sends
// itself and answers as the test scripts it, without passing it on.
class ModuleChainTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    running = this;
    Open();
  }
  void TearDown() override {
    Close();
    running = nullptr;
  }
  void Open() {
    host_ = SDKChainRecord{&ModuleChainTest::HostRoute, kHostWord1, nullptr, kHostWord2};
    ASSERT_EQ(ZefMain(nullptr, ZEF_DRV_NDRIVER, 0, &host_), 0);
    block_ = static_cast<SDKInstanceBlock*>(host_.context);
    ASSERT_EQ(Send(ZEF_DRV_SET_ERROR, kId), 0);
  }
  void Close() { EXPECT_EQ(ZefMain(block_, ZEF_DRV_EDRIVER, 0, nullptr), 0); }

  long Send(long code, long p1 = 0, void* p2 = nullptr) { return ZefMain(block_, code, p1, p2); }
  long SetNext(NextModule& next) {
    const SDKChainRecord record = next.Record();
    return Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&record));
  }
  SDKChainRecord CurrentRecord() {
    SDKChainRecord record{};
    EXPECT_EQ(Send(SDK_MSG_GET_NEXT, 0, &record), 0);
    return record;
  }
  long Level() { return block_->driver->GetLevel(); }
  // `from` answers the N-message `code` by naming `to` as the next module
  // of the next level, and then answers `answer`.
  static void Names(NextModule& from, uint16_t code, NextModule& to, long answer = 0) {
    from.AnswerWith(code, [&to, answer](long, long, void* p2) {
      const SDKChainRecord record = to.Record();
      memcpy(p2, &record, sizeof record);
      return answer;
    });
  }
  static long Status(long code) { return static_cast<long>((static_cast<uint32_t>(code) << 16) | kId); }

  static long HostRoute(void* context, long code, long p1, void*) {
    ModuleChainTest& test = *running;
    EXPECT_EQ(context, test.block_);
    test.hostReceived_.push_back(SentMessage{code, p1, {}});
    const auto answer = test.hostAnswers_.find(static_cast<uint16_t>(code & 0xFFFF));
    return answer == test.hostAnswers_.end() ? 0 : answer->second;
  }

  zeftest::DeviceFactoryScope factory_{[] { return std::make_unique<zeftest::Device>(); }};
  SDKChainRecord host_{};
  SDKInstanceBlock* block_ = nullptr;
  std::vector<SentMessage> hostReceived_;
  std::map<uint16_t, long> hostAnswers_;
  std::array<NextModule, 4> next_;
};

bool SameRecord(const SDKChainRecord& a, const SDKChainRecord& b) { return memcmp(&a, &b, sizeof a) == 0; }

std::vector<uint16_t> CodesOf(const std::vector<SentMessage>& messages) {
  std::vector<uint16_t> codes;
  for (const SentMessage& m : messages) codes.push_back(m.Code());
  return codes;
}

TEST_F(ModuleChainTest, EachNMessageGoesOneLevelDeeperThroughTheNextModuleThatAccepts) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  Names(next_[0], ZEF_DRV_NSTACK, next_[1]);
  Names(next_[1], ZEF_DRV_NPAGE, next_[2]);
  Names(next_[2], ZEF_DRV_NZONE, next_[3]);
  const uint16_t levels[] = {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE};
  for (size_t k = 0; k < std::size(levels); ++k) {
    const uint16_t code = levels[k];
    hostReceived_.clear();
    SDKChainRecord mine{};
    EXPECT_EQ(Send(code, 100 + static_cast<long>(k), &mine), 0) << code;
    // The host learns how to reach this instance.
    EXPECT_TRUE(SameRecord(mine, block_->own)) << code;
    EXPECT_EQ(mine.route, &ModuleChainTest::HostRoute);
    EXPECT_EQ(mine.context, block_);
    EXPECT_EQ(mine.hostWord1, kHostWord1);
    EXPECT_EQ(mine.hostWord2, kHostWord2);
    // The S-message went to this instance through the host.
    ASSERT_EQ(hostReceived_.size(), 1u) << code;
    EXPECT_EQ(hostReceived_[0].code, code + 0x10);
    EXPECT_EQ(hostReceived_[0].p1, 0);
    // The next module got the N-message with an empty record of the next
    // level to fill, and what it filled in is now the current record.
    ASSERT_EQ(next_[k].Received().size(), 1u) << code;
    EXPECT_EQ(next_[k].Received()[0].code, code);
    EXPECT_EQ(next_[k].Received()[0].p1, 100 + static_cast<long>(k));
    EXPECT_EQ(next_[k].Received()[0].data, std::vector<uint8_t>(sizeof(SDKChainRecord), 0));
    EXPECT_EQ(Level(), static_cast<long>(k + 1));
    EXPECT_TRUE(SameRecord(CurrentRecord(), next_[k + 1].Record())) << code;
  }

  // What the module passes on at the zone level reaches the zone's module.
  EXPECT_EQ(Send(0x0777, 5), 0);
  EXPECT_EQ(CodesOf(next_[3].Received()), std::vector<uint16_t>{0x0777});
}

TEST_F(ModuleChainTest, ALevelPastTheZoneIsRefusedAndTheLevelStays) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  Names(next_[0], ZEF_DRV_NSTACK, next_[1]);
  Names(next_[1], ZEF_DRV_NPAGE, next_[2]);
  Names(next_[2], ZEF_DRV_NZONE, next_[3]);
  SDKChainRecord mine{};
  for (uint16_t code : {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE}) ASSERT_EQ(Send(code, 0, &mine), 0);
  ASSERT_EQ(Level(), 3);
  hostReceived_.clear();
  for (uint16_t code : {ZEF_DRV_NZONE, ZEF_DRV_NSTACK}) {
    SDKChainRecord untouched{nullptr, 1, nullptr, 2};
    EXPECT_EQ(Send(code, 0, &untouched), Status(SDK_ERR_NOT_SUPPORTED)) << code;
    EXPECT_TRUE(SameRecord(untouched, SDKChainRecord{nullptr, 1, nullptr, 2}));
    EXPECT_EQ(Level(), 3);
  }
  EXPECT_TRUE(hostReceived_.empty());
  EXPECT_TRUE(next_[3].Received().empty());

  // Without a next module at the zone level nothing goes deeper: the
  // message is the S-message alone.
  ASSERT_EQ(Send(ZEF_DRV_SETNEXT, 0), 0);
  EXPECT_EQ(Send(ZEF_DRV_NZONE, 0, &mine), 0);
  EXPECT_EQ(CodesOf(hostReceived_), std::vector<uint16_t>{ZEF_DRV_SZONE});
  EXPECT_EQ(Level(), 3);
}

TEST_F(ModuleChainTest, ANegativeAnswerEndsTheNMessageAndTheLevelStays) {
  struct Case {
    const char* what;
    long hostAnswer;      // to the S-message
    bool hasNext;         // a next module at the driver level
    bool nextHasRoute;
    long nextAnswer;
    long status;
    long level;
    size_t nextReceived;  // messages the next module got
  } cases[] = {
      {"the S-message fails", -5, true, true, 0, -5, 0, 0},
      {"the next module refuses", 0, true, true, -1, -1, 0, 1},
      {"a next module without a route", 0, true, false, -1, 0, 1, 0},
      {"no next module: the S-message's answer", 3, false, true, 0, 3, 0, 0},
      {"a positive answer of the next module", 0, true, true, 6, 6, 1, 1},
  };
  for (const Case& c : cases) {
    Close();
    Open();
    NextModule next;
    hostAnswers_ = {{ZEF_DRV_SSTACK, c.hostAnswer}};
    next.AnswerWith(ZEF_DRV_NSTACK, c.nextAnswer);
    if (c.hasNext) {
      SDKChainRecord record = next.Record();
      if (!c.nextHasRoute) record.route = nullptr;
      ASSERT_EQ(Send(ZEF_DRV_SETNEXT, reinterpret_cast<long>(&record)), 0);
    }
    SDKChainRecord mine{};
    EXPECT_EQ(Send(ZEF_DRV_NSTACK, 0, &mine), c.status) << c.what;
    EXPECT_EQ(Level(), c.level) << c.what;
    EXPECT_EQ(next.Received().size(), c.nextReceived) << c.what;
    EXPECT_TRUE(SameRecord(mine, block_->own)) << c.what;
  }
}

TEST_F(ModuleChainTest, AnNMessageWithoutARecordForTheHostIsRefused) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  EXPECT_EQ(Send(ZEF_DRV_NSTACK, 0, nullptr), Status(SDK_ERR_NOT_SUPPORTED));
  EXPECT_TRUE(hostReceived_.empty());
  EXPECT_TRUE(next_[0].Received().empty());
  EXPECT_EQ(Level(), 0);
}

TEST_F(ModuleChainTest, EachEMessageGoesOneLevelBackAndForgetsTheModuleItLeaves) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  Names(next_[0], ZEF_DRV_NSTACK, next_[1]);
  Names(next_[1], ZEF_DRV_NPAGE, next_[2]);
  SDKChainRecord mine{};
  ASSERT_EQ(Send(ZEF_DRV_NSTACK, 0, &mine), 0);
  ASSERT_EQ(Send(ZEF_DRV_NPAGE, 0, &mine), 0);
  ASSERT_EQ(Level(), 2);

  // The next module's answer does not change the end of a level.
  next_[2].AnswerWith(ZEF_DRV_EPAGE, -9);
  EXPECT_EQ(Send(ZEF_DRV_EPAGE, 3, &mine), 0);
  EXPECT_EQ(Level(), 1);
  ASSERT_EQ(CodesOf(next_[2].Received()), std::vector<uint16_t>{ZEF_DRV_EPAGE});
  EXPECT_EQ(next_[2].Received()[0].p1, 3);
  EXPECT_EQ(Send(ZEF_DRV_ESTACK), 0);
  EXPECT_EQ(Level(), 0);
  EXPECT_EQ(CodesOf(next_[1].Received()), (std::vector<uint16_t>{ZEF_DRV_NPAGE, ZEF_DRV_ESTACK}));

  // Back at the stack level, a next module that names nobody leaves the
  // stack's record without the module the stack end forgot.
  next_[0].AnswerWith(ZEF_DRV_NSTACK, 0);
  ASSERT_EQ(Send(ZEF_DRV_NSTACK, 0, &mine), 0);
  ASSERT_EQ(Level(), 1);
  EXPECT_EQ(CurrentRecord().context, nullptr);
  next_[1].Clear();
  EXPECT_EQ(Send(0x0777), 0);
  EXPECT_TRUE(next_[1].Received().empty());
}

TEST_F(ModuleChainTest, AnEMessageAtTheDriverLevelKeepsTheDriversNextModule) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  for (uint16_t code : {ZEF_DRV_EPAGE, ZEF_DRV_EZONE, ZEF_DRV_ESTACK}) {
    EXPECT_EQ(Send(code), 0) << code;
    EXPECT_EQ(Level(), 0);
  }
  EXPECT_EQ(CodesOf(next_[0].Received()), (std::vector<uint16_t>{ZEF_DRV_EPAGE, ZEF_DRV_EZONE, ZEF_DRV_ESTACK}));
  EXPECT_TRUE(SameRecord(CurrentRecord(), next_[0].Record()));
}

TEST_F(ModuleChainTest, NewDataGoesToTheNextModuleAndThenStartsTheDataThroughTheModule) {
  ASSERT_EQ(SetNext(next_[0]), 0);
  next_[0].AnswerWith(ZEF_DRV_SDATA, 4);
  EXPECT_EQ(Send(ZEF_DRV_NDATA, 8, nullptr), 4);
  ASSERT_EQ(CodesOf(next_[0].Received()), (std::vector<uint16_t>{ZEF_DRV_NDATA, ZEF_DRV_SDATA}));
  EXPECT_EQ(next_[0].Received()[1].p1, 8);

  next_[0].Clear();
  next_[0].AnswerWith(ZEF_DRV_NDATA, -3);
  EXPECT_EQ(Send(ZEF_DRV_NDATA), -3);
  EXPECT_EQ(CodesOf(next_[0].Received()), std::vector<uint16_t>{ZEF_DRV_NDATA});
}

}  // namespace
