// The dialog hooks: exported functions of the module found by a name made
// of the dialog's name and the event.
#include "ui/sdkdlghook.h"

#include <string>

#include "win32/module.h"

namespace {

// The longest hook name that is looked up, terminator included.
constexpr size_t kHookNameSize = 128;

// The export of that name, or null for none and for a name too long: a
// name cut to size could find another dialog's hook.
FARPROC FindHook(const std::string& hook) {
  if (hook.size() >= kHookNameSize) return nullptr;
  return GetProcAddress(SDKDriverBaseC::GetInstance(), hook.c_str());
}

}  // namespace

long SDKCallDialogHandler(const char* name, const char* event, SDKDriverBaseC* driver, HWND window,
                          bool underscore) {
  if (!name || !*name || !event || !*event) return 0;
  const std::string plain = std::string(name) + (underscore ? "_" : "") + event;
  FARPROC hook = FindHook(plain);
  if (!hook) hook = FindHook("_" + plain + "@8");
  if (!hook) return 0;
  return zefwin::ProcAs<SDKDialogHandler>(hook)(driver, window);
}

void SDKDriverBaseC::CallExitCancelHook(const char* dialog) {
  SDKCallDialogHandler(dialog, "exitcancel", this, nullptr, true);
}
