// A transport's hold on a SCSI scanner. ASPI has no lock of its own, yet a
// scanner serves one conversation at a time: two driver instances in one
// process (the networking server serving two clients of one shared scanner)
// must not interleave their commands. A hold is one transport's claim on an
// address; another transport asking for it waits until it is given up, at
// most a time-out, and is then refused, as the Still Image lock refuses.
#pragma once

#include <cstdint>
#include <optional>

#include "include/sdkdev.h"

class SDKScsiHoldC {
 public:
  SDKScsiHoldC() = default;
  ~SDKScsiHoldC() { Release(); }
  SDKScsiHoldC(const SDKScsiHoldC&) = delete;
  SDKScsiHoldC& operator=(const SDKScsiHoldC&) = delete;

  // Holds the address: at once when this hold has it already, else once no
  // other hold has it, waiting at most `timeoutMs`. False when it stayed
  // taken. A hold on another address is given up first.
  bool Take(SDKScsiAddress address, uint32_t timeoutMs);
  // Gives the address up; nothing when none is held.
  void Release();

 private:
  // The packed address and its holder semaphore; touched by the thread that
  // locks the transport.
  std::optional<uint32_t> held_;
  HANDLE holder_ = nullptr;
};
