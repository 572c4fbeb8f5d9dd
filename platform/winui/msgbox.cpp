#include "winui/msgbox.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <utility>

#include "win32/error.h"

namespace zefwin {
namespace {

// Boxes can come from any thread; the script, the record and the presenter
// are shared and kept under one lock, which is not held while a presenter
// runs.
struct MessageBoxState {
  std::mutex lock;
  std::deque<int> script;
  std::vector<MessageBoxCall> calls;
  MessageBoxPresenter presenter;
};

MessageBoxState& State() {
  static MessageBoxState* state = new MessageBoxState;  // never destroyed: boxes may come at exit
  return *state;
}

}  // namespace

std::vector<int> MessageBoxButtons(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
      return {IDOK, IDCANCEL};
    case MB_ABORTRETRYIGNORE:
      return {IDABORT, IDRETRY, IDIGNORE};
    case MB_YESNOCANCEL:
      return {IDYES, IDNO, IDCANCEL};
    case MB_YESNO:
      return {IDYES, IDNO};
    case MB_RETRYCANCEL:
      return {IDRETRY, IDCANCEL};
    default:
      return {IDOK};
  }
}

int MessageBoxDefaultAnswer(UINT type) {
  const std::vector<int> buttons = MessageBoxButtons(type);
  const size_t index = (type & MB_DEFMASK) >> 8;
  return index < buttons.size() ? buttons[index] : buttons.front();
}

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().presenter = std::move(presenter);
}

void ScriptMessageBoxAnswers(std::vector<int> answers) {
  std::lock_guard<std::mutex> guard(State().lock);
  State().script.assign(answers.begin(), answers.end());
}

std::vector<MessageBoxCall> TakeMessageBoxCalls() {
  std::lock_guard<std::mutex> guard(State().lock);
  return std::exchange(State().calls, {});
}

}  // namespace zefwin

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  zefwin::MessageBoxState& state = zefwin::State();
  zefwin::MessageBoxCall call{owner, text ? text : "", caption ? caption : "Error", type, 0};
  const std::vector<int> buttons = zefwin::MessageBoxButtons(type);
  zefwin::MessageBoxPresenter presenter;
  {
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.script.empty()) {
      call.answer = state.script.front();
      state.script.pop_front();
    } else {
      presenter = state.presenter;
    }
  }
  if (!call.answer) call.answer = presenter ? presenter(call) : zefwin::MessageBoxDefaultAnswer(type);
  // An answer that is not a button of the box is what closing it gives.
  if (std::find(buttons.begin(), buttons.end(), call.answer) == buttons.end()) {
    const bool cancellable = std::find(buttons.begin(), buttons.end(), IDCANCEL) != buttons.end();
    call.answer = cancellable ? IDCANCEL : zefwin::MessageBoxDefaultAnswer(type);
  }
  std::lock_guard<std::mutex> guard(state.lock);
  state.calls.push_back(call);
  return call.answer;
}

BOOL WINAPI MessageBeep(UINT) { return TRUE; }
