/*
 * Forwards a connection to the function held in the module's own record.
 */
#include "callback_module.h"

#include "include/sdk.h"

namespace lk {

long CallbackModule::Connect(void* target) {
  const LkModuleRecord& record = Record();
  return record.entry(record.context, ZEF_DRV_SDRIVER, 0, target);
}

}  // namespace lk
