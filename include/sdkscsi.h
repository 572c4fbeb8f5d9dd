// The SCSI command descriptor blocks the transports send (READ, SEND,
// INQUIRY, REQUEST SENSE) and the INQUIRY data they read back, each a
// command block with a named setter and getter per field.
#pragma once

#include <cstdint>
#include <span>

#include "include/sdkcmd.h"

constexpr uint8_t SCSI_OP_REQUEST_SENSE = 0x03;
constexpr uint8_t SCSI_OP_READ = 0x08;
constexpr uint8_t SCSI_OP_SEND = 0x0A;
constexpr uint8_t SCSI_OP_INQUIRY = 0x12;

// Bytes of a 6-byte command descriptor block.
constexpr uint32_t SCSI_CDB6_LENGTH = 6;
// The standard INQUIRY answer, and the room of an InquiryData block.
constexpr uint8_t SCSI_INQUIRY_STANDARD_LENGTH = 36;
constexpr uint32_t SCSI_INQUIRY_DATA_LENGTH = 111;
// The largest transfer length a 6-byte READ or SEND carries.
constexpr uint32_t SCSI_CDB6_MAX_TRANSFER = 0xFFFFFF;
// The largest LUN the LUN bits of a 6-byte READ or SEND carry.
constexpr uint8_t SCSI_CDB6_MAX_LUN = 7;

// The SCSI and the Still Image transport name the reserved fields of the
// inquiry blocks differently; only their dumps show it.
enum class SDKCdbNaming { Scsi, StillImage };

// The layout READ and SEND share: operation code, LUN bits, a 24-bit
// transfer length.
class SDKTransferCDB : public SDKCmdC {
 public:
  uint8_t GetOperationCode() const;
  // The LUN bits (0 to SCSI_CDB6_MAX_LUN).
  uint8_t GetLun() const;
  void SetLun(uint8_t lun);
  // Bytes to move (at most SCSI_CDB6_MAX_TRANSFER).
  uint32_t GetTransferLength() const;
  void SetTransferLength(uint32_t length);

 protected:
  SDKTransferCDB(std::span<const SDKCmdFieldC> fields, const char* name);
};

// READ (6): data from the scanner.
class ReadCDB : public SDKTransferCDB {
 public:
  ReadCDB();
};

// SEND (6): data to the scanner.
class SendCDB : public SDKTransferCDB {
 public:
  SendCDB();
};

class InquiryCDB : public SDKCmdC {
 public:
  explicit InquiryCDB(SDKCdbNaming naming);
  uint8_t GetOperationCode() const;
  uint8_t GetEvpd() const;
  void SetEvpd(uint8_t evpd);
  uint8_t GetPageCode() const;
  void SetPageCode(uint8_t page);
  // SCSI_INQUIRY_STANDARD_LENGTH until set.
  uint8_t GetAllocationLength() const;
  void SetAllocationLength(uint8_t length);
};

// The INQUIRY answer; the texts are fixed-width, space-padded and not
// terminated.
class InquiryData : public SDKCmdC {
 public:
  explicit InquiryData(SDKCdbNaming naming);
  uint8_t GetDeviceType() const;
  void SetDeviceType(uint8_t type);
  uint8_t GetVersion() const;
  void SetVersion(uint8_t version);
  uint8_t GetDataFormat() const;
  void SetDataFormat(uint8_t format);
  uint8_t GetExtraLength() const;
  void SetExtraLength(uint8_t length);
  uint8_t GetMisc() const;
  void SetMisc(uint8_t misc);
  std::span<const uint8_t> GetVendorId() const;
  void SetVendorId(std::span<const uint8_t> id);
  std::span<const uint8_t> GetProductId() const;
  void SetProductId(std::span<const uint8_t> id);
  std::span<const uint8_t> GetProductRevision() const;
  void SetProductRevision(std::span<const uint8_t> revision);
};

// REQUEST SENSE (6).
class SenseCDB : public SDKCmdC {
 public:
  SenseCDB();
  uint8_t GetOperationCode() const;
  uint8_t GetLun() const;
  void SetLun(uint8_t lun);
  // Sense bytes asked for.
  uint8_t GetSenseLength() const;
  void SetSenseLength(uint8_t length);
  uint8_t GetControlLink() const;
  void SetControlLink(uint8_t control);
};
