// What the tests of the ASPI and Still Image stand-ins share: a bus emptied
// around each test, a simulated scanner on a socket of its own, and a test
// device that answers by a script and keeps what it was sent.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "aspi/aspi.h"
#include "sim/sim.h"

namespace zeftest {

using Bytes = std::vector<uint8_t>;

inline Bytes Text(std::string_view text) { return Bytes(text.begin(), text.end()); }

// Every test starts and ends with an empty bus.
class BusTest : public ::testing::Test {
 protected:
  BusTest() { zefwin::ResetScsiBus(); }
  ~BusTest() override { zefwin::ResetScsiBus(); }
};

// A socket name in the abstract namespace that no other test uses.
std::string UniqueSocketName();

// A simulated scanner serving the bus at its default target 2.
struct SimOnBus {
  explicit SimOnBus(const std::string& model = "KR-4400");
  std::string socket;
  std::unique_ptr<krvsim::Sim> sim;
};

// The SCSI answers of the scanner's replies: its session byte, its reply
// header and the INFO data.
Bytes InfoHeaderOf(const std::string& model);
Bytes InfoDataOf(const std::string& model);
Bytes InquiryOf(const std::string& model);

class ScriptedDevice : public zefwin::VirtualScsiDevice {
 public:
  using Script = std::function<zefwin::ScsiAnswer(const zefwin::ScsiRequest&)>;
  // Without a script every command ends good with no data.
  explicit ScriptedDevice(Script script = {}) : script_(std::move(script)) {}

  zefwin::ScsiAnswer Execute(const zefwin::ScsiRequest& request) override;
  std::vector<zefwin::ScsiRequest> Requests();

 private:
  Script script_;
  std::mutex lock_;  // guards requests_: any thread may send
  std::vector<zefwin::ScsiRequest> requests_;
};

// A device answering INQUIRY with that peripheral byte, everything else good.
std::shared_ptr<ScriptedDevice> DeviceOfType(uint8_t peripheral);

// An answer that ends in a check condition with these sense bytes.
zefwin::ScsiAnswer CheckCondition(Bytes sense);

}  // namespace zeftest
