/*
 * Turns a Still Image command into a bus request, executes it on the virtual bus and folds link
 * state, bus state and target status into one result. Link and bus failures return early without
 * data or sense; past them, the outcome is told by status, moved and sense.
 */
#include "sti/sti_command.h"

#include <cstring>

#include "aspi/virtual_bus.h"

namespace zefwin {

StiCommandResult RunStiCommand(ScsiAddress address, std::span<const uint8_t> cdb, uint32_t direction, uint8_t* data,
                               uint32_t length) {
  ScsiRequest request;
  request.cdb.assign(cdb.begin(), cdb.end());
  if (direction == kStiDataIn) {
    request.direction = scsibus::Direction::kIn;
    request.dataInRoom = length;
  } else if (direction == kStiDataOut) {
    request.direction = scsibus::Direction::kOut;
    request.dataOut.assign(data, data + length);
  }
  const BusOutcome outcome = VirtualBus::Instance().Execute(address, request);
  StiCommandResult result;
  const ScsiAnswer& answer = outcome.answer;
  if (outcome.link == BusOutcome::Link::kUnreachable ||
      (outcome.link == BusOutcome::Link::kAnswered && answer.bus == scsibus::BusStatus::kNoDevice)) {
    return {STIERR_DEVICE_NOTREADY, SS_NO_DEVICE, {}, 0};
  }
  if (outcome.link == BusOutcome::Link::kLost || answer.bus != scsibus::BusStatus::kDone) {
    return {STIERR_DEVICE_NOTREADY, SS_ERR, {}, 0};
  }
  // Done before the status is judged, so data of a failed or short read still reaches the caller.
  // The test also keeps a null `data` out of memcpy when nothing came.
  if (!answer.dataIn.empty()) std::memcpy(data, answer.dataIn.data(), answer.dataIn.size());
  const bool good = answer.status == scsibus::kStatusGood;
  // A send counts as whole or not at all, by the target's status.
  result.moved = direction == kStiDataIn ? static_cast<uint32_t>(answer.dataIn.size())
                 : direction == kStiDataOut && good ? length
                                                    : 0;
  result.sense = answer.sense;
  // Good status with 40 of 100 bytes read gives SS_ERR and moved = 40.
  const bool shortRead = direction == kStiDataIn && result.moved < length;
  result.status = good && !shortRead ? SS_COMP : SS_ERR;
  return result;
}

}  // namespace zefwin
