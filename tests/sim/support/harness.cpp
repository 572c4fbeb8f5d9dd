/*
 * Starts a simulated scanner and connects a test to it by direct call, network link or SCSI
 * socket. The setup is first completed with the address or socket name that the chosen way needs,
 * then the scanner starts from it, and only then does the transport connect and go to the scripted
 * driver.
 */
#include "support/harness.h"

#include <unistd.h>

#include <atomic>
#include <stdexcept>

namespace simtest {
namespace {

krvsim::SimSetup WithAttachment(Via via, krvsim::SimSetup setup) {
  if (via == Via::kLink) {
    setup.listen = "127.0.0.2";
    setup.port = 0;
  }
  if (via == Via::kScsi) setup.scsiSocket = UniqueSocketName();
  return setup;
}

std::unique_ptr<Transport> Connect(Via via, krvsim::Sim& sim, const krvsim::SimSetup& setup) {
  switch (via) {
    case Via::kDirect:
      return std::make_unique<DirectTransport>(sim.Scanner());
    case Via::kLink: {
      // The port comes from the running scanner, because the setup still holds 0.
      auto link = std::make_unique<LinkTransport>(setup.listen, sim.Port());
      if (!link->ReadyMessage()) throw std::runtime_error("no ready message");
      return link;
    }
    case Via::kScsi:
      break;
  }
  return std::make_unique<ScsiTransport>(setup.scsiSocket, setup.scsiTarget);
}

}  // namespace

const char* NameOf(Via via) {
  switch (via) {
    case Via::kDirect:
      return "Direct";
    case Via::kLink:
      return "Link";
    case Via::kScsi:
      return "Scsi";
  }
  return "?";
}

std::string UniqueSocketName() {
  static std::atomic<int> next{0};  // atomic: tests may start scanners from several threads
  return "@krvsim-test-" + std::to_string(getpid()) + "-" + std::to_string(next++);
}

krvsim::SimSetup SetupFor(const std::string& model) {
  krvsim::SimSetup setup;
  setup.model = model;
  return setup;
}

// Members are built in their declared order, each from those before it, and destroyed in reverse,
// so the transport goes before the scanner it talks to.
Harness::Harness(Via via, krvsim::SimSetup wanted)
    : setup(WithAttachment(via, std::move(wanted))),
      sim(std::make_unique<krvsim::Sim>(setup)),
      transport(Connect(via, *sim, setup)),
      driver(*transport) {}

Bytes RunStep(Transport& t, const Bytes& unit, uint32_t count) {
  t.SetExpected(count);
  if (!unit.empty() || t.IsLink()) t.Write(unit);
  return count > 0 || t.IsLink() ? t.Read(count) : Bytes{};
}

}  // namespace simtest
