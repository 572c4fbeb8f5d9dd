/*
 * Checks the caller's buffer and length, puts the length into a 6-byte CDB and lets RunStiCommand
 * carry it out. A failure of the link is passed on as it is, while a command that ran without
 * reaching SS_COMP becomes a read or write fault.
 */
#include "sti/raw_transfer.h"

#include "sti/sti_command.h"

namespace zefwin {
namespace {

constexpr uint8_t kRead = 0x08;
constexpr uint8_t kSend = 0x0A;
constexpr DWORD kLargestTransfer = 0xFFFFFF;  // a 6-byte CDB's 24-bit length

StiCommandResult Transfer(ScsiAddress address, uint8_t operation, uint32_t direction, LPVOID buffer, DWORD length) {
  // The length goes high byte first into bytes 2 to 4: 0x012345 becomes 01 23 45.
  const uint8_t cdb[] = {operation,
                         0,
                         static_cast<uint8_t>(length >> 16),
                         static_cast<uint8_t>(length >> 8),
                         static_cast<uint8_t>(length),
                         0};
  return RunStiCommand(address, cdb, direction, static_cast<uint8_t*>(buffer), length);
}

}  // namespace

HRESULT RawRead(ScsiAddress address, LPVOID buffer, LPDWORD length) {
  if (!length || *length > kLargestTransfer || (*length > 0 && !buffer)) return STIERR_INVALID_PARAM;
  if (*length == 0) return S_OK;
  // The count moved is stored before the result is looked at, so the caller learns it on failure
  // as well.
  const StiCommandResult result = Transfer(address, kRead, kStiDataIn, buffer, *length);
  *length = result.moved;
  if (FAILED(result.result)) return result.result;
  return result.status == SS_COMP ? S_OK : STIERR_READ_FAULT;
}

HRESULT RawWrite(ScsiAddress address, LPVOID buffer, DWORD length) {
  if (length > kLargestTransfer || (length > 0 && !buffer)) return STIERR_INVALID_PARAM;
  if (length == 0) return S_OK;
  const StiCommandResult result = Transfer(address, kSend, kStiDataOut, buffer, length);
  if (FAILED(result.result)) return result.result;
  return result.status == SS_COMP ? S_OK : STIERR_WRITE_FAULT;
}

}  // namespace zefwin
