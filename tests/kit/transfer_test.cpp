// Transfers: the runtime plays the host of a chain, and what the chain
// passes on reaches the next module as host messages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "kit/image_support.h"

namespace {

using kittest::Bytes;
using kittest::Image;
using kittest::Module;
using kittest::Recorder;

// The piece size of the tests: 20000 bytes travel as 8192, 8192 and 3616.
constexpr long kBuffer = 8192;

// A first module of a chain that sends one window of its own as the driver
// does: its attributes at ZEF_DRV_FORWARD, its bytes in answer to
// ZEF_DRV_DATA, each passed on to its next module; answers as scripted.
class WindowSender {
 public:
  explicit WindowSender(Bytes page) : page_(std::move(page)) {}

  // The record carries this object's address as its context, so the sender must stay in place and
  // outlive every copy of the record.
  LkModuleRecord Record() { return LkModuleRecord{&WindowSender::Entry, 0, this, 0}; }
  void SetNext(const LkModuleRecord& next) { next_ = next; }
  // The message with this code answers this instead.
  void Fail(uint16_t code, long answer) { failures_.push_back({code, answer}); }
  const std::vector<uint16_t>& Codes() const { return codes_; }

 private:
  // Messages arrive through a plain function pointer, so the context leads back to the object.
  // Only the low 16 bits of code name the message.
  static long Entry(void* context, long code, long p1, void* p2) {
    return static_cast<WindowSender*>(context)->Receive(static_cast<uint16_t>(code & 0xFFFF), p1, p2);
  }

  // Without a next module the answer is 0, so a sender alone acts as a chain that accepts
  // everything.
  long Next(long code, long p1, void* p2) { return next_.entry ? next_.entry(next_.context, code, p1, p2) : 0; }

  long Receive(uint16_t code, long p1, void* p2) {
    // Noted before the scripted failures are looked at, so a message that fails still appears in
    // Codes.
    codes_.push_back(code);
    for (const auto& [failing, answer] : failures_) {
      // Returns before anything is passed on or p2 is written, so the next module sees nothing of
      // a failed message.
      if (failing == code) return answer;
    }
    switch (code) {
      case ZEF_DRV_NSTACK:
      case ZEF_DRV_NPAGE:
      case ZEF_DRV_NZONE: {
        // The caller gets this sender's record for the level it opened. The next module fills a
        // separate record, because handing it p2 would replace this answer and take the sender out
        // of the chain.
        if (p2) *static_cast<LkModuleRecord*>(p2) = Record();
        LkModuleRecord deeper{};
        return Next(code, p1, &deeper);
      }
      case ZEF_DRV_FORWARD: {
        // The attributes go ahead of the forward message itself, so the next module knows the
        // window before its data starts.
        Next(ZEF_TAG_SET_LONG, kittest::kWidth, kittest::AsPointer(50));
        Next(ZEF_TAG_SET_LONG, kittest::kBits, kittest::AsPointer(8));
        long resolution[2] = {150, 1};
        Next(ZEF_TAG_SET_RATIONAL, kittest::kXResolution, resolution);
        return Next(code, p1, p2);
      }
      case ZEF_DRV_DATA: {
        // On the way in, the low word of p1 is the room in the buffer. A page of 12000 bytes gives
        // 8192, then 3808, then 0.
        const size_t n = std::min(page_.size() - sent_, static_cast<size_t>(p1 & 0xFFFF));
        // The end is told to the caller only. The high half holds the code and the low half the
        // module number.
        if (n == 0) return static_cast<long>(0xEE560001u);  // -4522 from module 1
        std::memcpy(p2, page_.data() + sent_, n);
        sent_ += n;
        // On the way out, p1 is the number of bytes actually in the buffer. An error of the next
        // module replaces the count, so the host learns that the data was not taken.
        const long answer = Next(ZEF_DRV_DATA, static_cast<long>(n), p2);
        return answer < 0 ? answer : static_cast<long>(n);
      }
      default:
        return Next(code, p1, p2);
    }
  }

