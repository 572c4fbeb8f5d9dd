// The SCSI command descriptor blocks the transports send (READ, SEND,
// INQUIRY, REQUEST SENSE) and the INQUIRY data they read back, each a
// command block with a named setter and getter per field; and the SCSI
// transport over the ASPI manager that sends them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <span>
#include <string>

#include "aspi/aspi.h"
#include "include/sdkcmd.h"
#include "include/sdkdev.h"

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

// ---------------------------------------------------------------------------
// SCSI over the ASPI manager ("wnaspi32.dll", loaded by Open).
//
// A device is named by its address: "SCSI <target>" on adapter 0 and
// "SCSI <adapter>-<target>" on the others, each followed by ":<LUN>" when the
// transport walks LUNs. Commands run on the caller's thread and wait there
// for the manager; the request block and the inquiry buffer are shared, so
// the driver serialises commands with the device lock.

// Directions of a command's data, as the manager's request flags.
constexpr uint32_t SDK_DIR_NONE = 0;
constexpr uint32_t SDK_DIR_IN = SRB_DIR_IN;    // from the device
constexpr uint32_t SDK_DIR_OUT = SRB_DIR_OUT;  // to the device

// The command time-out after Open, and the sense bytes asked for by default.
constexpr uint32_t SDK_SCSI_DEFAULT_TIMEOUT = 5000;
constexpr uint32_t SDK_SCSI_DEFAULT_SENSE_LENGTH = 14;
// At most this many host adapters are used.
constexpr uint8_t SDK_SCSI_MAX_ADAPTERS = 8;
// No limit on the bytes of one command.
constexpr uint32_t SDK_SCSI_NO_LIMIT = 0xFFFFFFFF;

// The texts of the dialog that a command which does not finish shows.
constexpr const char* SDK_SCSI_HUNG_CAPTION = "SCSI Command Hung";
constexpr const char* SDK_SCSI_HUNG_TEXT =
    "Retry means wait for command to abort, Cancel means exit loop.  Note that cancelling may cause unexpected "
    "results including crashing your computer";

// The entry a walk offers first when Shift and Control are both held down:
// SDK_DEVICE_NONE, a connection to no scanner at all.
constexpr const char* SDK_SIMULATED_CONNECTION = "Simulated Connection";

// Whether Shift and Control are both held down now.
bool SDKShiftAndControlHeld();
// The first step of a walk after its reset (`firstStep` set, and cleared
// here): with Shift and Control held it yields SDK_DEVICE_NONE described as
// SDK_SIMULATED_CONNECTION and answers true; otherwise false, and the walk
// goes on with its devices.
bool SDKOffersSimulatedConnection(bool& firstStep, std::string* name, std::string* description);

// The bytes of a CDB by the group code of its operation code (6, 10, 10,
// -, -, 12, 6, 10); 0 for the groups without a standard length (3 and 4).
uint32_t SDKCdbLengthOfGroup(uint8_t operationCode);
// The error of a request status that is not "done" (SS_COMP): pending,
// aborted, invalid command, invalid adapter, no device, or any other.
long SDKFailedRequestCode(uint32_t status);

// Sets a flag for one scope and clears it on the way out, also when the
// scope is left by an error.
class SDKScopedFlag {
 public:
  explicit SDKScopedFlag(bool& flag) : flag_(flag) { flag_ = true; }
  ~SDKScopedFlag() { flag_ = false; }
  SDKScopedFlag(const SDKScopedFlag&) = delete;
  SDKScopedFlag& operator=(const SDKScopedFlag&) = delete;

 private:
  bool& flag_;
};

// INQUIRY of `length` bytes (at most SCSI_INQUIRY_DATA_LENGTH) into `area`,
// which holds an InquiryData block and is filled with 0xFF first, so that
// bytes that never arrived show. `commandIn(command, data)` sends it.
template <class CommandIn>
void SDKFetchInquiry(SDKCdbNaming naming, std::span<uint8_t> area, uint32_t length, CommandIn&& commandIn) {
  if (length > SCSI_INQUIRY_DATA_LENGTH || area.size() < SCSI_INQUIRY_DATA_LENGTH) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  InquiryCDB command(naming);
  command.SetAllocationLength(static_cast<uint8_t>(length));
  std::fill_n(area.begin(), SCSI_INQUIRY_DATA_LENGTH, uint8_t{0xFF});
  commandIn(command, area.first(length));
}

class SDKScsiC : public virtual SDKDevC {
 public:
  SDKScsiC() = default;
  ~SDKScsiC() override;

  // ---- SDKDevC ----
  // Loads the manager, finds its adapters and makes the completion event
  // (SDK_ERR_OUT_OF_MEMORY when it cannot). A missing manager is no error:
  // the transport then serves "None" only. A manager without adapters is
  // let go, unless Shift and Control are held: then it stays, with none.
  void Open(uint32_t options) override;
  void Close() override;
  // Shows the wait cursor while the usable adapters rescan their buses, and
  // puts back the cursor it replaced.
  void RescanBus() override;
  // SDK_DEVICE_NONE, or a name of the SCSI forms (else SDK_ERR_NOT_SUPPORTED).
  // Without a manager only the address is kept.
  void Select(const char* name) override;
  uint32_t SetTimeout(uint32_t milliseconds) override;
  void EnumReset() override;
  // The next address whose INQUIRY answers, described by its device type,
  // vendor, product and revision; first the simulated connection when
  // Shift and Control are held.
  bool EnumNext(std::string* name, std::string* description) override;
  bool MatchInquiry(const char* hex, const char* mask, long length) override;
  // READ (6) of at most the longest transfer; answers the bytes asked for.
  uint32_t Read(std::span<uint8_t> buffer) override;
  // SEND (6).
  void Write(std::span<const uint8_t> data) override;
  // `status` is the request block (SRB_ExecSCSICmd) of the last command.
  void CheckStatus(long code, const void* status) override;
  uint32_t GetAspiVersion() override { return managerVersion_; }
  uint32_t GetAddress() override;
  void SetAddress() override;

