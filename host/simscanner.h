// The simulated scanner that zefhost scan starts when no device is named:
// a KR-4400 with a full feeder in this process, on its network link at a
// free loopback address or on the virtual SCSI bus, and the device text
// that selects it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace krvsim {
class Sim;
}

namespace zefhost {

class SimulatedScanner {
 public:
  // HostError when no loopback address or bus socket can be had. Over SCSI
  // the virtual bus of this process is pointed at the scanner.
  SimulatedScanner(bool scsi, uint32_t sheets, const std::vector<std::string>& faults);
  ~SimulatedScanner();
  SimulatedScanner(const SimulatedScanner&) = delete;
  SimulatedScanner& operator=(const SimulatedScanner&) = delete;

  // The device text, "TOVAK KR-4400 on ...", as the device selection takes it.
  const std::string& Device() const { return device_; }

 private:
  std::unique_ptr<krvsim::Sim> sim_;
  std::string device_;
};

}  // namespace zefhost
