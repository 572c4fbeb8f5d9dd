// The krvsim program's command line.
#pragma once

#include <string>
#include <vector>

#include "sim/sim.h"

namespace krvsim {

struct CommandLine {
  SimSetup setup;
  bool help = false;
};

// The arguments after the program name. Throws std::invalid_argument with a
// message for the user when one is unknown, lacks its value or is out of range.
CommandLine ParseCommandLine(const std::vector<std::string>& args);

extern const char kUsage[];

}  // namespace krvsim
