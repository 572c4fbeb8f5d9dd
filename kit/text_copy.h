// Copying a text into a caller's buffer of a given size.
#pragma once

namespace lk {

// Copies as much of text as fits in size bytes with a terminator and answers
// the number of characters copied. Writes nothing when the buffer is null or
// size is below 1; a null text copies as an empty one.
long CopyText(char* buffer, long size, const char* text);

}  // namespace lk
