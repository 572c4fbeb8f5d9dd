// Opening kit elements by name, what their records hold, the messages every
// element answers alike, and closing them.
#include <gtest/gtest.h>

#include <string>

#include "kit/image_support.h"
#include "win32/memory.h"

namespace {

using kittest::Module;
using kittest::Recorder;

// Every field is non-zero, so a test can tell a field that the call set or cleared from one it
// left alone.
const LkModuleRecord kGarbage{reinterpret_cast<LkEntryFunc>(1), 2, reinterpret_cast<void*>(3), 4};

TEST(ModuleOpening, EveryElementOpensByItsNameInAnyCase) {
  const char* names[] = {"FROMZEFM", "fromzefm", "ZEFFPACK", "ZEFMOVRA", "ZefMovra", "ZEFROT", "ZEFROT,1", "zefrot,6"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    for (bool second : {false, true}) {
      LkModuleRecord record = kGarbage;
      // The two openers differ in their first argument, a number for one and a pointer for the
      // other, but must fill the record alike.
      const long opened = second ? kittest::OpenSecondModule()(0, name, &record, 0)
                                 : kittest::OpenModule()(nullptr, name, &record, 0);
      ASSERT_EQ(opened, 0);
      EXPECT_NE(record.entry, nullptr);
      EXPECT_NE(record.context, nullptr);
      EXPECT_EQ(record.word1, 0);
      EXPECT_EQ(record.word2, 0);
      EXPECT_EQ(kittest::CloseModule()(&record), 0);
      EXPECT_EQ(record.entry, nullptr);
      EXPECT_EQ(record.context, nullptr);
    }
  }
}

TEST(ModuleOpening, ANameThatNamesNoElementIsRefusedAndLeavesTheRecordEmpty) {
  const std::string tooLong(65, 'Z');
  // The names fail in different ways: an unknown element, a trailing space, a number that is
  // missing, not numeric, 0 or above 65535, a second number, a number on an element that takes
  // none, two names joined, and 65 characters.
  const char* names[] = {"ZEFIP",    "",         "FROMZEFM ", "ZEFROT,",  "ZEFROT,x",       "ZEFROT,0",
                         "ZEFROT,65536", "ZEFROT,1,2", "FROMZEFM,1", "ZEFMOVRA,5", "ZEFROT,1|ZEFIP", tooLong.c_str()};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    LkModuleRecord record = kGarbage;
    EXPECT_EQ(kittest::OpenModule()(nullptr, name, &record, 0), -4501);
    // A refusal still clears the record, so a caller that ignores the answer finds null rather
    // than its old pointers.
    EXPECT_EQ(record.entry, nullptr);
    EXPECT_EQ(record.context, nullptr);
  }
  LkModuleRecord record = kGarbage;
  EXPECT_EQ(kittest::OpenModule()(nullptr, nullptr, &record, 0), -4501);
  // The name is good here; it is the last argument, 2 instead of 0, that is refused.
  EXPECT_EQ(kittest::OpenModule()(nullptr, "FROMZEFM", &record, 2), -4501);
  EXPECT_EQ(record.entry, nullptr);
  EXPECT_EQ(kittest::OpenModule()(nullptr, "FROMZEFM", nullptr, 0), -4501);
}

TEST(ModuleOpening, AFailedAllocationIsOutOfMemory) {
  LkModuleRecord record = kGarbage;
  zefwin::FailAllocationsAfter(0);
  const long opened = kittest::OpenModule()(nullptr, "ZEFMOVRA", &record, 0);
  // No fixture clears the switch in this suite, so it goes off straight after the one call that
  // needs it.
  zefwin::StopFailingAllocations();
  EXPECT_EQ(opened, -4500);
  EXPECT_EQ(record.entry, nullptr);
}

TEST(ModuleOpening, AClosedModuleIsGoneForItsOldRecord) {
  Module sink("ZEFMOVRA");
  const LkModuleRecord old = sink.Record();
  ASSERT_EQ(kittest::CloseModule()(&sink.Record()), 0);
  // Closing clears the record it is given, so this closes a copy and leaves the entry and context
  // in old for the direct call below.
  LkModuleRecord copy = old;
  EXPECT_EQ(kittest::CloseModule()(&copy), -4501);
  // The entry function can still be called after the close, so it has to notice by itself that the
  // context is gone.
  EXPECT_EQ(old.entry(old.context, ZEF_TAG_SET_LONG, 256, nullptr), -4501);
  EXPECT_EQ(kittest::ConnectModule()(&copy, 0, nullptr), -4501);
  EXPECT_EQ(kittest::CloseModule()(nullptr), -4501);
}

TEST(ModuleOpening, AnElementNamesItselfForEachNewLevel) {
  Module turn("ZEFROT");
  for (uint16_t code : {ZEF_DRV_NSTACK, ZEF_DRV_NPAGE, ZEF_DRV_NZONE}) {
    LkModuleRecord level{};
    // The element fills in its own entry and context, so a caller that asks for a new level goes
    // on talking to the same element.
    EXPECT_EQ(turn.Send(code, 0, &level), 0);
    EXPECT_EQ(level.entry, turn.Record().entry);
    EXPECT_EQ(level.context, turn.Record().context);
  }
}

TEST(ModuleOpening, MessagesAnElementDoesNotKeepGoOnToTheNextModule) {
  Module sink("ZEFMOVRA");
  Recorder recorder;
  recorder.Next().AnswerWith(ZEF_DRV_SWAP_WINDOWS, 9);
  const SDKChainRecord next = recorder.Record();
  sink.SetNext(next);
  // The 9 is the recorder's answer, handed back unchanged through the sink.
  EXPECT_EQ(sink.Send(ZEF_DRV_SWAP_WINDOWS, 1, nullptr), 9);
  // The source's set-up message and texts are answered here.
  EXPECT_EQ(sink.Send(0x7654, 0x3210, kittest::AsPointer(0x8000)), 0);
  EXPECT_EQ(sink.Send(ZEF_TAG_SET_ASCII, 0x680, const_cast<char*>("C:\\pack.tif")), 0);
  EXPECT_EQ(recorder.Codes(), (std::vector<uint16_t>{ZEF_DRV_SWAP_WINDOWS}));
  // Without a next module nothing goes on.
  sink.Send(ZEF_DRV_SETNEXT, 0);
  EXPECT_EQ(sink.Send(ZEF_DRV_SWAP_WINDOWS, 1, nullptr), 0);
  EXPECT_EQ(recorder.Codes().size(), 1u);
}

TEST(ModuleOpening, TheTurningElementTakesNoTarget) {
  Module turn("ZEFROT,1");
  kittest::Image image;
  EXPECT_EQ(turn.Connect(image.Handle()), -4501);
}

TEST(ModuleOpening, TheErrorTextsNameEveryElement) {
  const std::pair<long, const char*> names[] = {{3, "FROMZEFM"}, {4, "ZEFFPACK"}, {5, "ZEFMOVRA"}, {6, "ZEFROT"}};
  for (const auto& [id, name] : names) {
    char text[64] = {};
    // The request is 0xFF800000 with the id in its low bits, so id 3 is sent as 0xFF800003 and
    // answers "FROMZEFM".
    kittest::MessageText()(0, nullptr, static_cast<long>(0xFF800000u | static_cast<uint32_t>(id)), text, sizeof text);
    EXPECT_STREQ(text, name);
  }
}

}  // namespace
