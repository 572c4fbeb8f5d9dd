// The layouts of the SCSI command descriptor blocks and of the INQUIRY data.
#include <array>

#include "include/sdkscsi.h"

namespace {

using T = SDKCmdFieldType;

// ---- READ and SEND ----
enum TransferField : size_t { kTransferOpCode, kTransferLunByte, kTransferLun, kTransferLength, kTransferReserved };

// The TransferField enumerators index this table, so both must keep the same order. The sizes add
// up to 1 + 1 + 0 + 3 + 1 = 6 bytes. LUN has size 0 because it lies in the "bitfield" byte before
// it: its mask 0xE0 covers the top three bits, room for 0 to 7.
constexpr std::array<SDKCmdFieldC, 5> TransferFields(uint8_t opCode, const char* reserved) {
  return {{
      {.type = T::Byte, .size = 1, .name = "OperationCode", .initialValue = opCode},
      {.type = T::ZeroByte, .size = 1, .name = "bitfield"},
      {.type = T::BitField, .size = 0, .mask = 0xE0, .name = "LUN"},
      {.type = T::Word24, .size = 3, .name = "TransferLength"},
      {.type = T::Bytes, .size = 1, .name = reserved},
  }};
}

constexpr auto kReadFields = TransferFields(SCSI_OP_READ, "reserved_58");
constexpr auto kSendFields = TransferFields(SCSI_OP_SEND, "reserved_76");
// Checked at compile time, so an unsound table stops the build and the constructors need not look
// at what Init returns.
static_assert(SDKCmdDescriptionIsSound(kReadFields) && SDKCmdDescriptionIsSound(kSendFields));

// ---- INQUIRY ----
enum InquiryField : size_t { kInqOpCode, kInqEvpd, kInqPageCode, kInqReserved3, kInqAllocationLength };

// Six fields of one byte each. InquiryField names only the first five, as nothing here reads or
// sets the last. The allocation length starts at the standard length, so a new block asks for that
// much unless told otherwise.
constexpr std::array<SDKCmdFieldC, 6> InquiryCdbFields(const char* reserved3, const char* reserved5) {
  return {{
      {.type = T::Byte, .size = 1, .name = "ucOpCode", .initialValue = SCSI_OP_INQUIRY},
      {.type = T::Byte, .size = 1, .name = "ucEVPD"},
      {.type = T::Byte, .size = 1, .name = "ucPageCode"},
      {.type = T::Bytes, .size = 1, .name = reserved3},
      {.type = T::Byte, .size = 1, .name = "ucAllocationLength", .initialValue = SCSI_INQUIRY_STANDARD_LENGTH},
      {.type = T::Bytes, .size = 1, .name = reserved5},
  }};
}

// Both tables have the same layout and differ only in the names of the reserved fields; the naming
// passed to InquiryCDB picks one.
constexpr auto kInquiryCdbScsi = InquiryCdbFields("reserved_534", "reserved_536");
constexpr auto kInquiryCdbSti = InquiryCdbFields("reserved_627", "reserved_629");
static_assert(SDKCmdDescriptionIsSound(kInquiryCdbScsi) && SDKCmdDescriptionIsSound(kInquiryCdbSti));

// ---- INQUIRY data ----
enum InquiryDataField : size_t {
  // These count fields, not bytes: kDataVendorId is 7, but the vendor starts at byte 8 because the
  // reserved field before ucMisc takes two bytes. A field added to the table needs its enumerator
  // at the same place.
  kDataDeviceType,
  kDataReserved1,
  kDataVersion,
  kDataFormat,
  kDataExtraLength,
  kDataReserved5,
  kDataMisc,
  kDataVendorId,
  kDataProductId,
  kDataProductRevision,
};

// The fields up to ucMisc fill bytes 0 to 7, the vendor 8 to 15, the product 16 to 31 and the
// revision 32 to 35. The reserved tail of 75 bytes brings the whole to 111.
constexpr std::array<SDKCmdFieldC, 11> InquiryDataFields(const char* reserved1, const char* reserved5,
                                                         const char* reserved36) {
  return {{
      {.type = T::Byte, .size = 1, .name = "ucDeviceType"},
      {.type = T::Bytes, .size = 1, .name = reserved1},
      {.type = T::Byte, .size = 1, .name = "ucVersion"},
      {.type = T::Byte, .size = 1, .name = "ucDataFormat"},
      {.type = T::Byte, .size = 1, .name = "ucExtraLength"},
      {.type = T::Bytes, .size = 2, .name = reserved5},
      {.type = T::Byte, .size = 1, .name = "ucMisc"},
      {.type = T::Bytes, .size = 8, .name = "szVendorId"},
      {.type = T::Bytes, .size = 16, .name = "szProductId"},
      {.type = T::Bytes, .size = 4, .name = "szProductRevision"},
      {.type = T::Bytes, .size = 75, .name = reserved36},
  }};
}

// As with the command block, only the reserved names differ, so the accessors of InquiryData work
// on either table.
constexpr auto kInquiryDataScsi = InquiryDataFields("reserved_541", "reserved_545", "reserved_550");
constexpr auto kInquiryDataSti = InquiryDataFields("reserved_634", "reserved_638", "reserved_643");
static_assert(SDKCmdDescriptionIsSound(kInquiryDataScsi) && SDKCmdDescriptionIsSound(kInquiryDataSti));

// ---- REQUEST SENSE ----
enum SenseField : size_t { kSenseOpCode, kSenseLun, kSenseReserved, kSenseLength, kSenseControlLink };

// The sizes add up to 1 + 1 + 2 + 1 + 1 = 6 bytes. Lun is a whole byte here, not a bit field as in
// READ and SEND, so the value set is the byte that goes into the block.
constexpr std::array<SDKCmdFieldC, 5> kSenseFields{{
    {.type = T::Byte, .size = 1, .name = "OpCode", .initialValue = SCSI_OP_REQUEST_SENSE},
    {.type = T::Byte, .size = 1, .name = "Lun"},
    {.type = T::Bytes, .size = 2, .name = "reserved_991"},
    {.type = T::Byte, .size = 1, .name = "Length"},
    {.type = T::Byte, .size = 1, .name = "ControlLink"},
}};
static_assert(SDKCmdDescriptionIsSound(kSenseFields));

}  // namespace

