/*
 * Checks the runtime's byte inversion, in place and from one buffer to another. Counts from 1 to
 * 32767 invert that many bytes, while 32768, zero and a negative count leave the buffer as it was.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kit/lk1_ops.h"

namespace {

struct InvertCase {
  long count;
  long inverted;  // bytes expected inverted
};

class InvertBytes : public ::testing::TestWithParam<InvertCase> {};

// A run of bytes 0, 1, 2, ... with room after it, inverted in place as the
// photometric fix-up does.
TEST_P(InvertBytes, InvertsInPlaceUpToTheLimit) {
  // Longer than the largest count, so that bytes past the limit are checked too. Values wrap at
  // 256: byte 300 holds 44.
  std::vector<unsigned char> bytes(40000);
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<unsigned char>(i);
  kittest::InvertBytes()(bytes.data(), bytes.data(), GetParam().count);
  for (size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char original = static_cast<unsigned char>(i);
    const unsigned char wanted = static_cast<long>(i) < GetParam().inverted ? static_cast<unsigned char>(~original) : original;
    ASSERT_EQ(bytes[i], wanted) << "byte " << i;
  }
}

INSTANTIATE_TEST_SUITE_P(Counts, InvertBytes,
                         ::testing::Values(InvertCase{1, 1}, InvertCase{16384, 16384}, InvertCase{32767, 32767},
                                           InvertCase{32768, 0}, InvertCase{0, 0}, InvertCase{-1, 0}),
                         [](const auto& count) {
                           // A test name may not contain a minus sign, so -1 becomes Minus1.
                           return (count.param.count < 0 ? "Minus" : "") + std::to_string(std::abs(count.param.count));
                         });

TEST(InvertBytesApart, WritesTheDestinationAndLeavesTheSource) {
  const unsigned char source[4] = {0x00, 0xFF, 0x0F, 0xA5};
  // The fifth byte lies past the count of 4 and must keep its 5.
  unsigned char destination[5] = {1, 2, 3, 4, 5};
  kittest::InvertBytes()(destination, source, 4);
  EXPECT_EQ(destination[0], 0xFF);
  EXPECT_EQ(destination[1], 0x00);
  EXPECT_EQ(destination[2], 0xF0);
  EXPECT_EQ(destination[3], 0x5A);
  EXPECT_EQ(destination[4], 5);
  EXPECT_EQ(source[3], 0xA5);
}

}  // namespace
