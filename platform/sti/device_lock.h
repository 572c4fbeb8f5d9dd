// The lock of a Still Image device: one per bus device, held by one device
// object at a time, whichever service instance opened it.
#pragma once

#include <map>

#include "aspi/aspi.h"

namespace zefwin {

class DeviceLocks {
 public:
  static DeviceLocks& Instance();

  // True once `owner` holds the lock (also when it held it already); false
  // when another owner kept it for `timeoutMs` on the stand-in's clock.
  bool Lock(ScsiAddress address, const void* owner, DWORD timeoutMs);
  // False when `owner` does not hold it.
  bool Unlock(ScsiAddress address, const void* owner);
  bool Holds(ScsiAddress address, const void* owner);

 private:
  DeviceLocks() = default;

  std::map<ScsiAddress, const void*> owners_;  // guarded by the stand-in's wait lock (LockWaits)
};

}  // namespace zefwin
