// Global memory blocks (GlobalAlloc and its siblings) with a failure switch for tests.
#pragma once

#include "win32/types.h"