  Bytes page_;
  // Only ever grows, so a sender delivers its page once; tests make a new one for each transfer.
  size_t sent_ = 0;
  LkModuleRecord next_{};
  std::vector<std::pair<uint16_t, long>> failures_;
  std::vector<uint16_t> codes_;
};

Bytes Page(size_t size) {
  Bytes page(size);
  // 251 does not divide the 8192-byte piece, so the second piece starts at 160 and not at 0. Lost,
  // repeated or swapped pieces therefore change the comparison.
  for (size_t i = 0; i < size; ++i) page[i] = static_cast<uint8_t>(i % 251);
  return page;
}

TEST(Transfer, ASourceSendsItsWindowToTheNextModule) {
  const Bytes page = Page(20000);
  Image image;
  image.Set(kittest::kWidth, 100).Set(kittest::kLength, 200).Set(kittest::kBits, 8).Set(kittest::kCompression, 1);
  ASSERT_EQ(image.Write(page), 0);
  Module source("FROMZEFM");
  ASSERT_EQ(source.Connect(image.Handle()), 0);
  Recorder recorder;
  const SDKChainRecord next = recorder.Record();
  source.SetNext(next);
  Bytes buffer(kBuffer);
  ASSERT_EQ(kittest::RunTransfer()(&source.Record(), buffer.data(), kBuffer), 0);

  std::vector<uint16_t> codes = recorder.Codes();
  // Leaves only the messages that open, fill and close the levels. The attributes are checked
  // separately below.
  codes.erase(std::remove_if(codes.begin(), codes.end(),
                             [](uint16_t code) { return code == ZEF_TAG_SET_LONG || code == ZEF_TAG_SET_RATIONAL; }),
              codes.end());
  EXPECT_EQ(codes, (std::vector<uint16_t>{ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_FORWARD, ZEF_DRV_DATA,
                                          ZEF_DRV_DATA, ZEF_DRV_DATA, ZEF_DRV_EZONE, ZEF_DRV_EPAGE, ZEF_DRV_ESTACK}));
  // The window's attributes come after its start and before its data.
  const std::vector<uint16_t> all = recorder.Codes();
  // All three searches run over the same vector, since comparing positions needs iterators of one
  // container.
  const auto firstTag = std::find(all.begin(), all.end(), ZEF_TAG_SET_LONG);
  EXPECT_GT(firstTag, std::find(all.begin(), all.end(), ZEF_DRV_NZONE));
  EXPECT_LT(firstTag, std::find(all.begin(), all.end(), ZEF_DRV_DATA));
  EXPECT_EQ(recorder.Longs().at(kittest::kWidth), 100);
  EXPECT_EQ(recorder.Longs().at(kittest::kLength), 200);
  EXPECT_EQ(recorder.Pieces(), (std::vector<long>{8192, 8192, 3616}));
  EXPECT_EQ(recorder.Data(), page);
}

TEST(Transfer, ADriverLikeModuleFillsAnImageThroughTheSink) {
  const Bytes page = Page(12000);
  WindowSender sender(page);
  Image image;
  // The sink takes the window's attributes and bytes as messages and stores them in the image it
  // is connected to.
  Module sink("ZEFMOVRA");
  ASSERT_EQ(sink.Connect(image.Handle()), 0);
  sender.SetNext(sink.Record());
  LkModuleRecord first = sender.Record();
  Bytes buffer(kBuffer);
  ASSERT_EQ(kittest::RunTransfer()(&first, buffer.data(), kBuffer), 0);

  // A full buffer, the rest, then the end.
  EXPECT_EQ(sender.Codes(), (std::vector<uint16_t>{ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_FORWARD,
                                                   ZEF_DRV_DATA, ZEF_DRV_DATA, ZEF_DRV_DATA, ZEF_DRV_EZONE,
                                                   ZEF_DRV_EPAGE, ZEF_DRV_ESTACK}));
  EXPECT_EQ(image.Get(kittest::kWidth), 50);
  EXPECT_EQ(image.Get(kittest::kBits), 8);
  // Sent as the pair 150 and 1, and read back packed into one value, with 0x96 as the 150.
  EXPECT_EQ(image.Get(kittest::kXResolution), 0x10096);  // 150/1
  Module source("FROMZEFM");
  ASSERT_EQ(source.Connect(image.Handle()), 0);
  EXPECT_EQ(kittest::ReadToEnd(source).bytes, page);
}

TEST(Transfer, AFailureEndsTheLevelsOpenedAndIsTheAnswer) {
  const long kRefused = static_cast<long>(0xEEB10001u);  // -4433 from module 1
  // A level whose start failed is not ended, but the levels opened before it are, from the inside
  // out. A failing page start is therefore followed by the end of the stack alone. In the last
  // case all data has passed, and the failing end is still the answer.
  const struct {
    const char* name;
    uint16_t failing;
    std::vector<uint16_t> sent;
  } cases[] = {
      {"the stack", ZEF_DRV_NSTACK, {ZEF_DRV_NSTACK}},
      {"the page", ZEF_DRV_NPAGE, {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_ESTACK}},
      {"the zone", ZEF_DRV_NZONE, {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_EPAGE, ZEF_DRV_ESTACK}},
      {"the start of the data",
       ZEF_DRV_FORWARD,
       {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_FORWARD, ZEF_DRV_EZONE, ZEF_DRV_EPAGE, ZEF_DRV_ESTACK}},
      {"the data",
       ZEF_DRV_DATA,
       {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_FORWARD, ZEF_DRV_DATA, ZEF_DRV_EZONE, ZEF_DRV_EPAGE,
        ZEF_DRV_ESTACK}},
      {"the end of the stack",
       ZEF_DRV_ESTACK,
       {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE, ZEF_DRV_FORWARD, ZEF_DRV_DATA, ZEF_DRV_DATA, ZEF_DRV_EZONE,
        ZEF_DRV_EPAGE, ZEF_DRV_ESTACK}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WindowSender sender(Page(100));
    // Each case has its own sender, as both the codes and the place in the page accumulate.
    sender.Fail(c.failing, kRefused);
    LkModuleRecord first = sender.Record();
    Bytes buffer(kBuffer);
    // The whole answer comes back, module number included, and the ends sent afterwards, which
    // answer 0, do not replace it.
    EXPECT_EQ(kittest::RunTransfer()(&first, buffer.data(), kBuffer), kRefused);
    EXPECT_EQ(sender.Codes(), c.sent);
  }
}

TEST(Transfer, BadArgumentsAreRefusedBeforeAnythingIsSent) {
  WindowSender sender(Page(10));
  LkModuleRecord first = sender.Record();
  // Copies of a working record with one field cleared, so each refusal has a single cause.
  LkModuleRecord noEntry = first;
  noEntry.entry = nullptr;
  LkModuleRecord noContext = first;
  noContext.context = nullptr;
  // Really 65536 bytes long, so the last case is refused for its count alone: the size must fit
  // the 16 bits of a data message, where 0x10000 would read as 0.
  Bytes buffer(0x10000);
  const struct {
    const char* name;
    LkModuleRecord* record;
    void* buffer;
    long size;
  } cases[] = {
      {"no record", nullptr, buffer.data(), kBuffer},
      {"a record without an entry", &noEntry, buffer.data(), kBuffer},
      {"a record without a context", &noContext, buffer.data(), kBuffer},
      {"no buffer", &first, nullptr, kBuffer},
      {"a buffer of no bytes", &first, buffer.data(), 0},
      {"a buffer larger than a data count", &first, buffer.data(), 0x10000},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kittest::RunTransfer()(c.record, c.buffer, c.size), -4501);
  }
  // Not even the start of the stack was sent.
  EXPECT_TRUE(sender.Codes().empty());
}

// The callback module's function, with what it was sent.
struct Received {
  void* context;
  uint16_t code;
  void* p2;
};
// Callback is a plain function and its context is not the test's own, so the log is global and
// SetUp must empty it before each test.
std::vector<Received> callback_log;
long callback_connect_answer = 0;

long Callback(void* context, long code, long /*p1*/, void* p2) {
  callback_log.push_back({context, static_cast<uint16_t>(code & 0xFFFF), p2});
  // Only the connecting message gets the scripted answer; a non-zero one elsewhere would disturb a
  // transfer.
  return (code & 0xFFFF) == ZEF_DRV_SDRIVER ? callback_connect_answer : 0;
}

class CallbackModuleTest : public ::testing::Test {
 protected:
  void SetUp() override {
    callback_log.clear();
    callback_connect_answer = 0;
  }
};

TEST_F(CallbackModuleTest, ConnectingHandsTheTargetToTheFunction) {
  Module bridge(&Callback);
  ASSERT_EQ(bridge.Opened(), 0);
  // The record holds the function itself, so a message sent through the record calls it directly.
  EXPECT_EQ(bridge.Record().entry, &Callback);
  EXPECT_NE(bridge.Record().context, nullptr);
  int target = 0;
  callback_connect_answer = 0x55;
  // The function's own answer comes back unchanged; 0x55 is neither 0 nor an error code, so it can
  // only come from there.
  EXPECT_EQ(bridge.Connect(&target), 0x55);
  ASSERT_EQ(callback_log.size(), 1u);
  EXPECT_EQ(callback_log[0].code, ZEF_DRV_SDRIVER);
  EXPECT_EQ(callback_log[0].p2, &target);
  EXPECT_EQ(callback_log[0].context, bridge.Record().context);
}

TEST_F(CallbackModuleTest, ItReceivesTheWindowOfASourceItFollows) {
  Image image;
  image.Set(kittest::kWidth, 4).Set(kittest::kBits, 8);
  ASSERT_EQ(image.Write(Bytes{1, 2, 3, 4, 5, 6, 7, 8}), 0);
  Module source("FROMZEFM");
  ASSERT_EQ(source.Connect(image.Handle()), 0);
  Module bridge(&Callback);
  source.SetNext(bridge.Record());
  Bytes buffer(kBuffer);
  ASSERT_EQ(kittest::RunTransfer()(&source.Record(), buffer.data(), kBuffer), 0);
  std::vector<uint16_t> codes;
  for (const Received& r : callback_log) codes.push_back(r.code);
  EXPECT_EQ(std::count(codes.begin(), codes.end(), ZEF_DRV_NZONE), 1);
  // The 8 bytes fit into one buffer, and the end of the data is not passed on, so there is one
  // data message.
  EXPECT_EQ(std::count(codes.begin(), codes.end(), ZEF_DRV_DATA), 1);
  EXPECT_EQ(codes.back(), ZEF_DRV_ESTACK);
}

TEST_F(CallbackModuleTest, OnlyACallbackModuleClosesAsOne) {
  Module bridge(&Callback);
  Module source("FROMZEFM");
  LkModuleRecord kept = source.Record();
  EXPECT_EQ(kittest::CloseCallbackModule()(&source.Record()), -4501);
  // A refused close must leave the record as it was, or the source could no longer be reached or
  // closed.
  EXPECT_EQ(source.Record().entry, kept.entry);
  long value = 0;
  // No image is connected, so an error is expected here, but not the one for a bad argument.
  EXPECT_NE(kittest::CodeOf(source.Send(ZEF_TAG_GET_LONG, kittest::kWidth, &value)), -4501);  // still open
  EXPECT_EQ(kittest::CloseCallbackModule()(&bridge.Record()), 0);
  // A closed record is cleared in both fields, so it cannot be called again by mistake.
  EXPECT_EQ(bridge.Record().entry, nullptr);
  EXPECT_EQ(bridge.Record().context, nullptr);
}

TEST_F(CallbackModuleTest, ItNeedsAFunctionAndNoName) {
  LkModuleRecord record{};
  // Neither a function nor a name, then both at once: exactly one of them must be given.
  EXPECT_EQ(kittest::OpenModule()(nullptr, nullptr, &record, 1), -4501);
  EXPECT_EQ(kittest::OpenModule()(&Callback, "FROMZEFM", &record, 1), -4501);
  EXPECT_EQ(record.entry, nullptr);
}

}  // namespace
