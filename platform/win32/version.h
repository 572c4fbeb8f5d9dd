// File version information and the Windows version.
#pragma once

#include "win32/types.h"
