// A simulated scanner in the process: the protocol engine with its network
// link and SCSI target running on their own threads, as the krvsim program
// runs it and as tests start it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "sim/net_link.h"
#include "sim/scsi_target.h"
#include "sim/sim_scanner.h"
#include "sim/tcp_server.h"

namespace krvsim {

struct SimSetup {
  std::string model = "KR-4400";
  std::string listen;              // the network link's IPv4 address; empty: no link
  uint16_t port = link::kDefaultPort;  // 0 takes a free port
  std::string scsiSocket;          // the SCSI bus socket; empty: no target
  uint8_t scsiTarget = 2;
  uint32_t sheets = 50;            // sheets in the feeder at start
  std::vector<std::string> faults; // in the text form of ParseFault
  SimOptions options;
};

class Sim {
 public:
  // Throws std::invalid_argument for an unknown model or fault, and
  // std::runtime_error when an address or socket cannot be bound.
  explicit Sim(const SimSetup& setup);
  ~Sim();
  Sim(const Sim&) = delete;
  Sim& operator=(const Sim&) = delete;

  SimScanner& Scanner() { return *scanner_; }
  // The network link's port, 0 without a link.
  uint16_t Port() const { return tcp_ ? tcp_->Port() : 0; }
  // Ends the attachments; the engine stays readable.
  void Stop();

 private:
  std::unique_ptr<SimScanner> scanner_;
  std::unique_ptr<TcpServer> tcp_;
  std::unique_ptr<ScsiTarget> scsi_;
};

}  // namespace krvsim
