// The resource guard: the kit runtime shows and translates the module's
// texts while one is held.
#include "framework/sdkdrvr.h"
#include "kit/lk1.h"

SDKResourceGuardC::SDKResourceGuardC(SDKDriverBaseC* driver) : driver_(driver) {
  if (driver_ && driver_->resourceNesting_++ == 0) LkSelectResourceModule(driver_->GetModuleName().c_str());
}

SDKResourceGuardC::~SDKResourceGuardC() {
  if (driver_ && --driver_->resourceNesting_ == 0) LkSelectResourceModule(nullptr);
}
