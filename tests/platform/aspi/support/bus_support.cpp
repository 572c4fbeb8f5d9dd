/*
 * Builds the units the bus tests talk to and the bytes they expect back. Expected replies come
 * from the simulator's own model table, while scripted devices record each request before they
 * answer it.
 */
#include "support/bus_support.h"

#include <unistd.h>

#include <atomic>

#include "sim/framing.h"
#include "sim/model.h"

namespace zeftest {

std::string UniqueSocketName() {
  static std::atomic<int> next{0};
  // The process id separates test programs running at the same time, the counter the sockets
  // within one.
  return "@zef-bus-test-" + std::to_string(getpid()) + "-" + std::to_string(next++);
}

SimOnBus::SimOnBus(const std::string& model) : socket(UniqueSocketName()) {
  krvsim::SimSetup setup;
  setup.model = model;
  setup.scsiSocket = socket;
  sim = std::make_unique<krvsim::Sim>(setup);
}

Bytes InfoDataOf(const std::string& model) { return Text(krvsim::InfoReply(*krvsim::FindModel(model))); }

Bytes InfoHeaderOf(const std::string& model) { return krvsim::ReplyHeader("INFO", InfoDataOf(model).size()); }

Bytes InquiryOf(const std::string& model) { return krvsim::InquiryData(*krvsim::FindModel(model)); }

zefwin::ScsiAnswer ScriptedDevice::Execute(const zefwin::ScsiRequest& request) {
  {
    // The lock covers only the record, so a script runs without it and may itself call Requests().
    std::lock_guard guard(lock_);
    requests_.push_back(request);
  }
  return script_ ? script_(request) : zefwin::ScsiAnswer{};
}

std::vector<zefwin::ScsiRequest> ScriptedDevice::Requests() {
  std::lock_guard guard(lock_);
  return requests_;
}

std::shared_ptr<ScriptedDevice> DeviceOfType(uint8_t peripheral) {
  return std::make_shared<ScriptedDevice>([peripheral](const zefwin::ScsiRequest& request) {
    zefwin::ScsiAnswer answer;
    if (request.cdb[0] == 0x12) {
      answer.dataIn = Bytes(36, ' ');
      answer.dataIn[0] = peripheral;
      // Cut to the caller's room, since a longer answer would count as a link failure: with room
      // for 5 bytes, 5 are sent.
      answer.dataIn.resize(std::min<size_t>(answer.dataIn.size(), request.dataInRoom));
    }
    return answer;
  });
}

zefwin::ScsiAnswer CheckCondition(Bytes sense) {
  return {scsibus::BusStatus::kDone, scsibus::kStatusCheckCondition, std::move(sense), {}};
}

}  // namespace zeftest
