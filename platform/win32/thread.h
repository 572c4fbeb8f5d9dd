// Threads: CreateThread, exit codes, thread ids and priorities.
#pragma once

#include "win32/types.h"
