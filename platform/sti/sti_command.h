// One SCSI command of a Still Image device on the virtual bus, with the
// status its driver reports for it (the SS_ codes of aspi/aspi.h).
#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "aspi/aspi.h"
#include "sti/sti.h"

namespace zefwin {

struct StiCommandResult {
  HRESULT result = S_OK;  // STIERR_DEVICE_NOTREADY when the target was not reached
  uint32_t status = SS_COMP;
  std::vector<uint8_t> sense;
  uint32_t moved = 0;  // bytes read into the buffer, or sent from it
};

// Runs on the calling thread. `data` holds `length` bytes: read into for
// kStiDataIn, sent for kStiDataOut, not touched for kStiNoData.
StiCommandResult RunStiCommand(ScsiAddress address, std::span<const uint8_t> cdb, uint32_t direction, uint8_t* data,
                               uint32_t length);

}  // namespace zefwin
