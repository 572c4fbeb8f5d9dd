// Tick count, sleeping, local time, and the virtual clock that tests install.
#pragma once

#include "win32/types.h"
