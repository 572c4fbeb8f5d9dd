// Pipeline messages: types and their texts, copies, data messages and their
// shared buffers.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <new>
#include <sstream>
#include <string>
#include <typeinfo>
#include <vector>

#include "include/sdk.h"
#include "include/sdkmsg.h"
#include "pipeline_test_support.h"
#include "win32/clock.h"

namespace {

using zeftest::MsgPtr;
using zeftest::RaisedCode;

// Every field a message carries, as text, so that two messages compare.
std::string Fields(const SDKMsgC& msg) {
  // Each cast that fits adds its part, so a tag message prints its tag from the base class and its
  // value from its own. An error's tick is left out, as a copy may rightly differ there, and data
  // bytes are left out too; other tests compare both.
  std::ostringstream out;
  out << "type " << msg.GetType();
  if (auto* start = dynamic_cast<const SDKMsgWindowStartC*>(&msg)) out << " window " << start->window;
  if (auto* tag = dynamic_cast<const SDKMsgTagC*>(&msg)) out << " tag " << tag->tag;
  if (auto* value = dynamic_cast<const SDKMsgTagLongC*>(&msg)) out << " value " << value->value;
  if (auto* rat = dynamic_cast<const SDKMsgTagRatC*>(&msg)) out << " rat " << rat->numerator << "/" << rat->denominator;
  if (auto* text = dynamic_cast<const SDKMsgTagAsciiC*>(&msg)) out << " text '" << text->GetText() << "'";
  if (auto* error = dynamic_cast<const SDKMsgErrorC*>(&msg)) out << " code " << error->code << " flag " << error->flag;
  if (auto* data = SDKAsData(&msg)) {
    // Tells only whether a shared buffer is attached, not its address.
    out << " capacity " << data->GetCapacity() << " count " << data->GetByteCount() << " plane "
        << data->GetPlaneCode() << " offset " << data->GetOffset() << " shared " << (data->GetShared() != nullptr);
  }
  return out.str();
}

// One message class: its enumerator's name, its number and a maker. The maker returns a bare new
// object, which the caller must own.
struct Kind {
  const char* enumerator;
  long type;
  std::function<SDKMsgC*()> make;
};

// The numbers are written out and not taken from the enumerators, so renumbering a type fails the
// test. Negative and very large field values would show a lost sign or a narrowed type in a copy.
std::vector<Kind> Kinds() {
  return {
      {"SDK_MSG_WINDOW_START", 0, [] { return new SDKMsgWindowStartC(0xFFFFFFFEu); }},
      {"SDK_MSG_WINDOW_DONE", 1, [] { return new SDKMsgWindowDoneC; }},
      {"SDK_MSG_TAG_LONG", 2, [] { return new SDKMsgTagLongC(0xFFFF, -7); }},
      {"SDK_MSG_DATA", 3,
       [] {
         // The count and plane differ from those of a new message, 4096 and 0, so a clone that
         // merely built a fresh message would not compare equal.
         auto* data = new SDKMsgDataC<4096>;
         data->SetByteCount(17);
         data->SetPlaneCode(-3);
         return data;
       }},
      {"SDK_MSG_ERROR", 4, [] { return new SDKMsgErrorC(-4464, true); }},
      {"SDK_MSG_SCAN_DONE", 5, [] { return new SDKMsgScanDoneC; }},
      {"SDK_MSG_TAG_ASCII", 6, [] { return new SDKMsgTagAsciiC(305, "KR-4400 duplex"); }},
      {"SDK_MSG_TAG_RAT", 7, [] { return new SDKMsgTagRatC(282, 600, -7); }},
      {"SDK_MSG_BARDATAREADY", 8, [] { return new SDKMsgBardataReadyC; }},
      {"SDK_MSG_NEXTPAGE", 9, [] { return new SDKMsgNextPageC; }},
      {"SDK_MSG_ENDORSER_DATA_START", 10, [] { return new SDKMsgEndorserDataStartC; }},
      {"SDK_MSG_ENDORSER_DATA_READY", 11, [] { return new SDKMsgEndorserDataReadyC; }},
  };
}

TEST(MessageTypes, EachClassAnswersItsTypeAndTheTypeNamesItsEnumerator) {
  for (const Kind& kind : Kinds()) {
    MsgPtr msg(kind.make());
    EXPECT_EQ(msg->GetType(), kind.type) << kind.enumerator;
    const std::string text = SDKMsgTypeText(kind.type);
    // The comma is part of the head, so a longer name that begins the same way does not match.
    const std::string head = std::string(kind.enumerator) + ",";
    const std::string tail = "// " + std::to_string(kind.type);
    // Asserted, not expected: a shorter text would make the unsigned subtractions below wrap
    // around. It also demands at least one character between the comma and the slashes.
    ASSERT_GT(text.size(), head.size() + tail.size()) << text;
    EXPECT_EQ(text.substr(0, head.size()), head) << text;
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail) << text;
    const std::string gap = text.substr(head.size(), text.size() - head.size() - tail.size());
    EXPECT_EQ(gap.find_first_not_of(' '), std::string::npos) << text;
  }
  EXPECT_STREQ(SDKMsgTypeText(SDK_MSG_DATA), "SDK_MSG_DATA,         // 3");
  // One below the first type, one past the last, and a far larger number all have no text.
  for (long outside : {-1L, SDK_MSG_TYPE_COUNT, 0x7FFFFFFFL}) EXPECT_EQ(SDKMsgTypeText(outside), nullptr) << outside;
}

