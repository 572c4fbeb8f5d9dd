// Reading the data block of a PARA command. Three forms arrive: a full scan
// parameter block, a source alone ("#ADF", the paper check) and the roller
// counter reset ("#ADFRKIT" and a value). Every length and value is checked;
// a block that breaks the grammar gives an error text, never a read past it.
#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "sim/bytes.h"
#include "sim/scan_settings.h"

namespace krvsim {

struct SourceOnly {
  Source source = Source::kFeeder;
};

struct RollerReset {
  uint32_t value = 0;
};

struct ParaError {
  std::string problem;
};

using ParaRequest = std::variant<ScanSettings, SourceOnly, RollerReset, ParaError>;

ParaRequest ParseParaBlock(const Bytes& block);

}  // namespace krvsim
