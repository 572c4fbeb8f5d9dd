// Small text services of the kit that several concepts share: case-folded
// comparison, the bounded copy into a caller's buffer, the rotating scratch
// buffers and the translation of a shown text.
#pragma once

#include <cstddef>

// The size of a scratch buffer, terminator included: the longest text that
// a translation or a choice text gives the host.
constexpr size_t SDK_SCRATCH_SIZE = 1024;

// Equal under ASCII case folding, as settings keys, section names and
// setting names compare. Null equals nothing, not even null.
bool SDKEqualsNoCase(const char* a, const char* b);

// Copies at most size - 1 characters of the source (null reads as "") and
// a terminator; nothing for size 0. Answers the destination.
char* CopyStringBounded(char* destination, const char* source, size_t size);

// CopyStringBounded for a caller that gives a signed size and wants the
// number of characters copied; nothing for a null `out` or a size below 1.
long SDKCopyText(char* out, long size, const char* text);

// The next of four rotating buffers of SDK_SCRATCH_SIZE bytes of the
// calling thread: a text there stays valid for three further calls.
char* GetScratchBuffer();

// A text as the user reads it, in a scratch buffer (cut to its size); null
// for null. The caller holds the driver's resource guard.
const char* SDKTranslateText(const char* text);
