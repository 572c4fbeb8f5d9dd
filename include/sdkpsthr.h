// The Still Image pass-through: a scanner reached through the Windows Still
// Image service. It lists the Still Image devices the driver accepts under
// the names "STI - " plus four characters, opens one, and runs each command
// block as an escape request into the scanner's own Still Image driver,
// fetching sense data itself when the status is not good. Every other name
// goes to the SCSI transport it derives from, so one object serves both
// kinds of device.
//
// Every Still Image call goes through the worker (ScsiIoTypeSTI), which
// under WOW64 runs them all on one thread of its own.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "include/sdkscsi.h"
#include "transport/sdkscsihold.h"

class ScsiIoTypeSTI;

// A Still Image device as the worker lists it (386 bytes).
struct SDKStiDeviceRecord {
  char description[128];       // the device's description in the system code page, NUL-terminated
  char16_t internalName[128];  // the service's name of the device, NUL-terminated
  uint8_t end;                 // 0
  uint8_t reserved;
};
static_assert(sizeof(SDKStiDeviceRecord) == 386 && offsetof(SDKStiDeviceRecord, internalName) == 128);

constexpr const char* SDK_STI_NAME_PREFIX = "STI - ";
// The CDB room of an escape request: longer CDBs (group 5) are refused.
constexpr uint32_t SDK_STI_MAX_CDB = 10;
constexpr uint32_t SDK_STI_SENSE_ROOM = 64;
// How long the pass-through waits for the scanner's Still Image lock.
constexpr uint32_t SDK_STI_LOCK_TIMEOUT = 1000;

// The status word of the status area.
constexpr uint32_t SDK_STI_STATUS_NO_ANSWER = 0;  // the escape brought no status back
constexpr uint32_t SDK_STI_STATUS_GOOD = 1;
constexpr uint32_t SDK_STI_STATUS_SENSED = 4;  // not good; the pass-through fetched the sense bytes

// The directions of an escape request.
constexpr uint32_t SDK_STI_NO_DATA = 0;
constexpr uint32_t SDK_STI_DATA_IN = 1;
constexpr uint32_t SDK_STI_DATA_OUT = 2;

class SDKSTIPassthroughC : public virtual SDKScsiC {
 public:
  // The request of an escape of function 1: one SCSI command whose data and
  // status move through the addresses it carries.
  struct EscapeRequest {
    uint32_t direction;  // SDK_STI_*
    uint8_t cdb[SDK_STI_MAX_CDB];
    uint16_t cdbLength;
    uint32_t dataLength;
    uint32_t dataAddress;
    uint32_t statusAddress;  // of a StatusArea
    uint32_t parameter;      // 0
  };
  // What the scanner's Still Image driver fills in.
  struct StatusArea {
    uint32_t status;
    uint8_t sense[SDK_STI_SENSE_ROOM];
  };

  SDKSTIPassthroughC();
  ~SDKSTIPassthroughC() override;

  // ---- SDKDevC ----
  // Opens the SCSI part too; its failure is dropped, as Still Image devices
  // work without it.
  void Open(uint32_t options) override;
  // Ends the worker, which closes the Still Image device, and the SCSI part.
  void Close() override;
  // SDK_DEVICE_NONE; "STI - " and the last four characters of an accepted
  // device's name (SDK_ERR_NOT_SUPPORTED for none, SDK_ERR_DEVICE_BUSY when
  // it cannot be opened); any other name is the SCSI part's.
  void Select(const char* name) override;
  // A Still Image device stays open until another one is opened or the
  // transport closes.
  void Deselect() override;
  void EnumReset() override;
  // First the simulated connection when Shift and Control are held; then
  // the accepted Still Image devices that answer a probe, or when there are
  // none, the SCSI devices.
  bool EnumNext(std::string* name, std::string* description) override;
  // A selected Still Image device that the driver accepted matches without
  // looking; SCSI devices are the SCSI part's.
  bool MatchInquiry(const char* hex, const char* mask, long length) override;
  // Which Still Image devices the driver drives: the driver's own answer.
  bool AcceptsStiDevice(const SDKStiDeviceRecord* record) override = 0;
  // The driver carries its own data; these move nothing.
  uint32_t Read(std::span<uint8_t> buffer) override;
  void Write(std::span<const uint8_t> data) override;
  // `status` is a StatusArea, or for a SCSI device the SCSI part's request.
  void CheckStatus(long code, const void* status) override;
  // The Still Image lock of the scanner: SDK_ERR_DEVICE_LOCKED when it is
  // not granted within SDK_STI_LOCK_TIMEOUT.
  void LockDevice() override;
  void UnlockDevice() override;

