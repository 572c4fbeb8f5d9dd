// The process's one virtual SCSI bus: its adapters, its targets and the
// Still Image identities of targets, as ZEF_SCSI_BUS and the tests set them
// up. The ASPI and Still Image stand-ins send their requests through it.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "aspi/aspi.h"
#include "aspi/bus_target.h"

namespace zefwin {

struct StillImageEntry {
  ScsiAddress address;
  StillImageIdentity identity;
};

class VirtualBus {
 public:
  static VirtualBus& Instance();

  // Empties the bus; the next use reads ZEF_SCSI_BUS again.
  void Reset();
  bool Configure(const std::string& description);
  bool SetAdapter(uint8_t adapter, const ScsiAdapterSetup& setup);
  bool Attach(ScsiAddress address, std::shared_ptr<BusTarget> target);
  bool Detach(ScsiAddress address);
  bool ShowAsStillImage(ScsiAddress address, StillImageIdentity identity);

  uint8_t AdapterCount();
  // Nothing for an adapter at or beyond the count.
  std::optional<ScsiAdapterSetup> Adapter(uint8_t adapter);
  // Runs a request at an address; an address without a target answers
  // BusStatus::kNoDevice. The request's own target and LUN are the address's.
  BusOutcome Execute(ScsiAddress address, ScsiRequest request);
  // A device reset of the target at the address; false when there is none.
  bool ResetTarget(ScsiAddress address);
  // In address order.
  std::vector<StillImageEntry> StillImageDevices();

  void RecordTimeout(const ScsiTimeoutSetting& setting);
  std::vector<ScsiTimeoutSetting> Timeouts();

 private:
  struct Slot {
    std::shared_ptr<BusTarget> target;
    std::optional<StillImageIdentity> identity;
  };

  VirtualBus() = default;
  // With lock_ held: reads the setting once after a reset.
  void LoadLocked();
  bool ConfigureLocked(const std::string& description);
  void ClearLocked();
  std::shared_ptr<BusTarget> TargetAt(ScsiAddress address);

  std::mutex lock_;  // guards everything below: requests come from any thread
  bool loaded_ = false;
  std::map<uint8_t, ScsiAdapterSetup> adapters_;
  std::map<ScsiAddress, Slot> slots_;
  std::vector<ScsiTimeoutSetting> timeouts_;
};

// Whether an address lies on the bus's grid (adapter, target 0-15, LUN 0-7).
bool OnBusGrid(ScsiAddress address);

}  // namespace zefwin
