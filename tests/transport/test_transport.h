// A transport for tests: every operation it carries is recorded with the
// device lock count at that moment, and answers as the test scripted it.
// Tests of the driver's device opening and of the scanner exchange reuse it
// (library zef_test_transport); as a virtual base of SDKDevC it can be one
// of the layers of a test driver.
#pragma once

#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "include/sdkdev.h"

namespace zeftest {

struct TransportCall {
  std::string text;  // "Open 0", "Select SCSI 3", "Read 100", "Write 3", "LockDevice" ...
  long lockCount;    // the device lock count when the call came in
};

// Calls may come from several threads (a scan thread and the host thread):
// the record and the script are guarded by one mutex.
class TestTransport : public virtual SDKDevC {
 public:
  // The operation (the first word of a recorded call: "Select", "Read",
  // "LockDevice" ...) raises `code` from now on; 0 ends that.
  void ScriptFailure(const std::string& operation, long code);
  // The next Read answers these bytes: as many as its buffer holds.
  void ScriptRead(std::vector<uint8_t> bytes);
  // What EnumNext lists after each EnumReset: {name, description} pairs.
  void ScriptDevices(std::vector<std::pair<std::string, std::string>> devices);
  // The selected device's INQUIRY data, which MatchInquiry compares.
  void ScriptInquiry(std::vector<uint8_t> data);

  std::vector<TransportCall> Calls() const;
  // Only the texts of the calls.
  std::vector<std::string> CallTexts() const;
  // The bytes of every Write, in order.
  std::vector<std::vector<uint8_t>> Writes() const;
  void ClearCalls();
  // The time-out set last (SetTimeout answers the one before).
  uint32_t GetTimeout() const;

  void Open(uint32_t options) override;
  void Close() override;
  void RescanBus() override;
  // "None" sets the null-device flag, any other name clears it.
  void Select(const char* name) override;
  void Deselect() override;
  uint32_t SetTimeout(uint32_t milliseconds) override;
  void EnumReset() override;
  bool EnumNext(std::string* name, std::string* description) override;
  // True while the null-device flag is set, else the scripted INQUIRY data
  // against the pattern.
  bool MatchInquiry(const char* hex, const char* mask, long length) override;
  // A read with nothing scripted is a test failure and answers 0 bytes.
  uint32_t Read(std::span<uint8_t> buffer) override;
  void Write(std::span<const uint8_t> data) override;
  void LockDevice() override;
  void UnlockDevice() override;

 private:
  // Records the call, then raises the operation's scripted failure.
  void Record(const std::string& text);

  mutable std::mutex mutex_;
  std::vector<TransportCall> calls_;
  std::map<std::string, long> failures_;
  std::deque<std::vector<uint8_t>> reads_;
  std::vector<std::vector<uint8_t>> writes_;
  std::vector<std::pair<std::string, std::string>> devices_;
  size_t nextDevice_ = 0;
  std::vector<uint8_t> inquiry_;
  uint32_t timeout_ = 0;
};

}  // namespace zeftest
