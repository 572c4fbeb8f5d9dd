// A simulated scanner started for one test, with a transport to it.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "sim/sim.h"
#include "support/scripted_driver.h"
#include "support/transport.h"

namespace simtest {

enum class Via { kDirect, kLink, kScsi };

const char* NameOf(Via via);

// Names the instances of a test parameterised by the transport.
struct ViaName {
  std::string operator()(const ::testing::TestParamInfo<Via>& param) const { return NameOf(param.param); }
};

#define SIMTEST_ALL_TRANSPORTS ::testing::Values(Via::kDirect, Via::kLink, Via::kScsi), ViaName()

// A socket name in the abstract namespace that no other test uses.
std::string UniqueSocketName();

krvsim::SimSetup SetupFor(const std::string& model);

struct Harness {
  // Starts the scanner with what the transport needs (the network link on
  // 127.0.0.2 at a free port, or a fresh SCSI socket) and connects to it.
  Harness(Via via, krvsim::SimSetup wanted);

  krvsim::SimScanner& Scanner() { return sim->Scanner(); }

  krvsim::SimSetup setup;  // as started, with the attachment's address or socket
  std::unique_ptr<krvsim::Sim> sim;
  std::unique_ptr<Transport> transport;
  ScriptedDriver driver;
};

// One step of a script: a write unit (empty: none, or on the network link an
// empty data message), then a read of count bytes. What came back.
Bytes RunStep(Transport& t, const Bytes& unit, uint32_t count);

}  // namespace simtest
