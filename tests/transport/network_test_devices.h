// Driver objects with the network device, for its tests: a client whose
// settings switch networking and Citrix support, and a serving driver whose
// local device is the scripted test transport. Either can talk through a
// memory endpoint in place of its TCP one.
#pragma once

#include <cstring>
#include <span>
#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/test_tags.h"
#include "include/sdknetdev.h"
#include "memory_socket.h"
#include "on_test_transport.h"

namespace zeftest {

// What the scanner's driver class does with a failed command's status:
// SDK_ERR_COMMAND_FAILED becomes this code.
constexpr long kDeviceCommandFailed = -4523;

class ClientTestDevice : public SDKDriverBaseC, public SDKNetworkDevC {
 public:
  LongTag disableNetworking{*this, {5834, "NetworkDisableNetworking", {}}};
  LongTag supportsCitrix{*this, {5923, "SupportsCitrix", {}}};

  ClientTestDevice() {
    disableNetworking.Init();
    supportsCitrix.Init();
  }

  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return false; }
  // The codes the driver's own status check was given.
  std::vector<long> checkedCodes;
  void CheckStatus(long code, const void* status) override {
    checkedCodes.push_back(code);
    try {
      SDKNetworkDevC::CheckStatus(code, status);
    } catch (const SDKErrorC& e) {
      SDKThrow(e.code == SDK_ERR_COMMAND_FAILED ? kDeviceCommandFailed : e.code);
    }
  }

  MemorySocket* memory = nullptr;
  CSDKSocketBase& GetSocket() override { return memory ? *memory : SDKNetworkDevC::GetSocket(); }
};

// The serving driver's transports, under the test transport.
class ServingDriver : public SDKDriverBaseC, public SDKNetworkDevC {
 public:
  bool AcceptsStiDevice(const SDKStiDeviceRecord*) override { return false; }
};

class ServingTestDevice : public OnTestTransport<ServingDriver> {
 public:
  TextTag connectionInfo{*this, {5748, "NetworkConnectionInfo", {}}};
  LongTag socketHandle{*this, {5790, "NetworkSocketHandle", {}}};
  LongTag socketTimeout{*this, {5791, "NetworkSocketTimeout", {}}};
  LongTag yieldProc{*this, {5824, "NetworkYieldProc", {}}};
  LongTag yieldParameter{*this, {5825, "NetworkYieldProcParam", {}}};

  ServingTestDevice() {
    for (SDKTagBaseC* tag : std::initializer_list<SDKTagBaseC*>{&connectionInfo, &socketHandle, &socketTimeout,
                                                                 &yieldProc, &yieldParameter}) {
      tag->Init();
    }
  }

  // The driver's pass-through, as the scanner's driver class makes it: the
  // command is kept, then its data read from or written to the device with
  // the device lock held.
  std::vector<std::vector<uint8_t>> commands;
  void ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
               uint32_t direction) override {
    commands.emplace_back(cdb.begin(), cdb.begin() + cdbLength);
    WithDeviceLock([&] {
      if (direction == SDK_DIR_IN)
        Read(data);
      else if (direction == SDK_DIR_OUT)
        Write(data);
    });
  }

  MemorySocket* memory = nullptr;
  CSDKSocketBase& GetSocket() override { return memory ? *memory : SDKNetworkDevC::GetSocket(); }
};

}  // namespace zeftest
