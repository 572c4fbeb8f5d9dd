// The host messages and settings of the device counters.
#pragma once

#include <cstdint>

// p1 the buffer size (16 bits, signed), p2 the buffer: the counter text.
constexpr uint16_t SDK_MSG_GET_COUNTER_TEXT = 0x656;
// p2 the text "a,b,c,d": sets the counters.
constexpr uint16_t SDK_MSG_SET_COUNTER_TEXT = 0x657;

// The mode setting: 1 reads the values the last scan reported, any other
// non-zero value the counter settings; 0 turns the messages off.
constexpr uint16_t SDK_TAG_COUNTER_MODE = 5777;
constexpr uint16_t SDK_TAG_COUNTERS[] = {1412, 1770, 1771, 1772};
// The tags whose scan messages report the counters, in counter order.
constexpr uint16_t SDK_TAG_REPORTED_COUNTERS[] = {1763, 1770, 1771, 1772};
