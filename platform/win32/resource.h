// Resources of a module: FindResourceA, LoadResource, LoadStringA.
#pragma once

#include "win32/types.h"
