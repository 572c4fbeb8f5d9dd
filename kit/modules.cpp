// Opening, connecting and closing image modules (29, 30, 70, 71, 72).
#include <memory>

#include "callback_module.h"
#include "elements.h"
#include "failure.h"
#include "lk1.h"
#include "module.h"

namespace {

// The flag of 29 that makes a callback module of the entry it is given.
constexpr long kCallbackFlag = 1;

long Close(LkModuleRecord* record, bool callbackOnly) {
  std::shared_ptr<lk::Module> module = lk::FindModule(record);
  if (!module || (callbackOnly && !module->IsCallback())) return SDK_ERR_NOT_SUPPORTED;
  if (!lk::Modules().Remove(lk::HandleOf(record->context))) return SDK_ERR_NOT_SUPPORTED;
  *record = LkModuleRecord{};
  return 0;
}

}  // namespace

// The record is cleared first, so a failed opening leaves no entry in it.
LK1_API long LkOpenModule(LkEntryFunc entry, const char* name, LkModuleRecord* record, long flag) {
  if (!record) return SDK_ERR_NOT_SUPPORTED;
  *record = LkModuleRecord{};
  return lk::Answer([&] {
    lk::CountAllocation();
    if (flag == kCallbackFlag) {
      if (!entry || (name && *name)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
      lk::EnterModule(std::make_shared<lk::CallbackModule>(), entry, record);
    } else {
      if (flag != 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
      lk::EnterModule(lk::MakeElement(name), nullptr, record);
    }
    return 0L;
  });
}

LK1_API long LkOpenSecondModule(long /*zero*/, const char* name, LkModuleRecord* record, long flag) {
  return LkOpenModule(nullptr, name, record, flag);
}

// Closes a module of either kind and clears its record.
LK1_API long LkCloseModule(LkModuleRecord* record) { return Close(record, false); }

LK1_API long LkCloseCallbackModule(LkModuleRecord* record) { return Close(record, true); }

LK1_API long LkConnectModule(LkModuleRecord* record, long /*zero*/, void* target) {
  std::shared_ptr<lk::Module> module = lk::FindModule(record);
  if (!module) return SDK_ERR_NOT_SUPPORTED;
  return lk::Answer([&] { return module->Connect(target); });
}
