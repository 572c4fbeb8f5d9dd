// Readers of a source's output: pieces of at most the size asked, then the
// end, with the code in the high 16 bits as the callers test it.
#include <gtest/gtest.h>

#include "kit/image_support.h"

namespace {

using kittest::Bytes;
using kittest::Image;
using kittest::Module;

// The id that the FROMZEFM element puts in the low 16 bits of its status.
constexpr uint16_t kSourceId = 3;

class ReaderTest : public ::testing::Test {
 protected:
  ReaderTest() : source_("FROMZEFM") {
    page_.resize(20000);
    // Since 7 is odd, each run of 256 bytes holds 256 different values, so output that is shifted
    // by a few bytes cannot match.
    for (size_t i = 0; i < page_.size(); ++i) page_[i] = static_cast<uint8_t>(i * 7);
    // A row of 100 pixels at 8 bits takes 100 bytes, so the 20000 bytes make 200 whole rows.
    image_.Set(kittest::kWidth, 100).Set(kittest::kBits, 8);
    EXPECT_EQ(image_.Write(page_), 0);
    EXPECT_EQ(source_.Connect(image_.Handle()), 0);
  }

  Bytes page_;
  Image image_;
  // Declared after the image, so it is destroyed first, while the image it is connected to still
  // exists.
  Module source_;
};

TEST_F(ReaderTest, APageIsReadInPiecesToItsEnd) {
  const kittest::ReadOut out = kittest::ReadToEnd(source_);
  EXPECT_EQ(out.bytes, page_);
  // 20000 is twice 8192 plus 3616. The short last piece is not yet the end; that comes as a status
  // of its own from the next read.
  EXPECT_EQ(out.pieces, (std::vector<long>{8192, 8192, 3616}));
  EXPECT_EQ(kittest::CodeOf(out.end), -4522);
  EXPECT_EQ(static_cast<uint16_t>(out.end & 0xFFFF), kSourceId);
}

TEST_F(ReaderTest, TheEndStaysTheEnd) {
  void* reader = nullptr;
  ASSERT_EQ(kittest::OpenReader()(&source_.Record(), &reader), 0);
  Bytes buffer(30000);
  // Asking for more than is left gives what there is, not an error.
  EXPECT_EQ(kittest::Read()(reader, buffer.data(), 30000, 42), 20000);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(kittest::CodeOf(kittest::Read()(reader, buffer.data(), 30000, 42)), -4522);
  EXPECT_EQ(kittest::CloseReader()(reader), 0);
}

TEST_F(ReaderTest, EachReaderReadsFromTheStart) {
  void* first = nullptr;
  void* second = nullptr;
  ASSERT_EQ(kittest::OpenReader()(&source_.Record(), &first), 0);
  ASSERT_EQ(kittest::OpenReader()(&source_.Record(), &second), 0);
  uint8_t a[4] = {};
  uint8_t b[4] = {};
  EXPECT_EQ(kittest::Read()(first, a, 4, 42), 4);
  EXPECT_EQ(kittest::Read()(first, a, 4, 42), 4);
  EXPECT_EQ(kittest::Read()(second, b, 4, 42), 4);
  // The second read overwrote the first in a, so it holds bytes 4 to 7, while the other reader
  // still began at byte 0. Each reader keeps its own position.
  EXPECT_EQ(Bytes(a, a + 4), Bytes(page_.begin() + 4, page_.begin() + 8));
  EXPECT_EQ(Bytes(b, b + 4), Bytes(page_.begin(), page_.begin() + 4));
  kittest::CloseReader()(first);
  kittest::CloseReader()(second);
}

TEST_F(ReaderTest, AReaderKeepsItsOutputAfterTheSourceCloses) {
  void* reader = nullptr;
  ASSERT_EQ(kittest::OpenReader()(&source_.Record(), &reader), 0);
  // The reader has to hold the output itself from here on, since its source no longer exists.
  ASSERT_EQ(kittest::CloseModule()(&source_.Record()), 0);
  Bytes buffer(20000);
  EXPECT_EQ(kittest::Read()(reader, buffer.data(), 20000, 42), 20000);
  EXPECT_EQ(buffer, page_);
  EXPECT_EQ(kittest::CloseReader()(reader), 0);
}

TEST_F(ReaderTest, BadReadersAndBuffersAreRefused) {
  void* reader = nullptr;
  ASSERT_EQ(kittest::OpenReader()(&source_.Record(), &reader), 0);
  uint8_t buffer[16];
  const struct {
    const char* name;
    void* reader;
    void* buffer;
    long size;
  } cases[] = {
      {"no reader", nullptr, buffer, 16},
      {"a reader that is none", &buffer, buffer, 16},
      {"no buffer", reader, nullptr, 16},
      {"a size of 0", reader, buffer, 0},
      {"a negative size", reader, buffer, -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A refusal carries its code in the high half, as the end does, so it is unpacked before the
    // comparison.
    EXPECT_EQ(kittest::CodeOf(kittest::Read()(c.reader, c.buffer, c.size, 42)), -4501);
  }
  // None of them took a byte.
  EXPECT_EQ(kittest::Read()(reader, buffer, 16, 42), 16);
  // page_[1] is 7; if a refused read had taken a byte, this would be 14.
  EXPECT_EQ(buffer[1], page_[1]);
  EXPECT_EQ(kittest::CloseReader()(reader), 0);
  // A second close of the same reader is refused rather than releasing it twice.
  EXPECT_EQ(kittest::CloseReader()(reader), -4501);
}

TEST_F(ReaderTest, OnlyASourceHasAReader) {
  Module sink("ZEFMOVRA");
  // Its own address serves as a non-null start value, so the null check below shows that a refusal
  // clears the handle.
  void* reader = &reader;
  EXPECT_EQ(kittest::OpenReader()(&sink.Record(), &reader), -4501);
  EXPECT_EQ(reader, nullptr);
  LkModuleRecord none{};
  EXPECT_EQ(kittest::OpenReader()(&none, &reader), -4501);
  EXPECT_EQ(kittest::OpenReader()(nullptr, &reader), -4501);
  EXPECT_EQ(kittest::OpenReader()(&source_.Record(), nullptr), -4501);
}

}  // namespace
