// The registry: HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept in one file under the root.
#pragma once

#include "win32/types.h"
