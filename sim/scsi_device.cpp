/*
 * Answers SCSI requests on behalf of the scanner engine. Execute checks the address and the
 * command length, then handles the operation itself, or passes SEND data to OnWrite and fills READ
 * from OnRead. Refusals go through CheckCondition, which stores the sense, and returned data
 * through DataIn, which trims it to what the initiator can take. One stored sense serves all
 * connections.
 */
#include "sim/scsi_device.h"

#include <algorithm>

namespace krvsim {
namespace {

Bytes Sense(uint8_t key, uint8_t asc) {
  Bytes sense(scsi::kSenseSize, 0);
  sense[0] = 0x70;  // current error, fixed format
  sense[2] = key;
  // Counts the bytes that follow this one: 18 - 8 = 10.
  sense[7] = scsi::kSenseSize - 8;
  sense[12] = asc;
  return sense;
}

// Bytes 2 to 4 hold the length, most significant first: 00 02 10 is 528.
uint32_t TransferLength(const scsibus::RequestHeader& r) {
  return (static_cast<uint32_t>(r.cdb[2]) << 16) | (static_cast<uint32_t>(r.cdb[3]) << 8) | r.cdb[4];
}

}  // namespace

ScsiDevice::ScsiDevice(SimScanner& scanner, uint8_t target) : scanner_(scanner), target_(target) {}

scsibus::Answer ScsiDevice::CheckCondition(uint8_t key, uint8_t asc) {
  scsibus::Answer answer;
  answer.status = scsibus::kStatusCheckCondition;
  answer.sense = Sense(key, asc);
  std::lock_guard lock(senseLock_);
  sense_ = answer.sense;
  return answer;
}

scsibus::Answer ScsiDevice::DataIn(const scsibus::RequestHeader& request, Bytes data, uint32_t allocation) {
  if (request.direction != scsibus::Direction::kIn) {
    return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidField);
  }
  // The shortest limit wins: 18 bytes of sense with an allocation of 8 go out as 8, and that is no
  // error.
  data.resize(std::min<size_t>({data.size(), allocation, request.dataInRoom}));
  scsibus::Answer answer;
  answer.dataIn = std::move(data);
  return answer;
}

scsibus::Answer ScsiDevice::Execute(const scsibus::RequestHeader& request, const Bytes& dataOut) {
  if (request.target != target_ || request.lun != 0) return scsibus::Answer{scsibus::BusStatus::kNoDevice, 0, {}, {}};
  // Every command the scanner knows has a 6-byte CDB.
  if (request.cdbLength < scsi::kSixByteCdb) return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidField);
  const uint8_t op = request.cdb[0];
  switch (op) {
    case scsi::kTestUnitReady:
      return {};
    case scsi::kRequestSense: {
      Bytes sense;
      {
        // Copied and cleared under one lock, so that a stored sense is handed out once. The lock
        // ends before DataIn, which may end in CheckCondition and take the same mutex again.
        std::lock_guard lock(senseLock_);
        sense = sense_.empty() ? Sense(scsi::kSenseNone, 0) : sense_;
        sense_.clear();
      }
      return DataIn(request, sense, request.cdb[4]);
    }
    case scsi::kInquiry:
      // Bit 0 asks for a vital product data page; the standard data are what is offered.
      if (request.cdb[1] & 1) return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidField);
      return DataIn(request, InquiryData(scanner_.Model()), request.cdb[4]);
    case scsi::kSend: {
      const uint32_t length = TransferLength(request);
      if (length == 0) return {};
      if (request.direction != scsibus::Direction::kOut || dataOut.size() != length) {
        return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscParameterLength);
      }
      scanner_.OnWrite(dataOut, Channel::kScsi);
      return {};
    }
    case scsi::kRead: {
      const uint32_t length = TransferLength(request);
      if (length == 0) return {};
      // Checked before OnRead, which removes the bytes it returns; a refusal here leaves the reply
      // waiting.
      if (request.direction != scsibus::Direction::kIn || request.dataInRoom < length) {
        return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidField);
      }
      Answer answer = scanner_.OnRead(length, Channel::kScsi);
      if (!answer.complete) return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidField);
      return DataIn(request, std::move(answer.bytes), length);
    }
    default:
      scanner_.Note(Channel::kScsi, Event::kNote, "unsupported SCSI operation code " + std::to_string(op));
      return CheckCondition(scsi::kSenseIllegalRequest, scsi::kAscInvalidOpcode);
  }
}

}  // namespace krvsim