TEST(MessageClone, ACopyIsANewMessageOfTheSameClassWithTheSameFields) {
  for (const Kind& kind : Kinds()) {
    MsgPtr original(kind.make());
    MsgPtr copy(original->Clone());
    ASSERT_NE(copy, nullptr) << kind.enumerator;
    EXPECT_NE(copy.get(), original.get()) << kind.enumerator;
    // typeid of the dereferenced pointers gives the dynamic class, so a clone that returned only a
    // base class would be caught.
    EXPECT_EQ(typeid(*copy), typeid(*original)) << kind.enumerator;
    EXPECT_EQ(Fields(*copy), Fields(*original));
  }
}

TEST(MessageClone, ATextCopyOwnsItsOwnText) {
  std::string text = "Front";
  auto original = std::make_unique<SDKMsgTagAsciiC>(305, text.c_str());
  // Changing the source after construction shows whether the message kept the pointer or the
  // characters.
  text[0] = 'X';
  EXPECT_STREQ(original->GetText(), "Front") << "the message keeps a copy";
  MsgPtr copy(original->Clone());
  auto* copied = static_cast<SDKMsgTagAsciiC*>(copy.get());
  EXPECT_NE(copied->GetText(), original->GetText());
  // The original goes first, so a copy that merely pointed at its text would now read freed
  // memory.
  original.reset();
  EXPECT_STREQ(copied->GetText(), "Front") << "the copy outlives the original";

  // A null text is accepted and reads back as an empty string.
  SDKMsgTagAsciiC none(305, nullptr);
  EXPECT_STREQ(none.GetText(), "");
}

// A paper-out error carries the tick of its own construction whatever its flag, and cloning counts
// as a new construction: made at 5000 and copied 7 later, the copy holds 5007. Other codes keep
// tick 0 in both.
TEST(MessageClone, APaperOutCopyTakesTheTickCountOfItsMaking) {
  struct Case {
    long code;
    bool flag;
    uint32_t tick;      // when made at 5000
    uint32_t copyTick;  // when copied at 5007
  } cases[] = {
      {SDK_ERR_PAPER_OUT, true, 5000, 5007},
      {SDK_ERR_PAPER_OUT, false, 5000, 5007},
      {-4464, true, 0, 0},
      {-4526, false, 0, 0},
  };
  for (const Case& c : cases) {
    // Made anew for every case, so each starts at 5000 again despite the advance below.
    zefwin::ScopedVirtualClock clock(5000);
    SDKMsgErrorC original(c.code, c.flag);
    EXPECT_EQ(original.tick, c.tick) << c.code;
    zefwin::AdvanceVirtualClock(7);
    MsgPtr copy(original.Clone());
    auto* error = static_cast<SDKMsgErrorC*>(copy.get());
    EXPECT_EQ(error->code, c.code);
    EXPECT_EQ(error->flag, c.flag) << c.code;
    EXPECT_EQ(error->tick, c.copyTick) << c.code;
  }
  SDKMsgErrorC plain(-4464);
  // The flag is false when the constructor gets only a code.
  EXPECT_FALSE(plain.flag);
}

TEST(MessageClone, AFailedAllocationYieldsNull) {
  struct OutOfMemoryInside {
    // Stands for a class whose construction runs out of memory; SDKNew has to turn the exception
    // into null.
    OutOfMemoryInside() { throw std::bad_alloc(); }
  };
  EXPECT_EQ(SDKNew<OutOfMemoryInside>(), nullptr);
  // In 32-bit arithmetic this size plus the header would wrap to a small number, and a block of
  // that size would be far too short for the bytes promised.
  EXPECT_EQ(SDKRefBufferC::Create(UINT32_MAX), nullptr) << "no size wraps the header's";
}

