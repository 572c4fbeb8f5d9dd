// Events, mutexes, semaphores, critical sections, waits and interlocked operations.
#pragma once

#include "win32/types.h"
