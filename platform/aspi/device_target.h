// A target inside the process: a test's VirtualScsiDevice on the bus, its
// answers held to the bus's rules as a socket target's are.
#pragma once

#include <memory>

#include "aspi/bus_target.h"

namespace zefwin {

class DeviceTarget : public BusTarget {
 public:
  explicit DeviceTarget(std::shared_ptr<VirtualScsiDevice> device) : device_(std::move(device)) {}
  BusOutcome Run(const ScsiRequest& request) override;

 private:
  std::shared_ptr<VirtualScsiDevice> device_;
};

}  // namespace zefwin