// Fills every inline byte of a fresh message with a pattern.
std::unique_ptr<SDKMsgDataC<65536>> PatternedData() {
  auto msg = std::make_unique<SDKMsgDataC<65536>>();
  uint8_t* bytes = msg->GetData();
  // The bound is inclusive on purpose: the inline block has one byte more than its capacity, 65537
  // in all. The pattern runs 3, 10, 17 and so on, and repeats only after 256 bytes, so shifted
  // bytes would show.
  for (uint32_t i = 0; i <= 65536; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 3);
  return msg;
}

TEST(DataMessage, ANewMessageCarriesItsWholeCapacityInItsOwnBlock) {
  auto msg = std::make_unique<SDKMsgDataC<8192>>();
  EXPECT_EQ(msg->GetByteCount(), 8192u);
  EXPECT_EQ(msg->GetPlaneCode(), 0);
  EXPECT_EQ(msg->GetShared(), nullptr);
  const auto* block = reinterpret_cast<const uint8_t*>(msg.get());
  EXPECT_GE(msg->GetData(), block);
  // The added 1 is the extra byte behind the capacity, which must lie inside the object as well.
  EXPECT_LE(msg->GetData() + 8192 + 1, block + sizeof(*msg)) << "the bytes are part of the message";
}

// The count is cut to 100, yet all 65537 bytes are compared, so a clone that copied only the
// counted bytes would fail.
TEST(DataMessage, ACopyTakesAllInlineBytesWhateverTheByteCount) {
  auto original = PatternedData();
  original->SetByteCount(100);
  MsgPtr copy(original->Clone());
  auto* data = SDKAsData(copy.get());
  ASSERT_NE(data, nullptr);
  EXPECT_EQ(data->GetByteCount(), 100u);
  EXPECT_NE(data->GetData(), original->GetData());
  EXPECT_EQ(std::memcmp(data->GetData(), original->GetData(), 65537), 0);
}

// The room is the capacity for inline bytes, and the buffer's size less the offset for shared
// ones: at offset 40 of 100 bytes, 60 fits and 61 is refused. At offset 100 only a count of 0 is
// left. A refused count leaves the old one in place.
TEST(DataMessage, TheByteCountStaysWithinTheRoomOfTheData) {
  struct Case {
    uint32_t sharedOffset;  // UINT32_MAX: inline bytes
    uint32_t count;
    long want;
  } cases[] = {
      {UINT32_MAX, 0, 0},
      {UINT32_MAX, 4096, 0},
      {UINT32_MAX, 4097, SDK_ERR_NOT_SUPPORTED},
      {UINT32_MAX, UINT32_MAX, SDK_ERR_NOT_SUPPORTED},
      {0, 100, 0},
      {40, 60, 0},
      {40, 61, SDK_ERR_NOT_SUPPORTED},
      {100, 0, 0},
  };
  for (const Case& c : cases) {
    SDKMsgDataC<4096> msg;
    SDKRefBufferC* buffer = SDKRefBufferC::Create(100);
    if (c.sharedOffset != UINT32_MAX) msg.AttachShared(*buffer, c.sharedOffset, 0);
    const uint32_t before = msg.GetByteCount();
    EXPECT_EQ(RaisedCode([&] { msg.SetByteCount(c.count); }), c.want) << c.sharedOffset << " " << c.count;
    EXPECT_EQ(msg.GetByteCount(), c.want ? before : c.count);
    // Gives back the test's own reference. An attached message still holds one, which its
    // destructor returns at the end of the round.
    buffer->Release();
  }
}

