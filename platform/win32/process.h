// Processes: CreateProcessA and ShellExecuteExA, waitable, with exit codes.
#pragma once

#include "win32/types.h"
