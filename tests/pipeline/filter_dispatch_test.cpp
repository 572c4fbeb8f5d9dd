// How a filter hands a message to its handlers, what the base handlers
// answer, and the image attributes they keep of the current window.
// Dispatch runs here on the test's own thread, as the filter thread would
// run it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "filter_test_support.h"
#include "include/newfilt.h"

namespace {

using namespace zeftest::filtertest;

// Names the handler that each message reaches, then lets the base handle it.
class RecordingFilter : public CFilter {
 public:
  // Holds handler names in call order. It is public so that a test can compare the whole list,
  // which also catches a second or repeated call.
  std::vector<std::string> calls;

  // The base handler runs first, as an argument of Note, and takes over the message. The name is
  // therefore recorded only once the base has answered, and a base handler that throws leaves no
  // entry.
  long OnTagLong(std::unique_ptr<SDKMsgTagLongC> m) override { return Note("OnTagLong", CFilter::OnTagLong(std::move(m))); }
  long OnTagRat(std::unique_ptr<SDKMsgTagRatC> m) override { return Note("OnTagRat", CFilter::OnTagRat(std::move(m))); }
  long OnTagAscii(std::unique_ptr<SDKMsgTagAsciiC> m) override {
    return Note("OnTagAscii", CFilter::OnTagAscii(std::move(m)));
  }
  long OnBardataReady(SDKMsgPtr m) override { return Note("OnBardataReady", CFilter::OnBardataReady(std::move(m))); }
  long OnEndorserDataStart(SDKMsgPtr m) override {
    return Note("OnEndorserDataStart", CFilter::OnEndorserDataStart(std::move(m)));
  }
  long OnEndorserDataReady(SDKMsgPtr m) override {
    return Note("OnEndorserDataReady", CFilter::OnEndorserDataReady(std::move(m)));
  }
  long OnData(std::unique_ptr<SDKMsgDataBaseC> m) override { return Note("OnData", CFilter::OnData(std::move(m))); }
  long OnWindowStart(std::unique_ptr<SDKMsgWindowStartC> m) override {
    return Note("OnWindowStart", CFilter::OnWindowStart(std::move(m)));
  }
  long OnWindowDone(SDKMsgPtr m) override { return Note("OnWindowDone", CFilter::OnWindowDone(std::move(m))); }
  long OnNextPage(SDKMsgPtr m) override { return Note("OnNextPage", CFilter::OnNextPage(std::move(m))); }
  long OnScanDone(SDKMsgPtr m) override { return Note("OnScanDone", CFilter::OnScanDone(std::move(m))); }
  long OnError(std::unique_ptr<SDKMsgErrorC> m) override { return Note("OnError", CFilter::OnError(std::move(m))); }

