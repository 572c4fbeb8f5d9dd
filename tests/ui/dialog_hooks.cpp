/*
 * Every exported hook funnels into one recorder, which notes the call, runs the action set for
 * that hook and then hands out its next scripted answer. Calls, actions and answers share one
 * state, so a test scripts its hooks before it runs a dialog, takes the calls afterwards and
 * clears the state between tests.
 */
#include "dialog_hooks.h"

#include <deque>
#include <functional>

namespace zeftest {
namespace {

struct Hooks {
  std::vector<HookCall> calls;
  std::map<std::string, std::deque<long>> answers;
  std::map<std::string, HookAction> actions;
};

Hooks& State() {
  static Hooks hooks;
  return hooks;
}

long Called(const char* hook, SDKDriverBaseC* driver, HWND window) {
  Hooks& hooks = State();
  hooks.calls.push_back({hook, driver, window});
  if (auto action = hooks.actions.find(hook); action != hooks.actions.end() && driver) action->second(*driver, window);
  // Looked up after the action has run, so an action can still script the answer to the call it is
  // running in.
  std::deque<long>& answers = hooks.answers[hook];
  if (answers.empty()) return 0;
  const long answer = answers.front();
  answers.pop_front();
  return answer;
}

}  // namespace

std::vector<HookCall> TakeHookCalls() { return std::exchange(State().calls, {}); }

// Replaces the hook's queue rather than adding to it, so answers left from an earlier script are
// dropped.
void ScriptHookAnswers(const std::string& hook, std::vector<long> answers) {
  State().answers[hook] = std::deque<long>(answers.begin(), answers.end());
}

void SetHookAction(const std::string& hook, HookAction action) { State().actions[hook] = std::move(action); }

void ClearHooks() { State() = Hooks{}; }

}  // namespace zeftest

#define ZEFTEST_HOOK(name) \
  extern "C" ZEFWIN_EXPORT long WINAPI name(SDKDriverBaseC* driver, HWND window) { \
    return zeftest::Called(#name, driver, window);                                 \
  }

ZEFTEST_HOOK(HOOKED_start)
ZEFTEST_HOOK(HOOKED_exit)
ZEFTEST_HOOK(HOOKED_OnCancel)
ZEFTEST_HOOK(HOOKED_exitcancel)
ZEFTEST_HOOK(MODELED_start)
ZEFTEST_HOOK(MODELED_exitcancel)
ZEFTEST_HOOK(MODELED_152_exitcancel)
ZEFTEST_HOOK(KEEPWINDOW_start)
ZEFTEST_HOOK(FLOATING_start)
ZEFTEST_HOOK(FLOATING_exitcancel)
ZEFTEST_HOOK(CONFIGUREDIALOG_start)
