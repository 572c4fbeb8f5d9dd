// The thread bracket of kit image work (305 begin, 304 end) and the
// preparation before a group of filter threads starts (282). Every object of
// the runtime carries its own state and the tables are locked, so a thread
// needs nothing set up before it uses them, nor taken down after.
#include "lk1.h"

LK1_API void LkPrepareThreads(void) {}
LK1_API void LkEndThreadWork(void) {}
LK1_API void LkBeginThreadWork(void) {}
