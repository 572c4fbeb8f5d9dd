// The module's own use of the kit runtime's default message handling, and
// the kit's text translation.
#pragma once

#include <string>

#include "include/sdk.h"

// The kit runtime's default handling of a host message: the module answers
// 0x221 itself with its instance handle through p2; every other message goes
// to the kit runtime.
long SDKKitDefaultMessage(SDKInstanceBlock* block, long code, long p1, void* p2);

// A text as the user reads it: its translation in the kit runtime's
// localisation, or the text itself when there is none.
std::string SDKTranslate(const char* text);
