// The device's own preview: the preview function that the setting
// "PreviewCallback" holds, which scans a preview page into a kit image
// (KRV400DriverC::RunKitImageSession) and hands it to the preview window,
// and the callback through which the preview window reaches that image.
//
// Both run on the host thread: the preview function inside the preview
// button's action, the image callback inside the preview window's
// messages.
#pragma once

#include <cstdint>

#include "include/sdk.h"
#include "win32/types.h"

// What the preview window's callback answers besides 0.
constexpr long SDK_ERR_NO_PREVIEW_IMAGE = -5012;    // the callback has no image
constexpr long SDK_ERR_PREVIEW_UNHANDLED = -4602;   // a message it does not handle

// The preview window's messages to the callback: the low 16 bits of the
// message word; the high 16 bits carry a key.
constexpr uint16_t SDK_PREVIEW_CREATE_VIEW = 1;
constexpr uint16_t SDK_PREVIEW_DESTROY_VIEW = 2;
constexpr uint16_t SDK_PREVIEW_GET_KEY = 3;  // parameter: where the value goes
constexpr uint16_t SDK_PREVIEW_SET_KEY = 4;  // parameter: the value
constexpr uint16_t SDK_PREVIEW_DRAW = 5;     // parameter: an SDKPreviewDrawRequest

// The request of message 5 (40 bytes): the device context and the client
// and clip rectangles (left, top, right, bottom) to draw in.
struct SDKPreviewDrawRequest {
  uint32_t size;  // SDK_PREVIEW_DRAW_REQUEST_SIZE
  void* dc;
  int32_t client[4];
  int32_t clip[4];
};
constexpr uint32_t SDK_PREVIEW_DRAW_REQUEST_SIZE = 40;
static_assert(sizeof(SDKPreviewDrawRequest) == SDK_PREVIEW_DRAW_REQUEST_SIZE, "the request crosses the module boundary");

// The preview function, called with the instance block of the driver whose
// dialog asks for a preview; the window and the number are not used. 0, or
// the session's error code. Without a scanner driver behind the block it
// answers 0 and does nothing.
long WINAPI DevicePreviewCallback(SDKInstanceBlock* block, HWND window, long number);

// The preview window's callback, installed with the preview image as its
// context (message 0x126): 1 makes its view object anew (also as the
// callback is installed), 2 destroys it (also as it is dropped), 3 reads
// an image attribute (256 and 257 as one long, 282 and 283 as numerator
// and denominator), 4 sets a view key, 5 draws. It keeps one view object
// of its own for the process.
long WINAPI DevicePreviewImageFunc(long message, long parameter, void* context);
