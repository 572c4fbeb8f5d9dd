// Image objects: their attributes and their data, and what they refuse.
#include <gtest/gtest.h>

#include "kit/image_support.h"
#include "win32/memory.h"

namespace {

using kittest::Bytes;
using kittest::Image;
using kittest::Module;

class ImageObjectTest : public ::testing::Test {
 protected:
  // Failing allocations outlast the test that asked for them, so they are stopped here even when
  // an assertion ends a test early.
  void TearDown() override { zefwin::StopFailingAllocations(); }

  // The image's data as a source delivers it unchanged.
  Bytes DataOf(const Image& image) {
    Module source("FROMZEFM");
    EXPECT_EQ(source.Connect(image.Handle()), 0);
    return kittest::ReadToEnd(source).bytes;
  }
};

TEST_F(ImageObjectTest, AttributesAreKeptByTagAsTheyAreSet) {
  Image image;
  // Zero and negative values are kept as they are, and 0xFFFF is the highest tag that works. All
  // are set before the first is read, so one that overwrote another would be noticed.
  const std::pair<long, long> attributes[] = {
      {256, 2480}, {282, 0x1012C}, {0x500, 0}, {274, 4}, {0xFFFF, -7}, {259, 6}};
  for (const auto& [tag, value] : attributes) image.Set(tag, value);
  for (const auto& [tag, value] : attributes) EXPECT_EQ(image.Get(tag), value) << "tag " << tag;
  image.Set(256, 1240);
  EXPECT_EQ(image.Get(256), 1240);
}

TEST_F(ImageObjectTest, AnAttributeNeverSetIsNoTag) {
  Image image;
  // These tags lie outside 1 to 0xFFFF. Setting them has no answer, so the refusal shows only when
  // they are read: -4502, just as for 257, which was never set.
  image.Set(0, 1).Set(0x10000, 2).Set(-1, 3);
  long value = 0;
  for (long tag : {257L, 0L, 0x10000L, -1L}) {
    EXPECT_EQ(kittest::GetImageAttribute()(image.Handle(), tag, &value), -4502) << "tag " << tag;
  }
  EXPECT_EQ(kittest::GetImageAttribute()(image.Handle(), 257, nullptr), -4501);
}

TEST_F(ImageObjectTest, DataIsAppendedInOrderByEitherOperation) {
  Image image;
  // Four pixels of 8 bits make a row of 4 bytes, which the three writes fill together.
  image.Set(256, 4).Set(258, 8);
  ASSERT_EQ(image.Write({1, 2}), 0);
  const uint8_t three = 3;
  kittest::AppendImageData()(image.Handle(), &three, 1);
  ASSERT_EQ(image.Write({4}), 0);
  // No bytes with a count of 0 is a valid empty write; the next test has the same null pointer
  // refused with a count of 4.
  ASSERT_EQ(kittest::WriteImageBytes()(image.Handle(), nullptr, 0), 0);
  EXPECT_EQ(DataOf(image), (Bytes{1, 2, 3, 4}));
}

TEST_F(ImageObjectTest, BadWritesAreRefusedAndChangeNothing) {
  Image image;
  image.Set(256, 2).Set(258, 8);
  ASSERT_EQ(image.Write({5, 6}), 0);
  uint8_t byte = 0;
  const struct {
    const char* name;
    const void* bytes;
    long count;
  } cases[] = {
      {"a negative count", &byte, -1},
      {"no bytes", nullptr, 4},
      // Refused by its count before a byte is read.
      {"more than an image holds", &byte, (256L << 20) + 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(kittest::WriteImageBytes()(image.Handle(), c.bytes, c.count), -4501);
  }
  EXPECT_EQ(DataOf(image), (Bytes{5, 6}));
}

// A write reports the refusal itself. An append returns nothing, so its failure stays with the
// image and comes out as the answer that ends the reading.
TEST_F(ImageObjectTest, AFinishedImageTakesNoMoreData) {
  Image image;
  image.Set(256, 1).Set(258, 8);
  ASSERT_EQ(image.Write({1}), 0);
  kittest::FinishImage()(image.Handle());
  EXPECT_EQ(image.Write({2}), -4433);
  EXPECT_EQ(DataOf(image), (Bytes{1}));
  // An append that cannot answer is answered by what is made of the image.
  const uint8_t more = 3;
  kittest::AppendImageData()(image.Handle(), &more, 1);
  Module source("FROMZEFM");
  ASSERT_EQ(source.Connect(image.Handle()), 0);
  EXPECT_EQ(kittest::ReadToEnd(source).end, -4433);
}

TEST_F(ImageObjectTest, AReleasedImageIsGone) {
  // Held as a bare handle because the test goes on using it after the release, a second release
  // included.
  void* handle = nullptr;
  ASSERT_EQ(kittest::CreateImage()(&handle), 0);
  ASSERT_NE(handle, nullptr);
  kittest::SetImageAttribute()(handle, 256, 10);
  kittest::ReleaseImage()(handle);
  long value = 0;
  EXPECT_EQ(kittest::GetImageAttribute()(handle, 256, &value), -4501);
  const uint8_t byte = 1;
  EXPECT_EQ(kittest::WriteImageBytes()(handle, &byte, 1), -4501);
  // The operations without an answer do nothing with it.
  kittest::SetImageAttribute()(handle, 256, 10);
  kittest::AppendImageData()(handle, &byte, 1);
  kittest::FinishImage()(handle);
  kittest::ReleaseImage()(handle);
  EXPECT_EQ(kittest::GetImageAttribute()(handle, 256, &value), -4501);
}

TEST_F(ImageObjectTest, EveryImageHasAHandleOfItsOwn) {
  Image a;
  Image b;
  EXPECT_NE(a.Handle(), b.Handle());
  a.Set(256, 1);
  EXPECT_EQ(b.Get(256), std::nullopt);
  EXPECT_EQ(kittest::CreateImage()(nullptr), -4501);
}

TEST_F(ImageObjectTest, AFailedAllocationIsOutOfMemory) {
  // Starts as something other than null, so that the check below proves the failed creation
  // cleared it.
  void* handle = &handle;
  zefwin::FailAllocationsAfter(0);
  EXPECT_EQ(kittest::CreateImage()(&handle), -4500);
  EXPECT_EQ(handle, nullptr);
  // The image itself must be created normally; only the storage for its data is to fail.
  zefwin::StopFailingAllocations();
  Image image;
  zefwin::FailAllocationsAfter(0);
  // The image is released before TearDown runs, so its release has to work while allocations still
  // fail.
  EXPECT_EQ(image.Write(Bytes(100, 1)), -4500);
}

}  // namespace
