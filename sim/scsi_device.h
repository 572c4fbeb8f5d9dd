// The scanner as a SCSI target: INQUIRY, REQUEST SENSE and TEST UNIT READY,
// and the 6-byte SEND and READ whose data are the command protocol's write
// and read units. A command that cannot run ends in CHECK CONDITION with
// fixed-format sense data, kept for the next REQUEST SENSE.
#pragma once

#include <cstdint>
#include <mutex>

#include "aspi/scsi_bus.h"
#include "sim/bytes.h"
#include "sim/sim_scanner.h"

namespace krvsim {

namespace scsi {
inline constexpr uint8_t kTestUnitReady = 0x00;
inline constexpr uint8_t kRequestSense = 0x03;
inline constexpr uint8_t kRead = 0x08;
inline constexpr uint8_t kSend = 0x0A;
inline constexpr uint8_t kInquiry = 0x12;
inline constexpr uint32_t kSixByteCdb = 6;
inline constexpr uint32_t kSenseSize = 18;
inline constexpr uint8_t kSenseNone = 0x00;
inline constexpr uint8_t kSenseIllegalRequest = 0x05;
inline constexpr uint8_t kAscInvalidOpcode = 0x20;
inline constexpr uint8_t kAscInvalidField = 0x24;
inline constexpr uint8_t kAscParameterLength = 0x1A;
}  // namespace scsi

class ScsiDevice {
 public:
  ScsiDevice(SimScanner& scanner, uint8_t target);

  // Runs one request; safe to call from several connections' threads.
  scsibus::Answer Execute(const scsibus::RequestHeader& request, const Bytes& dataOut);

 private:
  scsibus::Answer CheckCondition(uint8_t key, uint8_t asc);
  scsibus::Answer DataIn(const scsibus::RequestHeader& request, Bytes data, uint32_t allocation);

  SimScanner& scanner_;
  const uint8_t target_;
  std::mutex senseLock_;  // guards sense_: connections run on their own threads
  Bytes sense_;
};

}  // namespace krvsim
