// The escape requests of the scanner's Still Image driver (described in
// sti/sti.h): the SCSI command in its record form and in its flat form, and
// the feature query.
#pragma once

#include "aspi/aspi.h"
#include "sti/sti.h"

namespace zefwin {

struct EscapeBuffers {
  LPVOID in = nullptr;
  DWORD inSize = 0;
  LPVOID out = nullptr;
  DWORD outSize = 0;
  LPDWORD actual = nullptr;
};

// kStiEscapeScsi in either form. `refusal` is S_OK when the device may run
// commands, otherwise the failure to give without running one. Runs on the
// calling thread.
HRESULT ScsiEscape(ScsiAddress address, HRESULT refusal, const EscapeBuffers& buffers);
// kStiEscapeFeature.
HRESULT FeatureEscape(uint32_t value, const EscapeBuffers& buffers);

}  // namespace zefwin
