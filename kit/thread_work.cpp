// The thread bracket and preparation (282, 304, 305), as lk1.h tells.
#include "lk1.h"

LK1_API void LkPrepareThreads(void) {}
LK1_API void LkEndThreadWork(void) {}
LK1_API void LkBeginThreadWork(void) {}