 private:
  // Gives the base's answer back unchanged, so what Dispatch returns is still the base handler's
  // own result.
  long Note(const char* handler, long answer) {
    calls.push_back(handler);
    return answer;
  }
};

// A message whose type is that of a tag message but whose class is not.
class ImpostorMsg final : public SDKMsgC {
 public:
  // The class derives straight from SDKMsgC, so a cast to SDKMsgTagLongC on the strength of this
  // type alone would be invalid.
  long GetType() const override { return SDK_MSG_TAG_LONG; }
  SDKMsgC* Clone() const override { return new ImpostorMsg; }
};

TEST(FilterDispatch, EachTypeReachesItsHandlerWhoseAnswerDispatchGivesAndTheMessageGoesOnUnchanged) {
  struct Case {
    const char* line;
    const char* handler;  // null: no handler
    // 0 lets the run go on and -2 ends the filter's thread. Error -4464, a side's end, gives 0,
    // while -4401 and -4526 give -2.
    long answer;
  } cases[] = {
      {"start 7", "OnWindowStart", 0},
      {"done", "OnWindowDone", 0},
      {"tag 256=2480", "OnTagLong", 0},
      {"data abc", "OnData", 0},
      {"error -4464", "OnError", 0},
      {"error -4401", "OnError", -2},
      {"error -4526", "OnError", -2},
      {"scan done", "OnScanDone", -2},
      {"ascii 305=text", "OnTagAscii", 0},
      {"rat 282=300/1", "OnTagRat", 0},
      {"bardata", "OnBardataReady", 0},
      {"next page", "OnNextPage", 0},
      {"endorser start", "OnEndorserDataStart", 0},
      {"endorser ready", "OnEndorserDataReady", 0},
      {"type 42", nullptr, 0},
  };
  for (const Case& c : cases) {
    // Declared before the filter, so it is destroyed after the filter that was given its address.
    // Both are new for each case, so no call or message carries over.
    OpenQueue output;
    RecordingFilter filter;
    filter.SetOutputQueue(&output);
    EXPECT_EQ(filter.Dispatch(Make(c.line)), c.answer) << c.line;
    // For "type 42" the expected list is empty; for the other rows it holds exactly one name.
    EXPECT_EQ(filter.calls, c.handler ? std::vector<std::string>{c.handler} : std::vector<std::string>{}) << c.line;
    // The message must come out even when the answer is -2: "scan done" ends the thread but still
    // has to reach the next stage.
    EXPECT_EQ(TakeLines(output), Lines{c.line});
  }
}

TEST(FilterDispatch, AMessageWhoseClassIsNotThatOfItsTypeGoesOnWithoutAHandler) {
  OpenQueue output;
  RecordingFilter filter;
  filter.SetOutputQueue(&output);
  SDKMsgPtr impostor = std::make_unique<ImpostorMsg>();
  // Taken before the move empties the pointer. Comparing addresses shows that the very same object
  // went on, where a clone would have a different address.
  const SDKMsgC* sent = impostor.get();
  EXPECT_EQ(filter.Dispatch(std::move(impostor)), CFILTER_GO_ON);
  EXPECT_TRUE(filter.calls.empty());
  // Takes ownership of the message again, so it is deleted when the test ends.
  SDKMsgPtr out(output.Get(0, nullptr, 16));
  EXPECT_EQ(out.get(), sent);
}

TEST(FilterDispatch, WithoutAnOutputQueueAForwardedMessageIsDeleted) {
  struct CountedMsg final : SDKMsgC {
    explicit CountedMsg(int& deleted) : deleted_(deleted) {}
    ~CountedMsg() override { ++deleted_; }
    long GetType() const override { return SDK_MSG_NEXTPAGE; }
    SDKMsgC* Clone() const override { return nullptr; }
    // Refers to the test's counter, which must outlive the message because the destructor writes
    // to it.
    int& deleted_;
  };
  int deleted = 0;
  CFilter filter;
  filter.Forward(std::make_unique<CountedMsg>(deleted));
  // Exactly one: 0 would mean a leak and 2 a double delete.
  EXPECT_EQ(deleted, 1);
  // Null raises the error even though this filter has no output queue.
  EXPECT_EQ(zeftest::RaisedCode([&] { filter.Forward(nullptr); }), SDK_ERR_OUT_OF_MEMORY)
      << "a message that could not be made";
}

// The sixteen words after a run of messages; "-" is an unset word.
struct AttributeCase {
  const char* name;
  // Serves as both the input and the expected output.
  Lines lines;
  // Needs CFILTER_ATTRIBUTE_COUNT entries, since the check below indexes it without a bounds test.
  std::vector<long> words;  // in the attribute order
};

constexpr long U = CFILTER_UNSET;

// Tags 277, 258, 262, 284 and 259 fill words 0 to 4, tags 256 and 257 fill words 7 and 8, and the
// rational 282 fills words 14 and 15 with its numerator and denominator. The message's class
// counts as well as its tag number: "rat 256=5/1" leaves word 7 unset.
TEST(FilterAttributes, TheWordsFollowTheTagMessagesOfTheWindowAndAWindowStartUnsetsThemAll) {
  const AttributeCase cases[] = {
      {"a new filter", {}, std::vector<long>(CFILTER_ATTRIBUTE_COUNT, U)},
      {"every kept tag",
       {"start 1", "tag 277=3", "tag 258=8", "tag 262=2", "tag 284=1", "tag 259=6", "tag 256=2480", "tag 257=3508",
        "rat 282=300/1"},
       {3, 8, 2, 1, 6, U, U, 2480, 3508, U, U, U, U, U, 300, 1}},
      {"tags that are not kept",
       {"start 1", "tag 286=10", "tag 287=20", "tag 274=3", "rat 4096=1/2", "rat 4097=3/4", "rat 283=200/1",
        "tag 266=1", "ascii 256=x", "rat 256=5/1"},
       std::vector<long>(CFILTER_ATTRIBUTE_COUNT, U)},
      {"the last value wins", {"tag 256=100", "tag 256=200", "rat 282=600/2", "rat 282=150/1"},
       {U, U, U, U, U, U, U, 200, U, U, U, U, U, U, 150, 1}},
      {"a window start unsets",
       {"tag 277=1", "tag 258=1", "tag 256=10", "rat 282=300/1", "start 2"},
       std::vector<long>(CFILTER_ATTRIBUTE_COUNT, U)},
      {"the next window's tags", {"tag 277=3", "tag 256=10", "start 2", "tag 258=4"},
       {U, 4, U, U, U, U, U, U, U, U, U, U, U, U, U, U}},
      {"data and window ends leave them", {"tag 259=1", "data xy", "done", "next page", "error -4464"},
       {U, U, U, U, 1, U, U, U, U, U, U, U, U, U, U, U}},
      {"values stored as 32-bit words", {"tag 257=-1", "rat 282=-2147483647/2147483647"},
       {U, U, U, U, U, U, U, U, -1, U, U, U, U, U, -2147483647, 2147483647}},
  };
  for (const AttributeCase& c : cases) {
    OpenQueue output;
    // A new filter for each case, so the words start unset even where the lines have no window
    // start.
    CFilter filter;
    filter.SetOutputQueue(&output);
    for (const std::string& line : c.lines) filter.Dispatch(Make(line));
    for (int i = 0; i < CFILTER_ATTRIBUTE_COUNT; ++i) {
      // Words that no line touches are checked too, so a value stored in the wrong place fails as
      // well.
      EXPECT_EQ(filter.GetAttribute(static_cast<CFilterAttribute>(i)), c.words[i]) << c.name << ", word " << i;
    }
    EXPECT_EQ(TakeLines(output), c.lines) << c.name << ": everything goes on unchanged";
  }
}

}  // namespace