// Every description here is sound (checked above), so Init answers 0.
SDKTransferCDB::SDKTransferCDB(std::span<const SDKCmdFieldC> fields, const char* name) : SDKCmdC(fields) {
  // Shared by ReadCDB and SendCDB, which differ only in the table and the name they pass.
  Init(name);
}
uint8_t SDKTransferCDB::GetOperationCode() const { return static_cast<uint8_t>(Get(kTransferOpCode)); }
uint8_t SDKTransferCDB::GetLun() const { return static_cast<uint8_t>(Get(kTransferLun)); }
void SDKTransferCDB::SetLun(uint8_t lun) { Set(kTransferLun, lun); }
uint32_t SDKTransferCDB::GetTransferLength() const { return Get(kTransferLength); }
// The field has three bytes, so the largest length it can hold is 0xFFFFFF, or 16777215.
void SDKTransferCDB::SetTransferLength(uint32_t length) { Set(kTransferLength, length); }

// The operation code comes from the table's initial value, so a caller has only the LUN and the
// length to set.
ReadCDB::ReadCDB() : SDKTransferCDB(kReadFields, "ReadCDB") {}

SendCDB::SendCDB() : SDKTransferCDB(kSendFields, "SendCDB") {}

// The tables are constants with static storage, so the span handed to the base stays valid for as
// long as any block exists.
InquiryCDB::InquiryCDB(SDKCdbNaming naming)
    : SDKCmdC(naming == SDKCdbNaming::Scsi ? std::span<const SDKCmdFieldC>(kInquiryCdbScsi) : kInquiryCdbSti) {
  Init("InquiryCDB");
}
uint8_t InquiryCDB::GetOperationCode() const { return static_cast<uint8_t>(Get(kInqOpCode)); }
uint8_t InquiryCDB::GetEvpd() const { return static_cast<uint8_t>(Get(kInqEvpd)); }
void InquiryCDB::SetEvpd(uint8_t evpd) { Set(kInqEvpd, evpd); }
uint8_t InquiryCDB::GetPageCode() const { return static_cast<uint8_t>(Get(kInqPageCode)); }
void InquiryCDB::SetPageCode(uint8_t page) { Set(kInqPageCode, page); }
uint8_t InquiryCDB::GetAllocationLength() const { return static_cast<uint8_t>(Get(kInqAllocationLength)); }
// A single byte, so one inquiry can ask for at most 255 bytes.
void InquiryCDB::SetAllocationLength(uint8_t length) { Set(kInqAllocationLength, length); }

