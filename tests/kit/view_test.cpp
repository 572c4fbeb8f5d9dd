// Views and drawing as the preview and the gamma editor use them.
#include <gtest/gtest.h>

#include "kit/image_support.h"

namespace {

TEST(View, AnImageViewIsMadeAndTakesTheCallersKeys) {
  void* view = nullptr;
  ASSERT_EQ(kittest::CreateView()(&view, 1), 0);
  ASSERT_NE(view, nullptr);
  for (long key : {274L, 4096L, 4097L, 4098L, 4099L}) EXPECT_EQ(kittest::SetViewKey()(view, key, 0, 1, 4), 0) << key;
  EXPECT_EQ(kittest::SetViewKey()(view, 0, 0, 1, 4), -4502);
  EXPECT_EQ(kittest::SetViewKey()(view, 0x10000, 0, 1, 4), -4502);
  kittest::ReleaseView()(view);
  EXPECT_EQ(kittest::SetViewKey()(view, 4096, 0, 1, 0), -4501);
}

TEST(View, OnlyTheImageKindIsMade) {
  void* view = &view;
  EXPECT_EQ(kittest::CreateView()(&view, 2), -4501);
  EXPECT_EQ(view, nullptr);
  EXPECT_EQ(kittest::CreateView()(nullptr, 1), -4501);
  EXPECT_EQ(kittest::SetViewKey()(nullptr, 4096, 0, 1, 0), -4501);
}

// Without a drawing surface nothing is drawn, and the answer says so: the
// callers then fill the area gray.
TEST(View, DrawingAnswersThatNothingWasDrawn) {
  kittest::Image image;
  void* view = nullptr;
  ASSERT_EQ(kittest::CreateView()(&view, 1), 0);
  const long rect[4] = {0, 0, 10, 10};
  EXPECT_NE(kittest::DrawImage()(nullptr, nullptr, image.Handle(), view, 0x8000, rect, rect, 0, 0, 2, 0, 0), 0);
  kittest::ReleaseView()(view);
}

}  // namespace
