// Environment variables, computer and user names, MulDiv.
#pragma once

#include "win32/types.h"
