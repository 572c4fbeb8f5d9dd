// The preview window's callback on the device's preview image: what each
// message answers, the image's size and resolution read from the image,
// and a view made when one is needed.
#include <gtest/gtest.h>

#include <cstdint>

#include "device/krv400preview.h"
#include "kit/lk1.h"

namespace {

// Packs a message as the callback expects it: the number in the low 16 bits, the key above. Key
// 256 becomes 0x01000000 with the number in its low half. The key is widened to uint32_t first,
// because a uint16_t would be shifted as an int and keys from 0x8000 on would overflow it.
long Message(uint16_t number, uint16_t key = 0) { return static_cast<long>(uint32_t{key} << 16 | number); }

class PreviewImageCallbackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(LkCreateImage(&image_), 0);
    LkSetImageAttribute(image_, 256, 640);
    LkSetImageAttribute(image_, 257, 480);
    // 300/1 and 1200/7, as the image keeps a rational.
    LkSetImageAttribute(image_, 282, 0x1012C);
    // The low half is the numerator, the high half the denominator: 0x704B0 is 7 in the high half
    // and 0x04B0, which is 1200, in the low one.
    LkSetImageAttribute(image_, 283, 0x704B0);
    // Present in the image although the callback does not offer it, so the refusal of key 258
    // below cannot come from a missing attribute.
    LkSetImageAttribute(image_, 258, 8);
  }
  void TearDown() override {
    // The view is kept behind the callback and not in this fixture, so it would outlive the test.
    // It goes before the image it may have been made for; without a view the message answers 0 all
    // the same.
    DevicePreviewImageFunc(Message(SDK_PREVIEW_DESTROY_VIEW), 0, nullptr);
    LkReleaseImage(image_);
  }

  void* image_ = nullptr;
};

TEST_F(PreviewImageCallbackTest, TheSizeIsOneLongAndAResolutionItsNumeratorAndDenominator) {
  long width = 0;
  long length = 0;
  // A resolution fills two longs through the one pointer, so the caller must provide room for
  // both.
  long x[2] = {0, 0};
  long y[2] = {0, 0};
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_GET_KEY, 256), reinterpret_cast<long>(&width), image_), 0);
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_GET_KEY, 257), reinterpret_cast<long>(&length), image_), 0);
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_GET_KEY, 282), reinterpret_cast<long>(x), image_), 0);
  // 1200/7 has no whole quotient and unequal parts, so dividing or swapping them would show.
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_GET_KEY, 283), reinterpret_cast<long>(y), image_), 0);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(length, 480);
  EXPECT_EQ(x[0], 300);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(y[0], 1200);
  EXPECT_EQ(y[1], 7);
}

struct Answer {
  const char* what;
  long message;
  bool withImage;
  long answer;
};

// Takes the fixture along with the parameter, so each case starts with a new image and without a
// view.
class PreviewImageAnswerTest : public PreviewImageCallbackTest, public ::testing::WithParamInterface<Answer> {};

TEST_P(PreviewImageAnswerTest, EachMessageAnswersAsItShould) {
  const Answer& a = GetParam();
  // Serves as the target of a key and also as the draw request. Being zero, it gives that request
  // a size of 0, which is what makes it too short.
  long value[2] = {0, 0};
  EXPECT_EQ(DevicePreviewImageFunc(a.message, reinterpret_cast<long>(value), a.withImage ? image_ : nullptr),
            a.answer);
}

// Without an image, -5012 answers the messages that need one; destroying the view does not. -4502
// is a key that is refused, -4602 a message the callback does not handle. SetKeyMakesTheView sends
// no CreateView before it, so its 0 shows that the view is made on demand.
INSTANTIATE_TEST_SUITE_P(
    Messages, PreviewImageAnswerTest,
    ::testing::Values(Answer{"CreateView", Message(SDK_PREVIEW_CREATE_VIEW), true, 0},
                      Answer{"CreateViewWithoutImage", Message(SDK_PREVIEW_CREATE_VIEW), false, -5012},
                      Answer{"DestroyViewWithoutView", Message(SDK_PREVIEW_DESTROY_VIEW), false, 0},
                      Answer{"KeyBelowTheImageKeys", Message(SDK_PREVIEW_GET_KEY, 100), true, -4502},
                      Answer{"KeyNotOffered", Message(SDK_PREVIEW_GET_KEY, 258), true, -4502},
                      Answer{"KeyWithoutImage", Message(SDK_PREVIEW_GET_KEY, 256), false, -5012},
                      Answer{"SetKeyMakesTheView", Message(SDK_PREVIEW_SET_KEY, 4096), true, 0},
                      Answer{"SetKeyTheViewRefuses", Message(SDK_PREVIEW_SET_KEY, 0), true, -4502},
                      Answer{"SetKeyWithoutImage", Message(SDK_PREVIEW_SET_KEY, 4096), false, -5012},
                      Answer{"DrawWithAShortRequest", Message(SDK_PREVIEW_DRAW), true, -4501},
                      Answer{"DrawWithoutImage", Message(SDK_PREVIEW_DRAW), false, -5012},
                      Answer{"ColourPick", Message(6), true, -4602},
                      Answer{"NoMessage", Message(0), true, -4602}),
    [](const auto& param) { return param.param.what; });

// The kit cannot draw yet; its answer goes back, so that the window shows
// the area gray.
TEST_F(PreviewImageCallbackTest, ADrawRequestIsAnsweredWithTheKitsDrawing) {
  // Carries its full size, unlike the zeroed request in the table above.
  SDKPreviewDrawRequest request{SDK_PREVIEW_DRAW_REQUEST_SIZE, nullptr, {0, 0, 100, 80}, {0, 0, 100, 80}};
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_DRAW), reinterpret_cast<long>(&request), image_), -4501);
}

TEST_F(PreviewImageCallbackTest, AnImageWithoutTheAttributeAnswersTheKitsFailure) {
  void* empty = nullptr;
  ASSERT_EQ(LkCreateImage(&empty), 0);
  // Any value that a failed read must leave alone; it is checked again after the call.
  long width = 7;
  EXPECT_EQ(DevicePreviewImageFunc(Message(SDK_PREVIEW_GET_KEY, 256), reinterpret_cast<long>(&width), empty), -4502);
  EXPECT_EQ(width, 7);
  LkReleaseImage(empty);
}

}  // namespace
