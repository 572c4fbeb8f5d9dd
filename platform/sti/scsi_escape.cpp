/*
 * Answers the SCSI and feature escapes on buffers the caller describes. ScsiEscape tells the two
 * request forms apart by whether there is an output buffer, then RecordEscape or FlatEscape checks
 * the request, runs it through RunStiCommand and stores the status. The forms differ in where data
 * and status lie and in what a refused request leaves behind.
 */
#include "sti/scsi_escape.h"

#include <algorithm>
#include <cstring>

#include "sti/sti_command.h"

namespace zefwin {
namespace {

constexpr uint32_t kStatusSize = sizeof(StiScsiStatus);
constexpr uint32_t kCountSize = sizeof(uint32_t);

// Whether the command part of a request can run: a CDB that fits its room,
// a known direction, a length the bus carries.
bool Runnable(uint32_t direction, uint16_t cdbLength, uint32_t dataLength) {
  // kStiDataOut is the highest direction, so one comparison covers all three. The data length is
  // checked even for a command without data, whose length Moving later turns into 0.
  return cdbLength > 0 && cdbLength <= kStiMaxCdb && direction <= kStiDataOut &&
         dataLength <= scsibus::kMaxTransfer;
}

uint32_t Moving(uint32_t direction, uint32_t dataLength) { return direction == kStiNoData ? 0 : dataLength; }

void PutStatus(uint8_t* area, const StiCommandResult& result) {
  StiScsiStatus status{};
  // Built in a zeroed local, so unused sense bytes read 0, and copied as bytes because the
  // caller's area need not be aligned. Sense beyond kStiSenseRoom is cut off.
  status.status = result.status;
  std::copy_n(result.sense.begin(), std::min<size_t>(result.sense.size(), kStiSenseRoom), status.sense);
  std::memcpy(area, &status, sizeof status);
}

// The record form: data and status through the addresses in the record.
HRESULT RecordEscape(ScsiAddress address, HRESULT refusal, const StiScsiRequest& request) {
  auto* status = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request.status));
  auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request.data));
  const uint32_t length = Moving(request.direction, request.dataLength);
  // A refusal from the caller is kept; the request's own faults count only when there is none.
  if (SUCCEEDED(refusal) && (!status || !Runnable(request.direction, request.cdbLength, request.dataLength) ||
                             (length > 0 && !data))) {
    refusal = STIERR_INVALID_PARAM;
  }
  if (FAILED(refusal)) {
    if (status) PutStatus(status, {refusal, SS_INVALID_CMD, {}, 0});
    return refusal;
  }
  const StiCommandResult result = RunStiCommand(address, {request.cdb, request.cdbLength}, request.direction, data,
                                                length);
  PutStatus(status, result);
  return result.result;
}

// The flat form: the data follow the header in the input, or the status
// area in the output.
HRESULT FlatEscape(ScsiAddress address, HRESULT refusal, const EscapeBuffers& buffers) {
  StiFlatScsiHeader header;
  std::memcpy(&header, buffers.in, sizeof header);
  const uint32_t length = Moving(header.direction, header.dataLength);
  // Returns before the output is touched, unlike the record form, which marks its status area.
  if (FAILED(refusal)) return refusal;
  if (!Runnable(header.direction, header.cdbLength, header.dataLength)) return STIERR_INVALID_PARAM;
  auto* in = static_cast<uint8_t*>(buffers.in);
  auto* out = static_cast<uint8_t*>(buffers.out);
  const bool reading = header.direction == kStiDataIn;
  // Summed in 64 bits so that a large length cannot wrap. Reading 100 bytes needs 24 in and 68 +
  // 100 = 168 out; sending 100 needs 124 in and 68 + 4 = 72 out.
  const uint64_t inNeeded = sizeof header + (reading ? 0 : uint64_t{length});
  const uint64_t outNeeded = kStatusSize + (reading ? uint64_t{length} : kCountSize);
  if (buffers.inSize < inNeeded || buffers.outSize < outNeeded) return STIERR_INVALID_PARAM;
  uint8_t* data = reading ? out + kStatusSize : in + sizeof header;
  const StiCommandResult result = RunStiCommand(address, {header.cdb, header.cdbLength}, header.direction, data,
                                                length);
  PutStatus(out, result);
  if (!reading) std::memcpy(out + kStatusSize, &result.moved, kCountSize);
  // Counts what really came: a read that asked for 100 bytes and got 40 reports 108.
  if (buffers.actual) *buffers.actual = reading ? kStatusSize + result.moved : kStatusSize + kCountSize;
  return result.result;
}

}  // namespace

HRESULT ScsiEscape(ScsiAddress address, HRESULT refusal, const EscapeBuffers& buffers) {
  // Cleared first, so that the failure returns below leave a count of 0.
  if (buffers.actual) *buffers.actual = 0;
  const bool flat = buffers.out && buffers.outSize > 0;
  // The smallest input depends on the form: 24 bytes for the flat header, 32 for the record.
  if (!buffers.in || buffers.inSize < (flat ? sizeof(StiFlatScsiHeader) : sizeof(StiScsiRequest))) {
    return STIERR_INVALID_PARAM;
  }
  if (flat) return FlatEscape(address, refusal, buffers);
  StiScsiRequest request;
  std::memcpy(&request, buffers.in, sizeof request);
  return RecordEscape(address, refusal, request);
}

HRESULT FeatureEscape(uint32_t value, const EscapeBuffers& buffers) {
  if (buffers.actual) *buffers.actual = 0;
  if (buffers.out && buffers.outSize >= sizeof value) {
    std::memcpy(buffers.out, &value, sizeof value);
    if (buffers.actual) *buffers.actual = sizeof value;
    return S_OK;
  }
  // An output buffer that is too small is an error; the input serves as the answer's place only
  // when no output pointer was given.
  if (buffers.out || !buffers.in || buffers.inSize < sizeof value) return STIERR_INVALID_PARAM;
  std::memcpy(buffers.in, &value, sizeof value);
  return S_OK;
}

}  // namespace zefwin
