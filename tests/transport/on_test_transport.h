// A driver object whose local device is the scripted test transport: every
// operation that both the driver's transports and the test transport carry
// is the test transport's.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "transport/test_transport.h"

namespace zeftest {

template <class Driver>
class OnTestTransport : public Driver, public TestTransport {
 public:
  void Open(uint32_t options) override { TestTransport::Open(options); }
  void Close() override { TestTransport::Close(); }
  void RescanBus() override { TestTransport::RescanBus(); }
  void Select(const char* name) override { TestTransport::Select(name); }
  void Deselect() override { TestTransport::Deselect(); }
  uint32_t SetTimeout(uint32_t milliseconds) override { return TestTransport::SetTimeout(milliseconds); }
  void EnumReset() override { TestTransport::EnumReset(); }
  bool EnumNext(std::string* name, std::string* description) override {
    return TestTransport::EnumNext(name, description);
  }
  bool MatchInquiry(const char* hex, const char* mask, long length) override {
    return TestTransport::MatchInquiry(hex, mask, length);
  }
  uint32_t Read(std::span<uint8_t> buffer) override { return TestTransport::Read(buffer); }
  void Write(std::span<const uint8_t> data) override { TestTransport::Write(data); }
  void LockDevice() override { TestTransport::LockDevice(); }
  void UnlockDevice() override { TestTransport::UnlockDevice(); }
};

}  // namespace zeftest
