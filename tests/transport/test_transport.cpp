// The scripted test transport.
#include "transport/test_transport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace zeftest {

// Plays a device transport from a script and keeps a log of what was asked of it. Each overridden
// operation first goes through Record, which logs the call and raises the scripted failure, if
// there is one, before the operation changes any state or uses up an answer. The operation then
// takes the mutex again for its own part. That works because Record has released it by then; the
// mutex is not recursive, so Record must not be called with it held. A code of 0 removes a
// scripted failure.
void TestTransport::ScriptFailure(const std::string& operation, long code) {
  std::lock_guard<std::mutex> guard(mutex_);
  if (code == 0)
    failures_.erase(operation);
  else
    failures_[operation] = code;
}

void TestTransport::ScriptRead(std::vector<uint8_t> bytes) {
  std::lock_guard<std::mutex> guard(mutex_);
  reads_.push_back(std::move(bytes));
}

// The place in the list is not reset: after a new list is scripted, EnumNext goes on from the old
// index until EnumReset is called.
void TestTransport::ScriptDevices(std::vector<std::pair<std::string, std::string>> devices) {
  std::lock_guard<std::mutex> guard(mutex_);
  devices_ = std::move(devices);
}

void TestTransport::ScriptInquiry(std::vector<uint8_t> data) {
  std::lock_guard<std::mutex> guard(mutex_);
  inquiry_ = std::move(data);
}

std::vector<TransportCall> TestTransport::Calls() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return calls_;
}

std::vector<std::string> TestTransport::CallTexts() const {
  std::lock_guard<std::mutex> guard(mutex_);
  std::vector<std::string> texts;
  for (const TransportCall& call : calls_) texts.push_back(call.text);
  return texts;
}

std::vector<std::vector<uint8_t>> TestTransport::Writes() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return writes_;
}

// Only the log of calls is emptied; the written bytes and everything scripted stay.
void TestTransport::ClearCalls() {
  std::lock_guard<std::mutex> guard(mutex_);
  calls_.clear();
}

uint32_t TestTransport::GetTimeout() const {
  std::lock_guard<std::mutex> guard(mutex_);
  return timeout_;
}

void TestTransport::Record(const std::string& text) {
  long failure = 0;
  {
    std::lock_guard<std::mutex> guard(mutex_);
    // The call is logged before the failure is looked up, so a call that raises still appears in
    // the log.
    calls_.push_back(TransportCall{text, GetLockCount()});
    // The key is the text up to the first blank: "Read 100" looks up "Read". Without a blank, find
    // gives npos and substr keeps the whole text, as for "Close".
    const auto found = failures_.find(text.substr(0, text.find(' ')));
    if (found != failures_.end()) failure = found->second;
  }
  if (failure != 0) SDKThrow(failure);
}

void TestTransport::Open(uint32_t options) { Record("Open " + std::to_string(options)); }

void TestTransport::Close() { Record("Close"); }

void TestTransport::RescanBus() { Record("RescanBus"); }

void TestTransport::Select(const char* name) {
  const std::string text = name ? name : "";
  Record("Select " + text);
  // The flag changes only after Record has returned, so a scripted failure of Select leaves the
  // old flag. A null name is handled as an empty one.
  SetStateFlag(text == SDK_DEVICE_NONE ? 1 : 0);
}

void TestTransport::Deselect() { Record("Deselect"); }

uint32_t TestTransport::SetTimeout(uint32_t milliseconds) {
  Record("SetTimeout " + std::to_string(milliseconds));
  std::lock_guard<std::mutex> guard(mutex_);
  return std::exchange(timeout_, milliseconds);
}

void TestTransport::EnumReset() {
  Record("EnumReset");
  std::lock_guard<std::mutex> guard(mutex_);
  nextDevice_ = 0;
}

bool TestTransport::EnumNext(std::string* name, std::string* description) {
  Record("EnumNext");
  std::lock_guard<std::mutex> guard(mutex_);
  if (nextDevice_ >= devices_.size()) return false;
  // The index moves on even if both pointers are null, so a caller can skip an entry. At the end
  // of the list it stays put and further calls answer false.
  const auto& [deviceName, deviceDescription] = devices_[nextDevice_++];
  if (name) *name = deviceName;
  if (description) *description = deviceDescription;
  return true;
}

bool TestTransport::MatchInquiry(const char* hex, const char* mask, long length) {
  Record(std::string("MatchInquiry ") + (hex ? hex : "") + " " + (mask ? mask : "") + " " + std::to_string(length));
  if (GetStateFlag()) return true;
  std::lock_guard<std::mutex> guard(mutex_);
  return SDKInquiryMatches(inquiry_, hex, mask, length);
}

uint32_t TestTransport::Read(std::span<uint8_t> buffer) {
  Record("Read " + std::to_string(buffer.size()));
  std::lock_guard<std::mutex> guard(mutex_);
  if (reads_.empty()) {
    ADD_FAILURE() << "a read of " << buffer.size() << " bytes with no answer scripted";
    return 0;
  }
  // The whole answer leaves the queue, even if the buffer is smaller: 10 scripted bytes read into
  // a 4-byte buffer give 4, and the other 6 are not kept for the next Read. A shorter answer
  // leaves the rest of the buffer as it was.
  const std::vector<uint8_t> answer = std::move(reads_.front());
  reads_.pop_front();
  const size_t count = std::min(answer.size(), buffer.size());
  std::copy_n(answer.begin(), count, buffer.begin());
  return static_cast<uint32_t>(count);
}

void TestTransport::Write(std::span<const uint8_t> data) {
  Record("Write " + std::to_string(data.size()));
  std::lock_guard<std::mutex> guard(mutex_);
  // The bytes are copied, as the span refers to the caller's memory. A Write that raises its
  // scripted failure is in the call log but adds nothing here.
  writes_.emplace_back(data.begin(), data.end());
}

void TestTransport::LockDevice() { Record("LockDevice"); }

void TestTransport::UnlockDevice() { Record("UnlockDevice"); }

}  // namespace zeftest
