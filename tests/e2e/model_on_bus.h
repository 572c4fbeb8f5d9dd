// A simulated scanner of one model on the SCSI bus that zefhost finds,
// configured as the driver's device: the fixture of the tests that run
// zefhost against each model.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "sim/sim.h"
#include "support/temp_root.h"
#include "zefhost_run.h"

namespace zeftest {

class ModelOnBusTest : public RootTest {
 protected:
  // Starts `model` with `sheets` in its feeder as target 2 of the bus and
  // selects it.
  void StartModel(const std::string& model, uint32_t sheets = 50) {
    const std::string socket = "@model-" + std::to_string(getpid()) + "-" + model;
    krvsim::SimSetup setup;
    setup.model = model;
    setup.sheets = sheets;
    setup.scsiSocket = socket;
    sim_ = std::make_unique<krvsim::Sim>(setup);
    setenv("ZEF_SCSI_BUS", ("0:2:0=" + socket + "|TOVAK KR-2400/3400/4400").c_str(), 1);
    device_ = "TOVAK " + model + " on SCSI 2:0";
    const ProgramRun set = RunZefhost("set 'Config_1=" + device_ + "'");
    ASSERT_EQ(set.exitCode, 0) << set.output;
  }
  void TearDown() override {
    unsetenv("ZEF_SCSI_BUS");
    sim_.reset();
    RootTest::TearDown();
  }

  std::unique_ptr<krvsim::Sim> sim_;
  std::string device_;  // the device text that selects the scanner
};

}  // namespace zeftest
