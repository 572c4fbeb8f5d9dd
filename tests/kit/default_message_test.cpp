#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string>

#include "kit/lk1_ops.h"

namespace {

struct Case {
  long code;
  long answer;
};

// The messages the dispatcher and the image-pipe bridge hand over, and what
// the end of a chain answers.
const Case kCases[] = {
    {0x604, 0},      // ZEF_DRV_STACK
    {0x606, 0},      // ZEF_DRV_SCANAHEADCLEAR
    {0x520, 0},      // ZEF_DRV_SDRIVER, the bridge's connection
    {0x320, 0},      // ZEF_TAG_SET_ASCII
    {0x321, 0},      // ZEF_TAG_SET_LONG
    {0x322, 0},      // ZEF_TAG_SET_RATIONAL
    {0x513, 0},      // ZEF_DRV_NZONE
    {0x534, 0},      // ZEF_DRV_NEXTPAGE
    {0x602, 0},      // ZEF_DRV_DATA
    {0x631, 0},      // bar-code data ready
    {0x673, 0},      // endorser data start
    {0x674, 0},      // endorser data ready
    {0x7654, 0},     // a message nobody knows
    {0x221, -4501},  // the module instance: only the module knows it
    {0x10221, -4501},  // only the low 16 bits are the message
    {0x10606, 0},
};

class DefaultMessageTest : public ::testing::TestWithParam<Case> {};

TEST_P(DefaultMessageTest, AnswersWithoutTouchingBlockOrParameter) {
  std::array<uint8_t, 540> block;
  block.fill(0xA5);
  const std::array<uint8_t, 540> before = block;
  long parameter = 0x12345678;
  EXPECT_EQ(kittest::DefaultMessage()(block.data(), GetParam().code, 7, &parameter), GetParam().answer);
  EXPECT_EQ(block, before);
  EXPECT_EQ(parameter, 0x12345678);
}

TEST_P(DefaultMessageTest, AnswersTheSameWithoutABlock) {
  EXPECT_EQ(kittest::DefaultMessage()(nullptr, GetParam().code, 0, nullptr), GetParam().answer);
}

std::string CaseName(const ::testing::TestParamInfo<Case>& info) {
  char name[16];
  std::snprintf(name, sizeof name, "x%04lX", static_cast<unsigned long>(info.param.code));
  return name;
}

INSTANTIATE_TEST_SUITE_P(Messages, DefaultMessageTest, ::testing::ValuesIn(kCases), CaseName);

}  // namespace
