// Modules: LoadLibraryA, GetProcAddress, module handles and names, built-in stand-in libraries.
#pragma once

#include "win32/types.h"