  // ---- SDKScsiC ----
  // No transfer buffer for a Still Image device.
  bool GetTransferBuffer(uint32_t size) override;

  // ---- Own operations ----
  // One command with its CDB length taken from the group code.
  virtual void ExecCdb(std::span<const uint8_t> cdb, std::span<uint8_t> data, uint32_t direction);
  // One command: the SCSI part's for a SCSI device; otherwise an escape
  // under the device lock, with REQUEST SENSE after a status that is not
  // good. A CDB longer than SDK_STI_MAX_CDB (or than `cdb`) is refused with
  // SDK_ERR_NOT_SUPPORTED before anything is sent.
  virtual void ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                       uint32_t direction);
  // The command operations of the SCSI part, through ExecSti for a Still
  // Image device.
  void Command(const SDKCmdC& command, SDKCmdC& data, uint32_t length = 0);
  void CommandIn(const SDKCmdC& command, std::span<uint8_t> data);
  void CommandOut(const SDKCmdC& command, std::span<const uint8_t> data);
  // INQUIRY of `length` bytes through the command path of the selected device.
  void Inquiry(uint32_t length);
  std::span<const uint8_t> GetInquiryData() const { return {inquiry_.data(), inquiryLength_}; }

  // Whether the selected device is a SCSI device (its commands then go to
  // the SCSI part).
  bool IsScsiMode() const { return scsiMode_; }
  // The worker, once a Still Image operation needed it; null before and
  // after Close. The device code moves its raw data through it.
  ScsiIoTypeSTI* GetStiWorker() const { return worker_.get(); }

 protected:
  // Whether the driver is building its device list: enumeration then
  // offers the accepted devices without probing them.
  virtual bool IsBuildingDeviceList() const { return false; }
  // A device that no SCSI address names was selected after a SCSI one (a
  // shared scanner, the scanner's own network link): the command operations
  // and the device's routing stop going to the SCSI part.
  void ClearScsiMode() { scsiMode_ = false; }

 private:
  ScsiIoTypeSTI& Worker();
  // Opens the record whose name ends in `suffix`; false when there is none.
  bool OpenDeviceNamed(std::string_view suffix);
  // Selects the device, locks it and asks it for its INQUIRY unless its
  // feature answer vouches for it; false when anything fails.
  bool Probe(const std::string& name);
  void RunEscape(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data, uint32_t direction);
  void FetchSense();
  void Evaluate(long code, const void* status);

  bool probing_ = false;
  std::array<uint8_t, SCSI_INQUIRY_DATA_LENGTH> inquiry_{};
  uint32_t inquiryLength_ = 0;
  // Set by EnumReset, cleared by the first EnumNext.
  bool firstStep_ = false;
  bool deviceOffered_ = false;
  // Keep Close, when Open runs it, from ending the SCSI part, and the SCSI
  // part's Open from ending the worker.
  bool closing_ = false;
  bool scsiOpening_ = false;
  std::unique_ptr<ScsiIoTypeSTI> worker_;
  EscapeRequest request_{};
  StatusArea status_{};
  bool scsiMode_ = false;
  // The SCSI scanner held while the device lock is, against other transports
  // of this process.
  SDKScsiHoldC scsiHold_;
  // The devices as EnumReset listed them, and how far EnumNext went.
  std::vector<SDKStiDeviceRecord> walk_;
  size_t walkIndex_ = 0;
  bool scsiWalkStarted_ = false;
  bool scsiWalkFinished_ = false;
};

static_assert(sizeof(SDKSTIPassthroughC::EscapeRequest) == 32 &&
              offsetof(SDKSTIPassthroughC::EscapeRequest, cdbLength) == 14 &&
              offsetof(SDKSTIPassthroughC::EscapeRequest, dataLength) == 16 &&
              offsetof(SDKSTIPassthroughC::EscapeRequest, statusAddress) == 24);
static_assert(sizeof(SDKSTIPassthroughC::StatusArea) == 68);
