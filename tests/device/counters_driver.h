// The scanner driver started over the scripted transport as a scanner that
// is not simulated, for the consumable counters: the dialog runner answers
// as the test's user would and records each request, the module's strings
// are the test's, and the scanner's replies are scripted in turn. The
// command session is closed, as after "FIN ", when the test begins.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "device/scripted_driver.h"
#include "device/started_driver.h"
#include "framework/sdktext.h"
#include "support/temp_root.h"
#include "transport/on_test_transport.h"

namespace zeftest {

struct DialogRequest {
  HWND owner;
  std::string dialog;
  uint32_t flags;
  // What the warning dialog would show.
  std::string counterString;
};

// A driver whose dialogs and module strings are the test's.
template <class Driver>
class ScriptedUser : public Driver {
 public:
  long RunDialog(HWND owner, const char* dialog, uint32_t flags) override {
    requests.push_back({owner, dialog, flags, this->CounterString.GetValueText(0, 0)});
    if (user) user(*this);
    return answer;
  }
  int LoadString(HINSTANCE, UINT id, char* buffer, int size) override {
    const auto found = strings.find(id);
    return found == strings.end() ? 0 : static_cast<int>(SDKCopyText(buffer, size, found->second.c_str()));
  }

  std::vector<DialogRequest> requests;
  // What the user does in the dialog before it ends with `answer`.
  std::function<void(KRV400DriverC&)> user;
  long answer = 0;
  std::map<UINT, std::string> strings;
};

class CountersDriver : public ScriptedUser<OnTestTransport<StartedDriver>> {
 public:
  CountersDriver() {
    Start();
    SetStateFlag(0);
    ScriptRead(ReplyHeader("FIN "));
    SendFinish();
    ForgetTraffic();
  }

  // Calls and writes so far are not looked at again.
  void ForgetTraffic() {
    ClearCalls();
    writesSeen_ = Writes().size();
  }
  // The 4-character words of the commands written since then, in order.
  std::vector<std::string> Commands() const {
    const std::vector<std::vector<uint8_t>> writes = Writes();
    std::vector<std::string> words;
    for (size_t i = writesSeen_; i < writes.size(); ++i)
      if (writes[i].size() == KRV_COMMAND_HEADER_SIZE) words.push_back(AsText(writes[i]).substr(0, KRV_CMD_WORD_SIZE));
    return words;
  }

 private:
  size_t writesSeen_ = 0;
};

// A RESA data block with these counters.
inline std::string CounterBlock(long glass, long simplex, long duplex, long roller) {
  char text[80];
  std::snprintf(text, sizeof text, "#FB CNT i%07ld#ADFSCNTi%07ld#ADFDCNTi%07ld#ADFRKITi%07ld", glass, simplex, duplex,
                roller);
  return text;
}

// The module's strings of the two boxes of "Clear Counter", as the tests
// give them.
constexpr const char* kConfirmClearText = "Reset the roller counter?";
constexpr const char* kChooseRollerRowText = "Choose the roller row.";
inline std::map<UINT, std::string> ClearCounterStrings() {
  return {{1136, kConfirmClearText}, {1137, kChooseRollerRowText}};
}

class CountersTest : public RootTest {
 protected:
  CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{1000};
  CountersDriver driver_;
};

}  // namespace zeftest
