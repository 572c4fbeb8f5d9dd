// The photometric stage: which windows are inverted in place, and the
// interpretation announced before their first data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fixup_test_support.h"

namespace {

using namespace zeftest;

// The tests send one or more windows of tags and data through a FixupQueue and compare what comes
// out as text lines or bytes. Inversion is the bitwise complement of each data byte, and the
// decision rests on samples, photometric and compression together. A changed interpretation comes
// out as an extra tag 262 between the window's own tags and its data, and each window is judged
// afresh.
TEST(Photometric, InvertsWhereTheHostReadsZeroTheOtherWayAndAnnouncesTheResult) {
  struct Case {
    long samples;
    long photometric;
    long compression;
    const char* announced;  // null: nothing
    bool inverted;
  } cases[] = {
      {1, 1, 1, "tag 262=0", true},  {1, 0, 1, nullptr, false},     {1, 3, 1, nullptr, false},
      {3, 2, 1, "tag 262=2", false}, {3, 0, 1, "tag 262=2", true},  {3, 1, 1, "tag 262=2", false},
      {4, 1, 1, "tag 262=0", true},  {4, 5, 1, "tag 262=5", false}, {1, 1, 6, nullptr, false},
      {3, 0, 6, nullptr, false},
  };
  for (const Case& c : cases) {
    FixupQueue fixup;
    // Two data messages show that the decision holds for the rest of the window, while the
    // announcement comes once.
    fixup.Put({Start(), Tag(277, c.samples), Tag(262, c.photometric), Tag(259, c.compression), Data({0x00, 0x0F}),
               Data({0xF0}), Done()});
    std::vector<std::string> expected = {"start 1", "tag 277=" + std::to_string(c.samples),
                                         "tag 262=" + std::to_string(c.photometric),
                                         "tag 259=" + std::to_string(c.compression)};
    if (c.announced) expected.push_back(c.announced);
    // Inverted, 00 0f becomes ff f0 and the later f0 becomes 0f.
    expected.push_back(c.inverted ? "data ff f0" : "data 00 0f");
    expected.push_back(c.inverted ? "data 0f" : "data f0");
    expected.push_back("done");
    EXPECT_EQ(fixup.Read(), expected) << c.samples << " samples, photometric " << c.photometric << ", compression "
                                      << c.compression;
  }
}

TEST(Photometric, InvertsEveryByteOfALongMessage) {
  for (size_t size : {size_t{32767}, size_t{32768}, size_t{40000}, size_t{65536}}) {
    Bytes bytes(size);
    // The factor 7 is odd, so 256 bytes in a row take every value once.
    for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7);
    FixupQueue fixup;
    // No samples tag is sent here, and the window is still inverted as a one-sample window is.
    fixup.Put({Start(), Tag(262, 1), Data(bytes), Done()});
    Bytes expected(size);
    for (size_t i = 0; i < size; ++i) expected[i] = static_cast<uint8_t>(~bytes[i]);
    EXPECT_EQ(DataBytes(fixup.ReadMessages()), expected) << size;
  }
}

TEST(Photometric, EachWindowDecidesAtItsFirstData) {
  FixupQueue fixup;
  fixup.Put({Start(), Tag(262, 1), Data({0x01}), Done(), Start(2), Tag(262, 0), Data({0x01}), Done()});
  EXPECT_EQ(fixup.Read(), (std::vector<std::string>{"start 1", "tag 262=1", "tag 262=0", "data fe", "done", "start 2",
                                                    "tag 262=0", "data 01", "done"}));
}

}  // namespace
