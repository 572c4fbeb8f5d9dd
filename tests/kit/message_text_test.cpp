/*
 * Checks the runtime function that turns a code into text in the caller's buffer and returns the
 * text's length. Status packs a code and a module id into one word, and Text makes the call and
 * checks the returned length against the string, so most tests only compare strings. Codes without
 * a text give an empty string. Module names set through LkSetModuleName stay in the runtime, so
 * ids 7 and 9 are cleared again after use.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "kit/lk1_ops.h"

namespace {

using kittest::MessageText;

// Every error code that the framework and the device code raise and that
// the driver module has no text of its own for.
constexpr long kCodes[] = {
    -4400, -4401, -4403, -4410, -4426, -4429, -4431, -4433, -4437, -4464, -4500, -4501, -4502, -4505,
    -4512, -4515, -4522, -4523, -4526, -4536, -4538, -4546, -4556, -4557, -4558, -4559, -4560, -4561,
    -4579, -4587, -4602, -4614, -4619, -4629, -4630, -4631, -4632, -4633, -4634, -4635, -4636, -4637,
    -4638, -4639, -4640, -4641, -4642, -4643, -4644, -4646, -4648, -4649, -4651, -4680, -4681, -4683,
    -4728, -5012,
};

// The module asks for texts in buffers of 127 bytes.
constexpr long kModuleBuffer = 127;

long Status(long code, uint16_t module) {
  // The code is made unsigned before the shift and keeps its low 16 bits: -4500 is 0xEE6C, so with
  // module 7 the word is 0xEE6C0007.
  return static_cast<long>(static_cast<uint32_t>(code) << 16 | module);
}

std::string Text(long code, void* block = nullptr) {
  char buffer[256];
  std::memset(buffer, 'x', sizeof buffer);
  const long answer = MessageText()(0, block, code, buffer, sizeof buffer);
  // The answer counts the characters without the terminating zero. For a code without a text it is
  // 0, and the buffer must still hold an empty string.
  EXPECT_EQ(answer, static_cast<long>(std::strlen(buffer))) << "code " << code;
  return buffer;
}

TEST(MessageText, EveryCodeHasItsOwnTextThatFitsTheModulesBuffer) {
  std::set<std::string> texts;
  for (long code : kCodes) {
    const std::string text = Text(code);
    EXPECT_FALSE(text.empty()) << "code " << code;
    // Strictly less, because the terminating zero needs the last byte: at most 126 characters fit
    // in 127 bytes.
    EXPECT_LT(text.size(), static_cast<size_t>(kModuleBuffer)) << "code " << code;
    EXPECT_TRUE(texts.insert(text).second) << "code " << code << " shares its text";
  }
}

TEST(MessageText, StatusGivesTheTextOfItsCodeWhateverTheModuleAndBlock) {
  char block[540] = {};
  for (long code : kCodes) {
    EXPECT_EQ(Text(Status(code, 7), block), Text(code)) << "code " << code;
    EXPECT_EQ(Text(Status(code, 0)), Text(code)) << "code " << code;
  }
}

TEST(MessageText, ScannerErrorsOfTheModuleHaveNoKitText) {
  // The code just below this range, -4728, is in kCodes and does have a text, so the range must
  // not be widened downwards.
  for (long code = -4727; code <= -4700; ++code) {
    EXPECT_EQ(Text(code), "") << "code " << code;
    EXPECT_EQ(Text(Status(code, 7)), "") << "code " << code;
  }
}

TEST(MessageText, CodesOutsideTheTableHaveNoText) {
  // The sign counts: 4500 must not be taken for -4500, either bare or packed into a status.
  for (long code : {-4399L, -4999L, -1L, 0L, 4500L, Status(4500, 7)}) EXPECT_EQ(Text(code), "") << "code " << code;
}

struct SizeCase {
  long size;
  const char* written;  // nullptr: nothing written
};

class MessageTextSize : public ::testing::TestWithParam<SizeCase> {};

TEST_P(MessageTextSize, NeverWritesPastTheBuffer) {
  char buffer[64];
  std::memset(buffer, 'x', sizeof buffer);
  const long answer = MessageText()(0, nullptr, -4500, buffer, GetParam().size);  // "Out of memory."
  // A size of 0 or less leaves no room even for the terminating zero, so the buffer must stay as
  // it was.
  if (!GetParam().written) {
    EXPECT_EQ(answer, 0);
    EXPECT_EQ(buffer[0], 'x');
    return;
  }
  EXPECT_STREQ(buffer, GetParam().written);
  EXPECT_EQ(answer, static_cast<long>(std::strlen(GetParam().written)));
  // For size 4, "Out" and its zero fill indexes 0 to 3, and index 4 must still hold the filler.
  EXPECT_EQ(buffer[GetParam().size], 'x');
}

// The text has 14 characters, so size 14 loses the full stop to the terminating zero and size 15
// is the first that holds it whole.
INSTANTIATE_TEST_SUITE_P(Sizes, MessageTextSize,
                         ::testing::Values(SizeCase{-1, nullptr}, SizeCase{0, nullptr}, SizeCase{1, ""},
                                           SizeCase{4, "Out"}, SizeCase{14, "Out of memory"},
                                           SizeCase{15, "Out of memory."}),
                         [](const auto& size) {
                           // Test names allow no minus sign, so -1 becomes "Minus1".
                           return (size.param.size < 0 ? "Minus" : "") + std::to_string(std::abs(size.param.size));
                         });

TEST(MessageText, NoBufferGetsNothing) { EXPECT_EQ(MessageText()(0, nullptr, -4500, nullptr, 127), 0); }

// The request word 0xFF800000 | id.
long NameRequest(uint16_t id) { return static_cast<long>(0xFF800000u | id); }

TEST(MessageText, KnownModuleIdAnswersItsName) {
  EXPECT_EQ(Text(NameRequest(1)), "KRV400");
  EXPECT_EQ(Text(NameRequest(2)), "LK1");
}

TEST(MessageText, UnknownModuleIdAnswersZero) {
  char buffer[256] = "untouched";
  EXPECT_EQ(MessageText()(0, nullptr, NameRequest(0x1234), buffer, sizeof buffer), 0);
  // Unlike a buffer of size 0, a usable buffer is emptied when the id is unknown, so a caller
  // never shows its old contents.
  EXPECT_STREQ(buffer, "");
}

TEST(MessageText, ModuleNamesCanBeSetAndForgotten) {
  LkSetModuleName(7, "TESTMODULE");
  EXPECT_EQ(Text(NameRequest(7)), "TESTMODULE");
  LkSetModuleName(7, nullptr);
  EXPECT_EQ(Text(NameRequest(7)), "");
  // A request carries 16 bits of id, so a wider id names nothing.
  LkSetModuleName(0x10007, "WIDE");
  // The low 16 bits of 0x10007 are 7, so a runtime that cut the id down would answer "WIDE" here.
  EXPECT_EQ(Text(NameRequest(7)), "");
}

TEST(MessageText, LongModuleNameIsCutToTheBuffer) {
  const std::string name(300, 'n');
  LkSetModuleName(9, name.c_str());
  char buffer[256];
  EXPECT_EQ(MessageText()(0, nullptr, NameRequest(9), buffer, sizeof buffer), 255);
  EXPECT_EQ(std::string(buffer), name.substr(0, 255));
  LkSetModuleName(9, nullptr);
}

}  // namespace
