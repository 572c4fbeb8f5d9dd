// C runtime file opening on Windows paths, through the one path mapping.
#pragma once

#include "win32/types.h"
