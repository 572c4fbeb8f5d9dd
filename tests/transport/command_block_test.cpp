// Command blocks: fields laid out in order, initialised and accessed
// big-endian and under their masks, every access checked, and the dump.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "support/raised_code.h"
#include "include/sdkcmd.h"

namespace {

using zeftest::RaisedCode;
using T = SDKCmdFieldType;
using Bytes = std::vector<uint8_t>;

// Returns a copy, so contents taken before an access can be compared with those after it.
Bytes Contents(const SDKCmdC& block) { return Bytes(block.GetBuffer(), block.GetBuffer() + block.GetLength()); }

// The second byte is a percent sign, which the dump doubles, and the third is 0x7F, which it
// prints as it is.
const uint8_t kArrayStart[] = {0x41, 0x25, 0x7F};

// One field of every kind, then fields past the end marker.
constexpr std::array<SDKCmdFieldC, 11> kEveryKind{{
    {.type = T::Byte, .size = 1, .name = "op", .initialValue = 0x1AB},
    {.type = T::Word, .size = 2, .name = "w", .initialValue = 0x1234},
    {.type = T::Word24, .size = 3, .name = "t", .initialValue = 0x0A0B0C},
    {.type = T::Dword, .size = 4, .name = "d", .initialValue = 0x01020304},
    {.type = T::ZeroByte, .size = 1, .name = "z", .initialValue = 0xFF},
    {.type = T::BitField, .size = 0, .mask = 0xE0, .name = "hi", .initialValue = 5},
    {.type = T::BitField, .size = 0, .mask = 0x03, .name = "lo", .initialValue = 7},
    {.type = T::Bytes, .size = 3, .name = "arr", .initialBytes = kArrayStart},
    {.type = T::BytesAlt, .size = 2, .name = "pad"},
    {.type = T::End},
    {.type = T::Byte, .size = 1, .name = "after", .initialValue = 9},
}};
// These are indexes into kEveryKind and have to keep its order. kAfter is the last entry, so
// kAfter + 1 lies outside the description.
enum : size_t { kOp, kWord, kTriple, kDword, kZero, kHigh, kLow, kArray, kPad, kEnd, kAfter };

// The initial value 0x1AB is cut to its low byte 0xAB. The shared byte at offset 10 starts from 0
// in spite of its initial value 0xFF; then 5 under mask 0xE0 gives 0xA0 and 7 cut to two bits
// gives 0x03, together 0xA3.
const Bytes kEveryKindBytes = {0xAB, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x01, 0x02,
                               0x03, 0x04, 0xA3, 0x41, 0x25, 0x7F, 0x00, 0x00};

SDKCmdC EveryKind() {
  SDKCmdC block(kEveryKind);
  // A result of 0 also says that every field is usable, since Init reports SDK_CMD_INERT_FIELD
  // otherwise.
  EXPECT_EQ(block.Init("EveryKind"), 0);
  return block;
}

TEST(CommandBlockTest, FieldsAreLaidOutInOrderWithTheirInitialValues) {
  const SDKCmdC block = EveryKind();
  EXPECT_EQ(block.GetName(), "EveryKind");
  EXPECT_EQ(block.GetLength(), 16u) << "the fields past the end marker take no room";
  EXPECT_EQ(Contents(block), kEveryKindBytes);
  const struct {
    size_t field;
    uint32_t value;
  } reads[] = {{kOp, 0xAB},   {kWord, 0x1234}, {kTriple, 0x0A0B0C}, {kDword, 0x01020304},
               {kZero, 0xA3}, {kHigh, 5},      {kLow, 3}};
  // Reading the shared byte gives all of 0xA3, while its bit fields come back shifted down: 0xA3 &
  // 0xE0 is 0xA0, read as 5. The low field gives 3, not its initial 7, because Init cuts a value
  // that is too wide where Set refuses it.
  for (const auto& r : reads) EXPECT_EQ(block.Get(r.field), r.value) << "field " << r.field;
  EXPECT_EQ(Bytes(block.GetArray(kArray).begin(), block.GetArray(kArray).end()), (Bytes{0x41, 0x25, 0x7F}));
}

TEST(CommandBlockTest, ABlockOfNothingButTheEndMarkerIsEmpty) {
  constexpr std::array<SDKCmdFieldC, 1> onlyEnd{{{.type = T::End}}};
  SDKCmdC block(onlyEnd);
  EXPECT_EQ(block.Init("Empty"), 0);
  EXPECT_EQ(block.GetLength(), 0u);
  EXPECT_TRUE(block.Dump().empty());
  // Field 0 is the end marker itself, which can't be read.
  EXPECT_EQ(RaisedCode([&] { block.Get(0); }), SDK_ERR_NOT_SUPPORTED);
}

TEST(CommandBlockTest, WritesAreBigEndianAndBitFieldsKeepTheirNeighbours) {
  // Writing 2 to the high bits stores 0x40 and keeps the 0x03 below, giving 0x43. Writing 0 to the
  // low bits turns 0xA3 into 0xA0. A write to the shared byte replaces all eight bits, those of
  // both bit fields included.
  struct Case {
    const char* what;
    size_t field;
    uint32_t value;
    Bytes bytes;  // the block's bytes afterwards
  } cases[] = {
      {"byte", kOp, 0x7E, {0x7E, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0xA3, 0x41, 0x25, 0x7F, 0, 0}},
      {"word high byte first", kWord, 0xBEEF,
       {0xAB, 0xBE, 0xEF, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0xA3, 0x41, 0x25, 0x7F, 0, 0}},
      {"24-bit word", kTriple, 0xC0FFEE,
       {0xAB, 0x12, 0x34, 0xC0, 0xFF, 0xEE, 0x01, 0x02, 0x03, 0x04, 0xA3, 0x41, 0x25, 0x7F, 0, 0}},
      {"dword", kDword, 0xFEEDF00D,
       {0xAB, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0xFE, 0xED, 0xF0, 0x0D, 0xA3, 0x41, 0x25, 0x7F, 0, 0}},
      {"high bits", kHigh, 2, {0xAB, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0x43, 0x41, 0x25, 0x7F, 0, 0}},
      {"low bits", kLow, 0, {0xAB, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0xA0, 0x41, 0x25, 0x7F, 0, 0}},
      {"the shared byte itself", kZero, 0x1F,
       {0xAB, 0x12, 0x34, 0x0A, 0x0B, 0x0C, 0x01, 0x02, 0x03, 0x04, 0x1F, 0x41, 0x25, 0x7F, 0, 0}},
  };
  for (const Case& c : cases) {
    // Each case starts from a new block, so the expected bytes differ from the initial ones in a
    // single field.
    SDKCmdC block = EveryKind();
    block.Set(c.field, c.value);
    EXPECT_EQ(Contents(block), c.bytes) << c.what;
    EXPECT_EQ(block.Get(c.field), c.value) << c.what;
  }
}

TEST(CommandBlockTest, ABitFieldStoresUnderItsMaskAndReadsBackShifted) {
  constexpr std::array<SDKCmdFieldC, 2> lun{{
      {.type = T::ZeroByte, .size = 1},
      {.type = T::BitField, .size = 0, .mask = 0xE0, .name = "LUN"},
  }};
  SDKCmdC block(lun);
  ASSERT_EQ(block.Init("Lun"), 0);
  // The byte is set first and the bit field after it, as the other order would wipe the field. 5
  // shifted under 0xE0 is 0xA0, and with the 0x1F already there the byte becomes 0xBF.
  block.Set(0, 0x1F);
  block.Set(1, 5);
  EXPECT_EQ(block.GetBuffer()[0], 0xBF);
  EXPECT_EQ(block.Get(1), 5u);
  EXPECT_EQ(block.Get(0), 0xBFu);
}

TEST(CommandBlockTest, OnlyAMaskOfOneRunOfBitsIsUsable) {
  // The run may lie anywhere in the byte: for 0x06 the value 1 is stored as 0x02 and the widest
  // value is 3. 0x05, 0x81 and 0xA5 have gaps, 0x00 has no bits and 0x100 lies outside the byte.
  struct Case {
    uint32_t mask;
    bool valid;
    uint8_t initialByte;  // the shared byte after Init with the value 1
    uint32_t widest;      // the largest value the field holds
  } cases[] = {{0x01, true, 0x01, 1},   {0x06, true, 0x02, 3},   {0x0F, true, 0x01, 15}, {0x7E, true, 0x02, 63},
               {0x80, true, 0x80, 1},   {0xE0, true, 0x20, 7},   {0xFF, true, 0x01, 255}, {0x00, false, 0, 0},
               {0x05, false, 0, 0},     {0x81, false, 0, 0},     {0xA5, false, 0, 0},    {0x100, false, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mask);
    EXPECT_EQ(SDKCmdMaskIsValid(c.mask), c.valid);
    const std::array<SDKCmdFieldC, 2> fields{{
        {.type = T::ZeroByte, .size = 1},
        {.type = T::BitField, .size = 0, .mask = c.mask, .name = "bits", .initialValue = 1},
    }};
    SDKCmdC block(fields);
    EXPECT_EQ(block.Init("Bits"), c.valid ? 0 : SDK_CMD_INERT_FIELD);
    EXPECT_EQ(block.GetBuffer()[0], c.initialByte);
    // 0x5A has set and cleared bits mixed, so a write that spills over the mask shows in either
    // direction.
    block.Set(0, 0x5A);
    if (c.valid) {
      block.Set(1, c.widest);
      // The widest value sets every bit of the mask and 0 clears them all, with the bits around
      // left alone. For mask 0xE0 the byte goes from 0x5A to 0xFA and then to 0x1A.
      EXPECT_EQ(block.GetBuffer()[0], 0x5A | c.mask);
      EXPECT_EQ(block.Get(1), c.widest);
      block.Set(1, 0);
      EXPECT_EQ(block.GetBuffer()[0], 0x5A & ~c.mask);
    } else {
      // A bit field with an unusable mask is quiet: Set does nothing and Get gives 0, and neither
      // raises an error. A field without room for its bytes raises one instead.
      block.Set(1, 1);
      EXPECT_EQ(block.GetBuffer()[0], 0x5A) << "an inert field writes nothing";
      EXPECT_EQ(block.Get(1), 0u);
    }
  }
}

TEST(CommandBlockTest, AccessesOutsideAFieldAreRefusedAndWriteNothing) {
  struct Case {
    const char* what;
    std::function<void(SDKCmdC&)> access;
  } cases[] = {
      {"a field past the last", [](SDKCmdC& b) { b.Set(kAfter + 1, 0); }},
      {"a field past the end marker", [](SDKCmdC& b) { b.Set(kAfter, 1); }},
      {"the end marker", [](SDKCmdC& b) { b.Get(kEnd); }},
      {"a byte of 256", [](SDKCmdC& b) { b.Set(kOp, 0x100); }},
      {"a word of 0x10000", [](SDKCmdC& b) { b.Set(kWord, 0x10000); }},
      {"a 24-bit word of 0x1000000", [](SDKCmdC& b) { b.Set(kTriple, 0x1000000); }},
      {"a value above the mask", [](SDKCmdC& b) { b.Set(kHigh, 8); }},
      {"a number read of an array", [](SDKCmdC& b) { b.Get(kArray); }},
      {"a number write of an array", [](SDKCmdC& b) { b.Set(kArray, 1); }},
      {"an array read of a number", [](SDKCmdC& b) { b.GetArray(kDword); }},
      {"an array write of a number", [](SDKCmdC& b) { b.SetArray(kDword, Bytes{1}); }},
      {"an array longer than its field", [](SDKCmdC& b) { b.SetArray(kArray, Bytes{1, 2, 3, 4}); }},
  };
  for (const Case& c : cases) {
    SDKCmdC block = EveryKind();
    EXPECT_EQ(RaisedCode([&] { c.access(block); }), SDK_ERR_NOT_SUPPORTED) << c.what;
    // The check comes before the first byte is stored, so a refused write leaves no part of its
    // value behind.
    EXPECT_EQ(Contents(block), kEveryKindBytes) << c.what;
  }
}

TEST(CommandBlockTest, AFieldWithoutRoomForItsBytesIsRefused) {
  struct Case {
    const char* what;
    std::array<SDKCmdFieldC, 2> fields;
    // Index of the unusable field. Each description has two fields, so 1 - bad is the usable one.
    size_t bad;
  } cases[] = {
      {"a word in one byte", {{{.type = T::Byte, .size = 1}, {.type = T::Word, .size = 1, .initialValue = 0xFFFF}}}, 1},
      {"a dword in three bytes",
       {{{.type = T::Dword, .size = 3, .initialValue = 0xFFFFFFFF}, {.type = T::Byte, .size = 1}}},
       0},
      {"a bit field with no byte before it",
       {{{.type = T::BitField, .size = 0, .mask = 0xFF, .initialValue = 0xFF}, {.type = T::Byte, .size = 1}}},
       0},
      {"a kind that is not listed",
       {{{.type = static_cast<T>(9), .size = 2, .initialValue = 0xFFFF}, {.type = T::Byte, .size = 1}}},
       0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SDKCmdC block(c.fields);
    EXPECT_EQ(block.Init("Bad"), SDK_CMD_INERT_FIELD);
    // The description can be judged without building a block, and the verdict has to agree with
    // what Init reports.
    EXPECT_FALSE(SDKCmdDescriptionIsSound(c.fields));
    const Bytes before = Contents(block);
    // The unusable fields have initial values with all bits set where they have room, so any byte
    // written by Init would show up here. The usable fields name no initial value and are 0
    // anyway.
    EXPECT_EQ(before, Bytes(before.size(), 0)) << "the field was not initialised";
    EXPECT_EQ(RaisedCode([&] { block.Set(c.bad, 0); }), SDK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(RaisedCode([&] { block.Get(c.bad); }), SDK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(Contents(block), before);
    block.Set(1 - c.bad, 0x7F);
    EXPECT_EQ(block.Get(1 - c.bad), 0x7Fu) << "the other field still works";
  }
}

TEST(CommandBlockTest, ArraysAndBlocksTakeNoMoreThanTheirRoom) {
  SDKCmdC block = EveryKind();
  block.SetArray(kArray, Bytes{9});
  EXPECT_EQ(Bytes(block.GetArray(kArray).begin(), block.GetArray(kArray).end()), (Bytes{9, 0, 0}))
      << "the rest of the field is zero-filled";

  const Bytes longer(40, 0x66);
  // Assign copies as much as fits and returns that count: 16 of the 40 bytes.
  EXPECT_EQ(block.Assign(longer), 16u);
  EXPECT_EQ(Contents(block), Bytes(16, 0x66));
  // A short Assign leaves the bytes behind it as they were, unlike SetArray, which fills up its
  // field with zeros. Byte 2 therefore still holds 0x66.
  EXPECT_EQ(block.Assign(Bytes{1, 2}), 2u);
  EXPECT_EQ(Contents(block)[0], 1);
  EXPECT_EQ(Contents(block)[2], 0x66);
}

TEST(CommandBlockTest, InitPutsEveryFieldBackToItsInitialValue) {
  SDKCmdC block = EveryKind();
  // Also overwrites the pad field, which has no initial bytes, so the comparison below shows that
  // Init clears such fields too.
  block.Assign(Bytes(16, 0xEE));
  EXPECT_EQ(block.Init("Again"), 0);
  EXPECT_EQ(Contents(block), kEveryKindBytes);
  EXPECT_EQ(block.GetName(), "Again");
}

// ---- Dump ----

TEST(CommandBlockDumpTest, OneLinePerFieldWithItsBytesInHexAndAsCharacters) {
  // The columns are offset, kind, name, decimal value, hex bytes and characters; the three byte
  // word and the arrays show their size as kind. The shared byte has only its raw bytes, and its
  // bit fields repeat offset 10 with only their value. Bytes that cannot be shown become a dot,
  // and the percent sign 0x25 comes out doubled.
  const std::vector<std::string> expected = {
      "0   byte  op                        171        ab          .",
      "1   word  w                         4660       12 34       .4",
      "3   3     t                         658188     0a 0b 0c    ...",
      "6   dword d                         16909060   01 02 03 04 ....",
      "10  btfld                                      a3          .",
      "10  bit   hi                        5          ",
      "10  bit   lo                        3          ",
      "11  3     arr                                  41 25 7f    A%%\x7f",
      "14  2     pad                                  00 00       ..",
  };
  EXPECT_EQ(EveryKind().Dump(), expected);
}

// Six bytes, two more than a dump line holds, so the field needs a second line. The percent sign
// shows that doubling doesn't count towards the four.
const uint8_t kText[] = {'a', 'b', '%', 'c', 'd', 'e'};
// Both sides of the lower limit and the top of the shown range: 31 becomes a dot, while 32 and 127
// are printed as they are.
const uint8_t kEdges[] = {31, 32, 127};

TEST(CommandBlockDumpTest, LongFieldsWrapUnknownKindsWarnAndLinesAreCut) {
  const std::string longName(80, 'N');
  // Offsets run on past odd fields: the empty array takes no room, so "edges" also starts at 10,
  // and the unknown kind still takes its two bytes at 13, which puts the last byte at 15.
  const std::array<SDKCmdFieldC, 6> fields{{
      {.type = T::Dword, .size = 4, .name = "minus one", .initialValue = 0xFFFFFFFF},
      {.type = T::Bytes, .size = 6, .name = "text", .initialBytes = kText},
      {.type = T::Bytes, .size = 0, .name = "empty"},
      {.type = T::BytesAlt, .size = 3, .name = "edges", .initialBytes = kEdges},
      {.type = static_cast<T>(9), .size = 2, .name = "odd"},
      {.type = T::Byte, .size = 1, .name = longName.c_str(), .initialValue = 1},
  }};
  SDKCmdC block(fields);
  // The unknown kind alone makes this result; the other fields are laid out and filled as usual.
  EXPECT_EQ(block.Init("Odd"), SDK_CMD_INERT_FIELD);
  // The decimal column is signed, so 0xFFFFFFFF reads -1. A continuation line has only hex and
  // characters. For the unknown kind the warning stands in place of offset, kind, name and value,
  // directly followed by its bytes.
  const std::vector<std::string> expected = {
      "0   dword minus one                 -1         ff ff ff ff ....",
      "4   6     text                                 61 62 25 63 ab%%c",
      "                                               64 65       de",
      "10  0     empty                                ",
      "10  3     edges                                1f 20 7f    . \x7f",
      "Warning: CMDType not recognized00 00       ..",
      "15  byte  " + longName + " 1          01       ",
  };
  const std::vector<std::string> lines = block.Dump();
  EXPECT_EQ(lines, expected);
  // The 80 character name pushes the last line past the limit, and what is cut off is its end, the
  // character column.
  EXPECT_EQ(lines.back().size(), SDK_CMD_DUMP_LINE_SIZE - 1);
}

}  // namespace
