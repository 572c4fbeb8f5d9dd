#include "aspi/device_target.h"

#include <exception>

namespace zefwin {

BusOutcome DeviceTarget::Run(const ScsiRequest& request) {
  BusOutcome outcome;
  try {
    outcome.answer = device_->Execute(request);
  } catch (const std::exception&) {
    // A device that cannot answer is a target that dropped off the bus.
    return {BusOutcome::Link::kLost, {}};
  }
  const ScsiAnswer& answer = outcome.answer;
  const uint32_t room = request.direction == scsibus::Direction::kIn ? request.dataInRoom : 0;
  if (static_cast<uint8_t>(answer.bus) > static_cast<uint8_t>(scsibus::BusStatus::kRefused) ||
      answer.sense.size() > scsibus::kMaxSense || answer.dataIn.size() > room) {
    return {BusOutcome::Link::kLost, {}};
  }
  return outcome;
}

}  // namespace zefwin
