// The test program's dialog hooks: exported as the module's are, each
// notes its call and answers what the test set for it.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"

namespace zeftest {

struct HookCall {
  std::string hook;  // e.g. "HOOKED_exit"
  SDKDriverBaseC* driver;
  HWND window;
  bool operator==(const HookCall&) const = default;
};

// Every hook call since the last take, in order.
std::vector<HookCall> TakeHookCalls();
// The answers of the next calls of a hook, one per call; 0 once used up.
void ScriptHookAnswers(const std::string& hook, std::vector<long> answers);
// What a hook sees when it is called; none set: nothing.
using HookAction = std::function<void(SDKDriverBaseC&, HWND)>;
void SetHookAction(const std::string& hook, HookAction action);
void ClearHooks();

}  // namespace zeftest
