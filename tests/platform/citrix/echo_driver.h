// A client-side virtual driver for tests of the ICA connection: it opens a
// channel of the name it is given, reports the maximum write size it is
// given, keeps each packet that arrives and, while echoing, sends it back in
// a later poll behind its virtual driver header. One echo driver serves the
// process at a time (EchoDriver::Load finds it).
#pragma once

#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "citrix/ica_driver.h"

namespace zeftest {

class EchoDriver {
 public:
  using Bytes = std::vector<uint8_t>;

  EchoDriver(std::string channelName, uint16_t maximumWriteSize)
      : channelName_(std::move(channelName)), maximum_(maximumWriteSize) {
    current() = this;
  }
  ~EchoDriver() { current() = nullptr; }
  EchoDriver(const EchoDriver&) = delete;
  EchoDriver& operator=(const EchoDriver&) = delete;

  // The loader the engine is given.
  static int Load(IcaDriverLink* link) {
    static const IcaDriverEntries entries = {&LinkDone, &LinkDone, &Open, &Done, &Info, &Poll, &Done, &Done};
    *link = IcaDriverLink{ICA_DRIVER_ENTRY_COUNT, &entries, nullptr};
    return ICA_OK;
  }

  std::vector<Bytes> Arrived() {
    std::lock_guard<std::mutex> lock(lock_);
    return arrived_;
  }
  // Whether arriving packets are sent back.
  void SetEcho(bool echo) {
    std::lock_guard<std::mutex> lock(lock_);
    echo_ = echo;
  }
  // Queues a packet for a later poll.
  void Send(const Bytes& bytes) {
    std::lock_guard<std::mutex> lock(lock_);
    pending_.push_back(bytes);
  }
  // What the engine named as its largest write, once open.
  uint16_t EngineMaximum() const { return hook_.maximumWriteSize; }
  // Makes the open entry answer this.
  int openAnswer = ICA_OK;

 private:
  static EchoDriver*& current() {
    static EchoDriver* driver = nullptr;
    return driver;
  }
  static int LinkDone(IcaDriverLink*) { return ICA_OK; }
  static int Done(IcaVirtualDriver*, void*, uint16_t*) { return ICA_OK; }

  static int Open(IcaVirtualDriver* vd, void* record, uint16_t*) {
    EchoDriver& self = *current();
    if (self.openAnswer != ICA_OK) return self.openAnswer;
    auto& open = *static_cast<IcaOpenRecord*>(record);
    IcaOpenChannel channel{};
    std::strncpy(channel.name, self.channelName_.c_str(), sizeof channel.name - 1);
    IcaWdRecord query{ICA_WD_OPEN_CHANNEL, &channel, sizeof channel};
    if (const int answer = open.callWd(open.engine, ICA_WD_QUERY_INFORMATION, &query)) return answer;
    self.hook_.channel = channel.channel;
    self.hook_.driver = &self;
    self.hook_.arrival = [](void* driver, uint16_t, const uint8_t* bytes, uint16_t length) {
      auto& echo = *static_cast<EchoDriver*>(driver);
      std::lock_guard<std::mutex> lock(echo.lock_);
      echo.arrived_.emplace_back(bytes, bytes + length);
      if (echo.echo_) echo.pending_.emplace_back(bytes, bytes + length);
    };
    IcaWdRecord set{ICA_WD_WRITE_HOOK, &self.hook_, sizeof self.hook_};
    if (const int answer = open.callWd(open.engine, ICA_WD_SET_INFORMATION, &set)) return answer;
    vd->channelMask = open.channelMask = 1u << channel.channel;
    return ICA_OK;
  }

  static int Info(IcaVirtualDriver* vd, void* record, uint16_t*) {
    IcaDriverInfo filled{};
    filled.byteCount = sizeof filled;
    filled.channelMask = vd->channelMask;
    filled.maximumWriteSize = current()->maximum_;
    std::memcpy(static_cast<IcaInfoRecord*>(record)->buffer, &filled, sizeof filled);
    return ICA_OK;
  }

  static int Poll(IcaVirtualDriver*, void*, uint16_t*) {
    EchoDriver& self = *current();
    std::lock_guard<std::mutex> lock(self.lock_);
    if (self.pending_.empty()) return ICA_NOTHING_TO_SEND;
    const Bytes& out = self.pending_.front();
    const IcaWriteHook& hook = self.hook_;
    const auto length = static_cast<uint16_t>(out.size());
    if (hook.reserve(hook.wd, static_cast<uint16_t>(length + ICA_VD_HEADER_SIZE)) != ICA_OK)
      return ICA_TRY_AGAIN_LATER;
    if (const int answer = hook.appendHeader(hook.wd, hook.channel, length)) return answer;
    if (const int answer = hook.append(hook.wd, out.data(), length)) return answer;
    if (const int answer = hook.write(hook.wd)) return answer;
    self.pending_.pop_front();
    return ICA_OK;
  }

  const std::string channelName_;
  const uint16_t maximum_;
  std::mutex lock_;
  std::vector<Bytes> arrived_;
  std::deque<Bytes> pending_;
  bool echo_ = true;
  IcaWriteHook hook_{};
};

}  // namespace zeftest