  // ---- Own operations ----
  // A buffer of the manager for large transfers: `size` bytes (0, or 512 KiB
  // and more, ask for 512 KiB), at most the longest transfer, asked again
  // 8 KiB smaller after each refusal. False when none is granted.
  virtual bool GetTransferBuffer(uint32_t size);
  std::span<uint8_t> GetTransferBufferBytes() const { return {transferBuffer_, transferLength_}; }

  // Runs one command: `cdbLength` bytes of `cdb` (0: by its group code),
  // moving at most the longest transfer of `data` in the direction given
  // (SDK_DIR_*). A CDB longer than the request's room or than `cdb` is
  // refused with SDK_ERR_NOT_SUPPORTED before anything is sent. The
  // request's status is raised through CheckStatus.
  void ExecuteSrb(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data, uint32_t direction);
  // A command block answered by the data block: into its first `length`
  // bytes, or all of them for 0.
  void Command(const SDKCmdC& command, SDKCmdC& data, uint32_t length = 0);
  void CommandIn(const SDKCmdC& command, std::span<uint8_t> data);
  void CommandOut(const SDKCmdC& command, std::span<const uint8_t> data);
  // INQUIRY of `length` bytes into the aligned inquiry buffer.
  void Inquiry(uint32_t length);
  // The selected device's INQUIRY bytes that are valid.
  std::span<const uint8_t> GetInquiryData() const { return {AlignedInquiry(), inquiryLength_}; }

  void SetSenseLength(uint32_t length) { senseLength_ = length; }
  uint32_t GetSenseLength() const { return senseLength_; }
  uint32_t GetMaxTransferLength() const { return maxTransfer_; }
  uint16_t GetAlignment() const { return alignment_; }
  SDKScsiAddress GetSelectedAddress() const { return address_; }
  uint8_t GetAdapterCount() const { return adapterCount_; }
  bool IsAdapterUsable(uint8_t adapter) const { return adapter < SDK_SCSI_MAX_ADAPTERS && usable_[adapter]; }

 protected:
  // The start of every selection: "None" sets the null-device flag (true:
  // nothing more to select), any other name clears it; no name is refused.
  bool SelectsNoDevice(const char* name);
  // A walk that EnumReset just started does not offer the simulated
  // connection: a transport that builds on this one has offered it already.
  void SkipSimulatedConnection() { firstStep_ = false; }

 private:
  using SendFn = DWORD(WINAPI*)(LPSRB);
  using SupportFn = DWORD(WINAPI*)();
  using BufferFn = BOOL(WINAPI*)(PASPI32BUFF);

  void LoadManager();
  void ReadManagerVersion();
  void FindAdapters();
  // Asks an adapter about itself into `answer`; the request's status.
  DWORD InquireAdapter(uint8_t adapter, SRB_HAInquiry& answer);
  void TakeAlignment(const SRB_HAInquiry& answer);
  void TakeTransferLimit(const SRB_HAInquiry& answer);
  void FreeTransferBuffer();
  // Moves the walk to the next address; false when no adapter is left.
  bool AdvanceAddress();
  // Hands the time-out to the manager when it changed since it was sent.
  void SendTimeout();
  // A request the manager left pending: waits for it, and past the time-out
  // asks the user whether to go on waiting.
  void AwaitCompletion();
  // The status evaluation: the device's own, or this class's while the
  // transport probes a device on its own account.
  void Evaluate(long code, const void* status);
  // Refuses a command before anything is sent.
  [[noreturn]] void Refuse(long code);
  uint8_t* AlignedInquiry() const;

  // Granted by GetTransferBuffer, given back by Close.
  uint8_t* transferBuffer_ = nullptr;
  uint32_t transferLength_ = 0;
  uint32_t options_ = 0;
  uint32_t timeout_ = 0;
  uint32_t timeoutSent_ = 0;
  uint32_t senseLength_ = SDK_SCSI_DEFAULT_SENSE_LENGTH;
  uint16_t alignment_ = 1;
  bool probing_ = false;
  std::array<bool, SDK_SCSI_MAX_ADAPTERS> usable_{};
  uint8_t adapterCount_ = 0;
  SDKScsiAddress address_;
  // Room for the INQUIRY data at any alignment the adapters ask for.
  mutable std::array<uint8_t, 256 + SCSI_INQUIRY_DATA_LENGTH> inquiryBuffer_{};
  uint32_t inquiryLength_ = 0;
  SRB_ExecSCSICmd srb_{};
  SendFn send_ = nullptr;
  SupportFn supportInfo_ = nullptr;
  BufferFn getBuffer_ = nullptr;
  BufferFn freeBuffer_ = nullptr;
  ASPI32BUFF bufferRequest_{};
  HANDLE event_ = nullptr;
  // Loaded while the manager is usable.
  HMODULE library_ = nullptr;
  bool newManager_ = false;
  uint32_t maxTransfer_ = SDK_SCSI_NO_LIMIT;
  uint32_t managerVersion_ = 0;
  uint32_t rememberedAddress_ = 0;
  // Set by EnumReset, cleared by the first EnumNext.
  bool firstStep_ = false;
};