// A stretch may end exactly at the buffer's end, as 990 + 10 does, and an empty one may start
// there. The last case guards the check itself: 10 + UINT32_MAX wraps to 9 in 32 bits, so a plain
// sum would let it through.
TEST(SharedBuffer, AttachingChecksTheStretchAgainstTheBuffer) {
  struct Case {
    uint32_t offset, count;
    long want;
  } cases[] = {
      {0, 1000, 0}, {1000, 0, 0}, {990, 10, 0},
      {990, 11, SDK_ERR_NOT_SUPPORTED}, {1001, 0, SDK_ERR_NOT_SUPPORTED}, {10, UINT32_MAX, SDK_ERR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    SDKRefBufferC* buffer = SDKRefBufferC::Create(1000);
    ASSERT_NE(buffer, nullptr);
    {
      // Lives in an inner block so that its destructor has run before the count is read again
      // below.
      SDKMsgDataC<4096> msg;
      EXPECT_EQ(RaisedCode([&] { msg.AttachShared(*buffer, c.offset, c.count); }), c.want) << c.offset << " " << c.count;
      // A refused attach must not take a reference, or the buffer would never be freed.
      EXPECT_EQ(buffer->GetRefCount(), c.want ? 1 : 2);
      if (!c.want) {
        EXPECT_EQ(msg.GetData(), buffer->Data() + c.offset);
        EXPECT_EQ(msg.GetByteCount(), c.count);
      }
    }
    EXPECT_EQ(buffer->GetRefCount(), 1) << "the message gave its reference back";
    buffer->Release();
  }
}

TEST(SharedBuffer, CopiesShareTheBytesAndCountTheirReferences) {
  SDKRefBufferC* buffer = SDKRefBufferC::Create(300);
  ASSERT_NE(buffer, nullptr);
  std::memset(buffer->Data(), 0x5A, 300);
  auto original = std::make_unique<SDKMsgDataC<4096>>();
  original->AttachShared(*buffer, 20, 200);
  EXPECT_EQ(buffer->GetRefCount(), 2);
  MsgPtr copy(original->Clone());
  EXPECT_EQ(buffer->GetRefCount(), 3);
  auto* data = SDKAsData(copy.get());
  EXPECT_EQ(data->GetData(), buffer->Data() + 20) << "the copy reads the same bytes";
  EXPECT_EQ(data->GetByteCount(), 200u);
  EXPECT_EQ(data->GetOffset(), 20u);
  // With the original gone, the copy's own reference has to keep the bytes alive.
  original.reset();
  EXPECT_EQ(buffer->GetRefCount(), 2);
  EXPECT_EQ(data->GetData()[199], 0x5A);
  copy.reset();
  EXPECT_EQ(buffer->GetRefCount(), 1);
  buffer->Release();
}

TEST(SharedBuffer, TheBytesFollowTheBufferOrAreTheBlockItTookOver) {
  SDKRefBufferC* own = SDKRefBufferC::Create(16);
  ASSERT_NE(own, nullptr);
  // A created buffer is one block, with the bytes right behind the header.
  EXPECT_EQ(own->Data(), reinterpret_cast<uint8_t*>(own) + sizeof(SDKRefBufferC));
  EXPECT_EQ(own->GetSize(), 16u);
  own->Release();

  auto block = std::make_unique<uint8_t[]>(64);
  // Taken before the move, after which block is null and could not be compared.
  uint8_t* bytes = block.get();
  SDKRefBufferC* adopted = SDKRefBufferC::Adopt(std::move(block), 64);
  ASSERT_NE(adopted, nullptr);
  EXPECT_EQ(adopted->Data(), bytes);
  EXPECT_EQ(adopted->GetSize(), 64u);
  adopted->Release();
}

// Each of four threads makes and drops 4000 copies of one message, so a count that is not changed
// atomically would likely end wrong or free the buffer early.
TEST(SharedBuffer, CopiesMadeAndReleasedOnSeveralThreadsLeaveTheCountRight) {
  SDKRefBufferC* buffer = SDKRefBufferC::Create(64);
  auto original = std::make_unique<SDKMsgDataC<4096>>();
  original->AttachShared(*buffer, 0, 64);
  buffer->Release();  // the message holds the only reference now
  constexpr int kThreads = 4;
  constexpr int kRounds = 200;
  constexpr int kCopiesEach = 20;
  auto body = [&]() -> DWORD {
    std::vector<MsgPtr> copies;
    for (int round = 0; round < kRounds; ++round) {
      // Keeping 20 copies alive together mixes the threads' increments and decrements, where a
      // single copy at a time would hardly raise the count.
      for (int i = 0; i < kCopiesEach; ++i) copies.emplace_back(original->Clone());
      copies.clear();
    }
    return 0;
  };
  std::vector<HANDLE> threads;
  for (int i = 0; i < kThreads; ++i) threads.push_back(zeftest::RunThread(body));
  // The count is settled only once all threads have ended. The buffer can still be read then,
  // because the original message holds the last reference.
  zeftest::JoinThreads(threads);
  EXPECT_EQ(buffer->GetRefCount(), 1);
}

}  // namespace
