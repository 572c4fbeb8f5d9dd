// Last error per thread, the system error codes and FormatMessageA.
#pragma once

#include "win32/types.h"
