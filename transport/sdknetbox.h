// How the network manager's operations refuse a request: with bit 0 of
// their flags the reason is shown in a box and the box's code answered,
// without it only the other code comes back.
#pragma once

#include <cstdint>

class SDKDriverBaseC;

constexpr uint32_t SDK_NET_FLAG_BOXES = 1;

long SDKNetworkRefusal(SDKDriverBaseC& driver, uint32_t flags, const char* text, long withBox, long withoutBox);
