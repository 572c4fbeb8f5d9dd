/*
 * Builds what a module delivers from an image and the attributes asked of it. MakeOutput lays the
 * asked attributes over the image's and settles compression, planes and turns. It then either
 * copies the stored bytes or sends them through Decode, Turn and Encode, and corrects the
 * attributes to match the bytes. A refusal at any step is thrown, so no partial output is
 * returned.
 */
#include "image_output.h"

#include "failure.h"
#include "image_tags.h"
#include "jpeg_codec.h"
#include "packing.h"
#include "turn.h"

namespace lk {

namespace {

// The attributes that describe the data itself.
constexpr uint16_t kDataTags[] = {kTagImageWidth,      kTagImageLength, kTagBitsPerSample,
                                  kTagSamplesPerPixel, kTagCompression, kTagPlanarConfiguration};

// A negative attribute must not reach the cast, which would make a width of -1 into 4294967295.
uint32_t Count(int32_t value) {
  if (value < 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return static_cast<uint32_t>(value);
}

// Quarter turns clockwise that an orientation asks for.
int QuarterTurns(int32_t orientation) {
  // Orientation 1 gives 0 turns and 4 gives 3; 0 and 5 are refused.
  if (orientation < kOrientationUpright || orientation > kOrientationUpright + 3) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return orientation - kOrientationUpright;
}

Raster Decode(const ImageObject& image, long compression) {
  const AttributeSet& in = image.Attributes();
  if (compression == kCompressionJpeg) return DecodeJpeg(image.Data());
  if (compression != kCompressionNone) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Width has no default, while the other attributes do: a missing sample count or bit depth
  // counts as 1. A JPEG returns before this point, so its attributes are not consulted.
  const auto width = in.Find(kTagImageWidth);
  if (!width) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  RawLayout layout;
  layout.width = Count(*width);
  layout.samples = Count(in.Get(kTagSamplesPerPixel, 1));
  layout.bits = Count(in.Get(kTagBitsPerSample, 1));
  layout.planeLength = Count(in.Get(kTagImageLength, 0));
  layout.separatePlanes = in.Get(kTagPlanarConfiguration, kPlanarChunky) == kPlanarSeparate;
  layout.lowBitFirst = in.Get(kTagFillOrder, kFillOrderHighBitFirst) == kFillOrderLowBitFirst;
  return Unpack(layout, image.Data());
}

std::vector<uint8_t> Encode(const Raster& raster, long compression, bool separatePlanes, bool lowBitFirst) {
  if (compression == kCompressionJpeg) return EncodeJpeg(raster);
  if (compression != kCompressionNone) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return Pack(raster, separatePlanes, lowBitFirst);
}

void SwapResolutions(AttributeSet& attributes) {
  // X is read before it is overwritten, so that Y can still receive it.
  const auto x = attributes.Find(kTagXResolution);
  attributes.Put(kTagXResolution, attributes.Find(kTagYResolution));
  attributes.Put(kTagYResolution, x);
}

}  // namespace

ImageOutput MakeOutput(const ImageObject& image, const AttributeSet& asked) {
  if (image.Failure()) SDKThrow(image.Failure());
  const AttributeSet& in = image.Attributes();
  ImageOutput output;
  output.attributes = in;
  output.attributes.Overlay(asked);

  const long inCompression = in.Get(kTagCompression, kCompressionNone);
  const long outCompression = asked.Get(kTagCompression, inCompression);
  const long inPlanar = in.Get(kTagPlanarConfiguration, kPlanarChunky);
  const long outPlanar = asked.Get(kTagPlanarConfiguration, inPlanar);
  const int turns = QuarterTurns(asked.Get(kTagOrientation, in.Get(kTagOrientation, kOrientationUpright)));
  // With one sample per pixel both plane layouts hold the same bytes, so asking for the other one
  // is no reason to decode.
  const bool samePlanes = in.Get(kTagSamplesPerPixel, 1) == 1 || outPlanar == inPlanar;
  if (output.attributes.Has(kTagOrientation)) output.attributes.Set(kTagOrientation, kOrientationUpright);

  if (image.Data().empty() || (outCompression == inCompression && turns == 0 && samePlanes)) {
    // The bytes stay as they were, so asked values must not describe them: an asked width of 500
    // over an image of 300 goes back to 300.
    for (uint16_t tag : kDataTags) output.attributes.Put(tag, in.Find(tag));
    CountAllocation();
    output.bytes = image.Data();
    return output;
  }

  const Raster turned = Turn(Decode(image, inCompression), turns);
  const bool lowBitFirst = in.Get(kTagFillOrder, kFillOrderHighBitFirst) == kFillOrderLowBitFirst;
  output.bytes = Encode(turned, outCompression, outPlanar == kPlanarSeparate, lowBitFirst);
  output.attributes.Set(kTagImageWidth, static_cast<int32_t>(turned.width));
  output.attributes.Set(kTagImageLength, static_cast<int32_t>(turned.length));
  output.attributes.Set(kTagSamplesPerPixel, static_cast<int32_t>(turned.samples));
  output.attributes.Set(kTagBitsPerSample, static_cast<int32_t>(turned.bits));
  output.attributes.Set(kTagCompression, outCompression);
  // A single-sample output gets this tag only if it already had one. A JPEG says chunky even when
  // separate planes were asked for, since EncodeJpeg takes no plane choice.
  if (turned.samples > 1 || output.attributes.Has(kTagPlanarConfiguration)) {
    output.attributes.Set(kTagPlanarConfiguration, outCompression == kCompressionJpeg ? kPlanarChunky : outPlanar);
  }
  // The raster's sides are already exchanged, but the resolutions are not part of it: after one
  // turn, X 300 and Y 600 become X 600 and Y 300.
  if (turns % 2) SwapResolutions(output.attributes);
  return output;
}

}  // namespace lk
