/*
 * Starts a simulated scanner in this process and forms the device text that selects it. The
 * constructor either opens a bus socket and points the environment at it, or walks the loopback
 * addresses until a Sim starts on one. Both paths leave sim_ and device_ set or end in HostError,
 * and the destructor stops the Sim.
 */
#include "host/simscanner.h"

#include <unistd.h>

#include <cstdlib>
#include <stdexcept>

#include "host/modulehost.h"
#include "sim/sim.h"

namespace zefhost {

namespace {

constexpr const char* kModel = "KR-4400";
// Loopback addresses tried for the network link, 127.0.0.2 onwards, so that
// several runs side by side each find one of their own.
constexpr int kFirstHost = 2;
constexpr int kLastHost = 250;
constexpr const char* kBusFamily = "|TOVAK KR-2400/3400/4400";
constexpr const char* kScsiDevice = "SCSI 2:0";
constexpr const char* kBusTarget = "0:2:0=";

}  // namespace

SimulatedScanner::SimulatedScanner(bool scsi, uint32_t sheets, const std::vector<std::string>& faults) {
  krvsim::SimSetup setup;
  setup.model = kModel;
  setup.sheets = sheets;
  setup.faults = faults;
  try {
    if (scsi) {
      const std::string socket = "@zefhost-scan-" + std::to_string(getpid());
      setup.scsiSocket = socket;
      sim_ = std::make_unique<krvsim::Sim>(setup);
      // Set only once the Sim runs, replacing a value already there; process 1234 gets
      // "0:2:0=@zefhost-scan-1234|TOVAK KR-2400/3400/4400".
      setenv("ZEF_SCSI_BUS", (kBusTarget + socket + kBusFamily).c_str(), 1);
      device_ = std::string("TOVAK ") + kModel + " on " + kScsiDevice;
      return;
    }
    for (int host = kFirstHost; host <= kLastHost && !sim_; ++host) {
      setup.listen = "127.0.0." + std::to_string(host);
      try {
        sim_ = std::make_unique<krvsim::Sim>(setup);
      } catch (const std::runtime_error&) {
        // Taken by another scanner: the next address.
      }
    }
  } catch (const std::exception& e) {
    throw HostError(std::string("the simulated scanner did not start: ") + e.what());
  }
  if (!sim_) throw HostError("the simulated scanner found no free loopback address");
  // setup.listen still holds the address that worked, as the loop ends before changing it.
  device_ = std::string("TOVAK ") + kModel + " on TOVAK Network - [" + setup.listen + "]";
}

SimulatedScanner::~SimulatedScanner() {
  if (sim_) sim_->Stop();
}

}  // namespace zefhost
