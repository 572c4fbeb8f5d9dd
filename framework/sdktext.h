// Small text services of the kit that several concepts share.
#pragma once

// Equal under ASCII case folding, as settings keys, section names and
// setting names compare. Null equals nothing, not even null.
bool SDKEqualsNoCase(const char* a, const char* b);

// Copies at most size - 1 characters of `text` and a zero byte into `out`;
// nothing for a null `out` or a size below 1. A null text is empty. Answers
// the number of characters copied.
long SDKCopyText(char* out, long size, const char* text);
