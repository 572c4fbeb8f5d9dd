/*
 * Builds the engine from a setup, then attaches the links that have an address, and ends them
 * again in Stop.
 */
#include "sim/sim.h"

#include <stdexcept>

namespace krvsim {

Sim::Sim(const SimSetup& setup) {
  const ScannerModel* model = FindModel(setup.model);
  if (!model) throw std::invalid_argument("krvsim: unknown model " + setup.model);
  scanner_ = std::make_unique<SimScanner>(*model, setup.options);
  // Faults and sheets are in place before a link can bring in the first command.
  for (const std::string& fault : setup.faults) scanner_->AddFault(fault);
  scanner_->LoadFeeder(setup.sheets);
  if (!setup.listen.empty()) tcp_ = std::make_unique<TcpServer>(*scanner_, setup.listen, setup.port);
  if (!setup.scsiSocket.empty()) scsi_ = std::make_unique<ScsiTarget>(*scanner_, setup.scsiSocket, setup.scsiTarget);
}

Sim::~Sim() { Stop(); }

void Sim::Stop() {
  if (tcp_) tcp_->Stop();
  if (scsi_) scsi_->Stop();
}

}  // namespace krvsim
