// The raw data of a Still Image device: the scanner's own command bytes,
// carried by one SCSI SEND or READ each (described in sti/sti.h).
#pragma once

#include "aspi/aspi.h"
#include "sti/sti.h"

namespace zefwin {

// Both run on the calling thread. `length` is in and out for the read.
HRESULT RawRead(ScsiAddress address, LPVOID buffer, LPDWORD length);
HRESULT RawWrite(ScsiAddress address, LPVOID buffer, DWORD length);

}  // namespace zefwin
