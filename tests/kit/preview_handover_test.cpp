// The preview image handed over to the runtime is the runtime's to release.
#include <gtest/gtest.h>

#include "kit/image_support.h"

namespace {

void* NewImage() {
  void* image = nullptr;
  EXPECT_EQ(kittest::CreateImage()(&image), 0);
  kittest::SetImageAttribute()(image, 256, 1);
  return image;
}

bool Alive(void* image) {
  long value = 0;
  // A released image is refused, so a successful read means that the image still exists. The value
  // read is not used; NewImage sets this attribute so that there is one to read.
  return kittest::GetImageAttribute()(image, 256, &value) == 0;
}

void* const kInstance = reinterpret_cast<void*>(0x400000);
void* const kFunction = reinterpret_cast<void*>(0x401000);

class PreviewHandOverTest : public ::testing::Test {
 protected:
  // Handing over null makes the runtime release the image it still holds, so none passes into the
  // next test.
  void TearDown() override { kittest::PreviewCallback()(kInstance, nullptr, nullptr); }
};

TEST_F(PreviewHandOverTest, TheNextHandOverReleasesTheImageBefore) {
  void* first = NewImage();
  void* second = NewImage();
  kittest::PreviewCallback()(kInstance, kFunction, first);
  EXPECT_TRUE(Alive(first));
  kittest::PreviewCallback()(kInstance, kFunction, second);
  EXPECT_FALSE(Alive(first));
  EXPECT_TRUE(Alive(second));
  // Handing over the image already held must not count as a replacement, or the runtime would
  // release the one it was just given.
  kittest::PreviewCallback()(kInstance, kFunction, second);
  EXPECT_TRUE(Alive(second));
  kittest::PreviewCallback()(kInstance, nullptr, nullptr);
  EXPECT_FALSE(Alive(second));
}

TEST_F(PreviewHandOverTest, AnImageNeverHandedOverIsLeftAlone) {
  void* kept = NewImage();
  void* handed = NewImage();
  kittest::PreviewCallback()(kInstance, kFunction, handed);
  kittest::PreviewCallback()(kInstance, nullptr, nullptr);
  EXPECT_TRUE(Alive(kept));
  kittest::ReleaseImage()(kept);
}

TEST_F(PreviewHandOverTest, AnImageReleasedByItsHolderIsNoLongerTheRuntimes) {
  void* image = NewImage();
  kittest::PreviewCallback()(kInstance, kFunction, image);
  kittest::ReleaseImage()(image);
  void* next = NewImage();
  kittest::PreviewCallback()(kInstance, kFunction, next);
  // The new image could be given the old one's address, so a runtime that still remembered the
  // released handle might release this one in its place.
  EXPECT_TRUE(Alive(next));
}

TEST_F(PreviewHandOverTest, TheLastDetachReleasesTheImage) {
  // Two attaches, so the first detach below is not the last and must leave the image alone.
  kittest::Attach()();
  kittest::Attach()();
  void* image = NewImage();
  kittest::PreviewCallback()(kInstance, kFunction, image);
  kittest::Detach()();
  EXPECT_TRUE(Alive(image));
  kittest::Detach()();
  EXPECT_FALSE(Alive(image));
}

}  // namespace
