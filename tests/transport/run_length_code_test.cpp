// The run-length code of the sharing protocol: the exact forms of the
// encoder, the decoder's reading of short, truncated and escaped forms, and
// round trips.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "include/sdkrle.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kNoLimit = 0x1000000;

Bytes Repeated(size_t count, uint8_t value) { return Bytes(count, value); }

Bytes Concat(std::initializer_list<Bytes> parts) {
  Bytes all;
  for (const Bytes& part : parts) all.insert(all.end(), part.begin(), part.end());
  return all;
}

struct EncodeCase {
  std::string name;
  Bytes plain;
  Bytes coded;
};

class EncodeForms : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(EncodeForms, EncodeGivesTheFormAndDecodeGivesThePlainBytesBack) {
  const EncodeCase& c = GetParam();
  EXPECT_EQ(SDKRunLengthEncode(c.plain), c.coded);
  EXPECT_EQ(SDKRunLengthDecode(c.coded, kNoLimit), c.plain);
}

// Eleven single 0x41 between other bytes.
const Bytes kScattered = {1, 0x41, 2, 0x41, 3, 0x41, 4, 0x41, 5, 0x41, 6, 0x41, 7, 0x41, 8, 0x41, 9, 0x41, 10, 0x41, 11,
                          0x41, 12};

const EncodeCase kEncodeCases[] = {
        EncodeCase{"Empty", {}, {0x00}},
        EncodeCase{"NoRunBytes", {1, 2, 3, 4, 5}, {0x00, 1, 2, 3, 4, 5}},
        // Eleven repeats of twelve occurrences make 0x41 a run byte.
        EncodeCase{"TwelveOfOneByte", Repeated(12, 0x41), {0x01, 0x41, 0x41, 0x0C}},
        // Ten repeats are too few: the bytes are copied.
        EncodeCase{"ElevenOfOneByte", Repeated(11, 0x41), Concat({{0x00}, Repeated(11, 0x41)})},
        // The byte before the first counts as 0, so eleven zeros repeat eleven times.
        EncodeCase{"ElevenZeros", Repeated(11, 0x00), {0x01, 0x00, 0x00, 0x0B}},
        EncodeCase{"LongRunEscaped", Repeated(300, 0x00), {0x01, 0x00, 0x00, 0x00, 0x2C, 0x01}},
        EncodeCase{"RunOf255InOneByte", Repeated(255, 0x07), {0x01, 0x07, 0x07, 0xFF}},
        EncodeCase{"RunOf256Escaped", Repeated(256, 0x07), {0x01, 0x07, 0x07, 0x00, 0x00, 0x01}},
        // A stretch past 65535 continues as a new run.
        EncodeCase{"StretchPastTheLongestRun", Repeated(65537, 0x09),
                   {0x01, 0x09, 0x09, 0x00, 0xFF, 0xFF, 0x09, 0x02}},
        // Every occurrence of a run byte is coded, a single one too.
        EncodeCase{"SingleOccurrenceOfARunByte", Concat({Repeated(12, 0x41), {0x42, 0x41}}),
                   {0x01, 0x41, 0x41, 0x0C, 0x42, 0x41, 0x01}},
        // Repeats must be more than half of the occurrences: 11 of 23 are not.
        EncodeCase{"RepeatsNotTheMajority", Concat({Repeated(12, 0x41), kScattered}),
                   Concat({{0x00}, Repeated(12, 0x41), kScattered})},
        // Run bytes are listed in ascending order.
        EncodeCase{"TwoRunBytesAscending", Concat({Repeated(12, 0x50), Repeated(12, 0x20)}),
                   {0x02, 0x20, 0x50, 0x50, 0x0C, 0x20, 0x0C}},
};

INSTANTIATE_TEST_SUITE_P(Cases, EncodeForms, ::testing::ValuesIn(kEncodeCases),
                         [](const auto& test) { return test.param.name; });

TEST(RunLengthCode, WhenEveryByteValueQualifiesValue255IsLeftOut) {
  Bytes plain;
  for (int v = 0; v < 256; ++v) plain.insert(plain.end(), 12, static_cast<uint8_t>(v));
  const Bytes coded = SDKRunLengthEncode(plain);
  ASSERT_GE(coded.size(), 256u);
  EXPECT_EQ(coded[0], 255);
  for (int v = 0; v < 255; ++v) EXPECT_EQ(coded[1 + static_cast<size_t>(v)], v);
  // The twelve bytes 255 are copied as they are, at the end.
  EXPECT_EQ(Bytes(coded.end() - 12, coded.end()), Repeated(12, 0xFF));
  EXPECT_EQ(SDKRunLengthDecode(coded, kNoLimit), plain);
}

struct DecodeCase {
  std::string name;
  Bytes coded;
  Bytes plain;
};

class DecodeForms : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeForms, DecodesToThePlainBytes) {
  EXPECT_EQ(SDKRunLengthDecode(GetParam().coded, kNoLimit), GetParam().plain);
}

const DecodeCase kDecodeCases[] = {
                      DecodeCase{"Nothing", {}, {}},
                      // The form ends inside its run-byte list.
                      DecodeCase{"EndsInsideTheList", {0x03, 0x41, 0x42}, {}},
                      // A count of 0 with no u16 after it stands for nothing.
                      DecodeCase{"ZeroCountWithoutWord", {0x01, 0x41, 0x41, 0x00}, {}},
                      DecodeCase{"ZeroCountWithOneByteLeftIsCopied", {0x01, 0x41, 0x41, 0x00, 0x42}, {0x42}},
                      DecodeCase{"ZeroWordStandsForNothing", {0x01, 0x41, 0x41, 0x00, 0x00, 0x00, 0x43}, {0x43}},
                      // A run byte at the very end stops with what came before.
                      DecodeCase{"RunByteAtTheEnd", {0x01, 0x41, 0x07, 0x41}, {0x07}},
                      DecodeCase{"ListOnly", {0x02, 0x01, 0x02}, {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, DecodeForms, ::testing::ValuesIn(kDecodeCases),
                         [](const auto& test) { return test.param.name; });

TEST(RunLengthCode, AFormThatWouldPassTheLimitIsRefused) {
  const Bytes bomb = {0x01, 0x41, 0x41, 0x00, 0xFF, 0xFF, 0x41, 0x00, 0xFF, 0xFF};
  EXPECT_FALSE(SDKRunLengthDecode(bomb, 131069).has_value());
  EXPECT_EQ(SDKRunLengthDecode(bomb, 131070), Repeated(131070, 0x41));
  const Bytes copied = {0x00, 1, 2, 3};
  EXPECT_FALSE(SDKRunLengthDecode(copied, 2).has_value());
  EXPECT_EQ(SDKRunLengthDecode(copied, 3), (Bytes{1, 2, 3}));
}

TEST(RunLengthCode, RandomBytesWithRunsComeBackUnchanged) {
  std::mt19937 engine(1865);
  for (int round = 0; round < 40; ++round) {
    Bytes plain;
    const int pieces = static_cast<int>(engine() % 40);
    for (int i = 0; i < pieces; ++i) {
      const auto value = static_cast<uint8_t>(engine() % 4 == 0 ? 0 : engine());
      const size_t length = engine() % 8 == 0 ? engine() % 70000 : engine() % 20;
      plain.insert(plain.end(), length, value);
    }
    const Bytes coded = SDKRunLengthEncode(plain);
    EXPECT_LE(coded.size(), 2 * plain.size() + 512);
    ASSERT_EQ(SDKRunLengthDecode(coded, plain.size()), plain) << "round " << round;
  }
}

}  // namespace
