// INI profile files (GetPrivateProfileStringA and its siblings).
#pragma once

#include "win32/types.h"
