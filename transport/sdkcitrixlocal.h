// The driver instance that serves the session's driver on the ICA client
// machine: an instance of this module, opened through its host entry point
// as a host opens it, told to serve the Citrix channel with the local
// device, then sent the serve message once per conversation. Used on the
// request thread only.
#pragma once

#include "include/sdk.h"

// The module's entry point cannot be found.
constexpr long SDK_ERR_NO_ENTRY = -4538;

class SDKCitrixLocalInstance {
 public:
  SDKCitrixLocalInstance() = default;
  // Closes the instance.
  ~SDKCitrixLocalInstance();
  SDKCitrixLocalInstance(const SDKCitrixLocalInstance&) = delete;
  SDKCitrixLocalInstance& operator=(const SDKCitrixLocalInstance&) = delete;

  // Opens the instance and has it attach to the channel: 0, SDK_ERR_NO_ENTRY
  // when the module's entry point cannot be found, or the failure's plain
  // code.
  long Open();
  bool IsOpen() const { return block_ != nullptr; }
  // The serve message's answer: 0 when the session's driver closed.
  long Serve();
  // Nothing when not open.
  void Close();

  // The plain code of an entry's answer, which may be an error status.
  static long PlainCode(long answer);

 private:
  long Send(long code, long p1, void* p2);

  decltype(&ZefMain) entry_ = nullptr;
  SDKChainRecord host_{};
  SDKInstanceBlock* block_ = nullptr;
};
