// The run-length code of the sharing protocol: an item may travel in this
// form instead of its plain bytes.
//
// Form: a byte r, the r run bytes (ascending), then the body. In the body a
// byte that is not a run byte stands for itself; a run byte b is followed by
// a count k, one byte when k is 1 to 255, else the byte 0 and k as a
// little-endian u16 (a stretch of more than 65535 is several runs). A byte
// value is a run byte when at least 11 of its occurrences repeat the byte
// before them and they are more than half of its occurrences; the byte
// before the first counts as 0.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Encodes `plain`; the encoder keeps no state between calls.
std::vector<uint8_t> SDKRunLengthEncode(std::span<const uint8_t> plain);

// Decodes `coded`. A form that ends inside its run-byte list decodes to
// nothing; a run byte at the very end stops the decoding with what was
// decoded before it; a count of 0 stands for nothing. Nothing when the plain
// form would grow past `limit` bytes: a short form may stand for a huge one.
std::optional<std::vector<uint8_t>> SDKRunLengthDecode(std::span<const uint8_t> coded, size_t limit);
