// The scanner driver over the scripted test transport: the transport's
// reads and writes take the place of the device I/O routing, so a test
// scripts the scanner's bytes and reads back every byte the driver wrote.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "device/krv400.h"
#include "device/scanner_replies.h"
#include "transport/on_test_transport.h"
#include "win32/clock.h"

namespace zeftest {

using ScriptedDriver = OnTestTransport<KRV400DriverC>;

// The scanner's answer to a command: a reply header that announces
// `data`, then `data`.
inline void ScriptReply(TestTransport& scanner, const char* word, const std::string& data = "") {
  char digits[8];
  std::snprintf(digits, sizeof digits, "%07zx", data.size());
  scanner.ScriptRead(ReplyHeader(word, 'x', digits));
  if (!data.empty()) scanner.ScriptRead(AsBytes(data));
}

// The same for the first command of a session, which the scanner accepts
// first.
inline void ScriptOpeningReply(TestTransport& scanner, const char* word, const std::string& data = "") {
  scanner.ScriptRead({KRV_ACK_ACCEPT});
  ScriptReply(scanner, word, data);
}

// The model check as the device opening makes it, for the configured model.
inline bool Identify(KRV400DriverC& driver, long model) {
  driver.SetModelId(model);
  return driver.IdentifyModel(nullptr);
}

// The capability set-up of the driver start, for the configured model.
inline void SetUpCapabilities(KRV400DriverC& driver, long model) {
  driver.SetModelId(model);
  driver.InitCapabilities();
}

// The process-wide capability table, as it was when the keeper was made,
// is put back when it goes: a driver start writes into it.
class CapabilityTableKeeper {
 public:
  CapabilityTableKeeper() {
    const SDKDefPair* pair = KRV400ConfigRecords;
    do saved_.push_back(*pair);
    while ((pair++)->key != SDK_DEF_END);
  }
  ~CapabilityTableKeeper() { std::copy(saved_.begin(), saved_.end(), KRV400ConfigRecords); }
  CapabilityTableKeeper(const CapabilityTableKeeper&) = delete;
  CapabilityTableKeeper& operator=(const CapabilityTableKeeper&) = delete;

 private:
  std::vector<SDKDefPair> saved_;
};

// A driver whose command session is closed, as after "FIN ", and whose
// waits run on a virtual clock; the calls and writes of that "FIN " are
// not counted.
class ExchangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    driver_.ScriptRead(ReplyHeader("FIN "));
    driver_.SendFinish();
    driver_.ClearCalls();
    writesBefore_ = driver_.Writes().size();
  }

  // The bytes of every write since SetUp.
  std::vector<std::string> WrittenTexts() const {
    const auto writes = driver_.Writes();
    std::vector<std::string> texts;
    for (size_t i = writesBefore_; i < writes.size(); ++i) texts.push_back(AsText(writes[i]));
    return texts;
  }

  CapabilityTableKeeper table_;
  zefwin::ScopedVirtualClock clock_{1000};
  ScriptedDriver driver_;
  size_t writesBefore_ = 0;
};

}  // namespace zeftest