InquiryData::InquiryData(SDKCdbNaming naming)
    : SDKCmdC(naming == SDKCdbNaming::Scsi ? std::span<const SDKCmdFieldC>(kInquiryDataScsi) : kInquiryDataSti) {
  Init("InquiryData");
}
// The whole first byte, unmasked. In SCSI its top three bits are the peripheral qualifier and the
// lower five the type, so a device answering 0x7F reads as 127 here.
uint8_t InquiryData::GetDeviceType() const { return static_cast<uint8_t>(Get(kDataDeviceType)); }
void InquiryData::SetDeviceType(uint8_t type) { Set(kDataDeviceType, type); }
uint8_t InquiryData::GetVersion() const { return static_cast<uint8_t>(Get(kDataVersion)); }
void InquiryData::SetVersion(uint8_t version) { Set(kDataVersion, version); }
uint8_t InquiryData::GetDataFormat() const { return static_cast<uint8_t>(Get(kDataFormat)); }
void InquiryData::SetDataFormat(uint8_t format) { Set(kDataFormat, format); }
// In standard inquiry data this counts the bytes after byte 4: 31 stands for 36 bytes in all. It
// is handed on as the device gave it and not compared with the data received.
uint8_t InquiryData::GetExtraLength() const { return static_cast<uint8_t>(Get(kDataExtraLength)); }
void InquiryData::SetExtraLength(uint8_t length) { Set(kDataExtraLength, length); }
uint8_t InquiryData::GetMisc() const { return static_cast<uint8_t>(Get(kDataMisc)); }
void InquiryData::SetMisc(uint8_t misc) { Set(kDataMisc, misc); }
// A fixed eight bytes with no NUL promised at the end. Use the span's length, not string
// functions; the same holds for the product and the revision.
std::span<const uint8_t> InquiryData::GetVendorId() const { return GetArray(kDataVendorId); }
void InquiryData::SetVendorId(std::span<const uint8_t> id) { SetArray(kDataVendorId, id); }
std::span<const uint8_t> InquiryData::GetProductId() const { return GetArray(kDataProductId); }
void InquiryData::SetProductId(std::span<const uint8_t> id) { SetArray(kDataProductId, id); }
std::span<const uint8_t> InquiryData::GetProductRevision() const { return GetArray(kDataProductRevision); }
void InquiryData::SetProductRevision(std::span<const uint8_t> revision) { SetArray(kDataProductRevision, revision); }

// The operation code is preset from the table; the sense length has no initial value there, so a
// caller sets it.
SenseCDB::SenseCDB() : SDKCmdC(kSenseFields) { Init("SenseCDB"); }
uint8_t SenseCDB::GetOperationCode() const { return static_cast<uint8_t>(Get(kSenseOpCode)); }
uint8_t SenseCDB::GetLun() const { return static_cast<uint8_t>(Get(kSenseLun)); }
void SenseCDB::SetLun(uint8_t lun) { Set(kSenseLun, lun); }
uint8_t SenseCDB::GetSenseLength() const { return static_cast<uint8_t>(Get(kSenseLength)); }
void SenseCDB::SetSenseLength(uint8_t length) { Set(kSenseLength, length); }
uint8_t SenseCDB::GetControlLink() const { return static_cast<uint8_t>(Get(kSenseControlLink)); }
void SenseCDB::SetControlLink(uint8_t control) { Set(kSenseControlLink, control); }
