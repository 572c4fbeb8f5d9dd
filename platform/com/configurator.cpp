// The filter configurator: a filter's own settings dialog, answered as the
// test scripted.
#include <mutex>
#include <new>
#include <optional>
#include <string>

#include "com/com_base.h"
#include "com/imaging_classes.h"
#include "com/wide_text.h"

namespace zefwin {

namespace {

std::mutex g_scriptLock;              // guards g_script: a test scripts while another thread may configure
std::optional<std::string> g_script;  // none: Cancel

class FilterConfigurator final : public ComBase<IFilterConfigurator> {
 public:
  HRESULT WINAPI Configure(IImageFilter* filter, SHORT, LONG* result) override {
    if (!filter || !result) return E_POINTER;
    std::optional<std::string> answer;
    {
      const std::lock_guard<std::mutex> hold(g_scriptLock);
      answer = g_script;
    }
    *result = 0;
    if (!answer) return S_OK;
    BSTR text = WideBstr(*answer);
    const HRESULT set = filter->SetSettings(text);
    SysFreeString(text);
    if (FAILED(set)) return set;
    *result = 1;
    return S_OK;
  }

 protected:
  bool Answers(REFIID iid) const override { return iid == IID_IUnknown || iid == IID_IFilterConfigurator; }
};

}  // namespace

IUnknown* NewFilterConfigurator() { return new (std::nothrow) FilterConfigurator(); }

}  // namespace zefwin

ZEFWIN_API void ZefComScriptConfigurator(const char* settingsText) {
  const std::lock_guard<std::mutex> hold(zefwin::g_scriptLock);
  if (settingsText)
    zefwin::g_script = settingsText;
  else
    zefwin::g_script.reset();
}
