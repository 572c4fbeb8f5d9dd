// The Still Image pass-through: Still Image names and their enumeration,
// commands as escape requests with the sense fetched after a bad status,
// and the status area as an error code.
#include "include/sdkpsthr.h"

#include <algorithm>
#include <cstring>

#include "transport/scsiiosti.h"

namespace {

constexpr size_t kPrefixLength = 6;
// The part of a device's internal name that its Still Image name shows.
constexpr size_t kNameSuffixLength = 4;

// Set while this thread fetches sense data for a command, so that a failing
// REQUEST SENSE does not ask for sense again. Per thread: the fetch runs on
// the thread of the command it serves.
thread_local bool tFetchingSense = false;

bool IsStillImageName(const char* name) { return std::strncmp(name, SDK_STI_NAME_PREFIX, kPrefixLength) == 0; }

// The last four characters of the internal name, or none when it is shorter.
std::string SuffixOf(const SDKStiDeviceRecord& record) {
  const std::string name = SDKStiAnsiName(record);
  return name.size() >= kNameSuffixLength ? name.substr(name.size() - kNameSuffixLength) : std::string();
}

// The statuses with which the scanner's Still Image driver reports a
// command that went well.
constexpr uint32_t kGoodStatuses[] = {SDK_STI_STATUS_GOOD, 0x03, 0xE0, 0xE4, 0xE6};

bool IsGoodStatus(uint32_t status) {
  return std::find(std::begin(kGoodStatuses), std::end(kGoodStatuses), status) != std::end(kGoodStatuses);
}

uint32_t AddressOf(const void* pointer) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer)); }

}  // namespace

SDKSTIPassthroughC::SDKSTIPassthroughC() = default;

SDKSTIPassthroughC::~SDKSTIPassthroughC() = default;

ScsiIoTypeSTI& SDKSTIPassthroughC::Worker() {
  if (!worker_) {
    worker_ = std::make_unique<ScsiIoTypeSTI>();
    worker_->SetTimeout(SDK_STI_LOCK_TIMEOUT);
  }
  return *worker_;
}

// ---- Loading ----

void SDKSTIPassthroughC::Open(uint32_t options) {
  probing_ = false;
  {
    SDKScopedFlag closing(closing_);
    Close();
  }
  SDKScopedFlag opening(scsiOpening_);
  try {
    SDKScsiC::Open(options);
  } catch (const SDKErrorC&) {
    // Still Image devices work without the SCSI part.
  }
}

void SDKSTIPassthroughC::Close() {
  if (!scsiOpening_) worker_.reset();
  if (!closing_) SDKScsiC::Close();
}

// ---- Selection and enumeration ----

void SDKSTIPassthroughC::Select(const char* name) {
  if (SelectsNoDevice(name)) return;
  if (!IsStillImageName(name)) {
    scsiMode_ = true;
    SDKScsiC::Select(name);
    return;
  }
  scsiMode_ = false;
  if (!OpenDeviceNamed(name + kPrefixLength)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

bool SDKSTIPassthroughC::OpenDeviceNamed(std::string_view suffix) {
  ScsiIoTypeSTI& worker = Worker();
  for (const SDKStiDeviceRecord& record : worker.Records()) {
    if (!AcceptsStiDevice(&record) || SuffixOf(record).empty() || SuffixOf(record) != suffix) continue;
    worker.SetDeviceName(record.internalName);
    worker.OpenDevice();
    if (!worker.IsOpen()) SDKThrow(SDK_ERR_DEVICE_BUSY);
    // The driver accepted it: its inquiry is taken on the driver's word.
    worker.SetDeviceAccepted(true);
    return true;
  }
  return false;
}

void SDKSTIPassthroughC::Deselect() {
  if (scsiMode_) SDKScsiC::Deselect();
}

void SDKSTIPassthroughC::EnumReset() {
  firstStep_ = true;
  if (!IsBuildingDeviceList()) SetStateFlag(1);
  deviceOffered_ = false;
  ScsiIoTypeSTI& worker = Worker();
  worker.SetDeviceAccepted(false);
  worker.ListDevices();
  walk_ = worker.Records();
  walkIndex_ = 0;
  scsiWalkStarted_ = false;
  scsiWalkFinished_ = false;
}

bool SDKSTIPassthroughC::Probe(const std::string& name) {
  SDKScopedFlag probing(probing_);
  try {
    Select(name.c_str());
    WithDeviceLock([this] {
      if (!worker_->QueryFeature()) Inquiry(SCSI_INQUIRY_STANDARD_LENGTH);
    });
    Deselect();
  } catch (const SDKErrorC&) {
    return false;
  }
  return true;
}

bool SDKSTIPassthroughC::EnumNext(std::string* name, std::string* description) {
  if (SDKOffersSimulatedConnection(firstStep_, name, description)) return true;
  if (description) description->clear();
  if (!name) return true;
  ScsiIoTypeSTI& worker = Worker();
  while (walkIndex_ < walk_.size()) {
    const SDKStiDeviceRecord& record = walk_[walkIndex_++];
    if (!AcceptsStiDevice(&record)) continue;
    worker.SetDeviceAccepted(true);
    worker.SetDeviceName(record.internalName);
    const std::string text = SDK_STI_NAME_PREFIX + SuffixOf(record);
    if (!IsBuildingDeviceList() && !Probe(text)) continue;
    deviceOffered_ = true;
    *name = text;
    return true;
  }
  // Without an accepted Still Image device the SCSI devices are listed.
  if (deviceOffered_ || worker.IsDeviceAccepted() || scsiWalkFinished_) return false;
  if (!scsiWalkStarted_) {
    SDKScsiC::EnumReset();
    SkipSimulatedConnection();
    scsiWalkStarted_ = true;
  }
  if (SDKScsiC::EnumNext(name, description)) return true;
  scsiWalkFinished_ = true;
  return false;
}

bool SDKSTIPassthroughC::MatchInquiry(const char* hex, const char* mask, long length) {
  if (GetStateFlag()) return true;
  if (!scsiMode_ && Worker().IsDeviceAccepted()) return true;
  return SDKScsiC::MatchInquiry(hex, mask, length);
}

uint32_t SDKSTIPassthroughC::Read(std::span<uint8_t> buffer) { return SDKDevC::Read(buffer); }

void SDKSTIPassthroughC::Write(std::span<const uint8_t>) {}

// ---- Commands ----

bool SDKSTIPassthroughC::GetTransferBuffer(uint32_t size) { return scsiMode_ && SDKScsiC::GetTransferBuffer(size); }

void SDKSTIPassthroughC::Command(const SDKCmdC& command, SDKCmdC& data, uint32_t length) {
  if (scsiMode_) {
    SDKScsiC::Command(command, data, length);
    return;
  }
  if (length > data.GetLength()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  ExecSti(command.GetBytes(), command.GetLength(), {data.GetBuffer(), length != 0 ? length : data.GetLength()},
          SDK_DIR_IN);
}

void SDKSTIPassthroughC::CommandIn(const SDKCmdC& command, std::span<uint8_t> data) {
  if (scsiMode_)
    SDKScsiC::CommandIn(command, data);
  else
    ExecSti(command.GetBytes(), command.GetLength(), data, SDK_DIR_IN);
}

void SDKSTIPassthroughC::CommandOut(const SDKCmdC& command, std::span<const uint8_t> data) {
  if (scsiMode_) {
    SDKScsiC::CommandOut(command, data);
    return;
  }
  // The escape only reads the bytes of a command that sends data.
  ExecSti(command.GetBytes(), command.GetLength(), {const_cast<uint8_t*>(data.data()), data.size()}, SDK_DIR_OUT);
}

void SDKSTIPassthroughC::Inquiry(uint32_t length) {
  inquiryLength_ = 0;
  SDKFetchInquiry(SDKCdbNaming::StillImage, inquiry_, length,
                  [this](const SDKCmdC& command, std::span<uint8_t> data) { CommandIn(command, data); });
  inquiryLength_ = length;
}

void SDKSTIPassthroughC::ExecCdb(std::span<const uint8_t> cdb, std::span<uint8_t> data, uint32_t direction) {
  if (scsiMode_)
    ExecuteSrb(cdb, 0, data, direction);
  else
    ExecSti(cdb, 0, data, direction);
}

void SDKSTIPassthroughC::ExecSti(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                                 uint32_t direction) {
  if (scsiMode_) {
    ExecuteSrb(cdb, cdbLength, data, direction);
    return;
  }
  WithDeviceLock([&] { RunEscape(cdb, cdbLength, data, direction); });
}

void SDKSTIPassthroughC::RunEscape(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                                   uint32_t direction) {
  if (GetStateFlag()) {
    if (direction & SDK_DIR_IN) std::fill(data.begin(), data.end(), uint8_t{0});
    return;
  }
  if (cdbLength == 0 && !cdb.empty()) cdbLength = SDKCdbLengthOfGroup(cdb[0]);
  if (cdbLength == 0 || cdbLength > SDK_STI_MAX_CDB || cdbLength > cdb.size()) {
    Evaluate(SDK_ERR_NOT_SUPPORTED, nullptr);
    SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  request_ = {};
  request_.direction = (direction & SDK_DIR_IN) ? SDK_STI_DATA_IN : (direction & SDK_DIR_OUT) ? SDK_STI_DATA_OUT
                                                                                             : SDK_STI_NO_DATA;
  std::copy_n(cdb.begin(), cdbLength, request_.cdb);
  request_.cdbLength = static_cast<uint16_t>(cdbLength);
  request_.dataLength = static_cast<uint32_t>(data.size());
  request_.dataAddress = AddressOf(data.data());
  request_.statusAddress = AddressOf(&status_);
  // A status left from an earlier command must never read as this one's.
  status_ = {SDK_STI_STATUS_NO_ANSWER, {}};
  if (!worker_ || !worker_->Escape(request_)) status_.status = SDK_STI_STATUS_NO_ANSWER;
  if (status_.status != SDK_STI_STATUS_GOOD && !tFetchingSense) FetchSense();
  Evaluate(0, &status_);
}

void SDKSTIPassthroughC::FetchSense() {
  SenseCDB command;
  const auto length = static_cast<uint8_t>(std::min<uint32_t>(GetSenseLength(), SDK_STI_SENSE_ROOM));
  command.SetSenseLength(length);
  // Into a buffer of its own: the REQUEST SENSE fills the status area with
  // its own status.
  std::array<uint8_t, SDK_STI_SENSE_ROOM> sense{};
  {
    SDKScopedFlag fetching(tFetchingSense);
    CommandIn(command, std::span<uint8_t>(sense).first(length));
  }
  std::copy(sense.begin(), sense.end(), status_.sense);
  status_.status = SDK_STI_STATUS_SENSED;
}

void SDKSTIPassthroughC::Evaluate(long code, const void* status) {
  if (probing_)
    SDKSTIPassthroughC::CheckStatus(code, status);
  else
    CheckStatus(code, status);
}

void SDKSTIPassthroughC::CheckStatus(long code, const void* status) {
  if (scsiMode_) {
    SDKScsiC::CheckStatus(code, status);
    return;
  }
  if (code != 0) SDKThrow(code);
  if (!status) return;
  const uint32_t value = static_cast<const StatusArea*>(status)->status;
  if (!IsGoodStatus(value)) SDKThrow(SDKFailedRequestCode(value));
}

// ---- The scanner's Still Image lock ----

void SDKSTIPassthroughC::LockDevice() {
  if (scsiMode_) {
    // Another transport of this process may be driving the same scanner;
    // no device selected is no scanner to share.
    if (!GetStateFlag() && !scsiHold_.Take(GetSelectedAddress(), SDK_STI_LOCK_TIMEOUT)) SDKThrow(SDK_ERR_DEVICE_LOCKED);
    return;
  }
  if (!worker_) return;
  if (!worker_->LockDevice()) SDKThrow(SDK_ERR_DEVICE_LOCKED);
}

void SDKSTIPassthroughC::UnlockDevice() {
  scsiHold_.Release();
  if (scsiMode_ || !worker_) return;
  worker_->UnlockDevice();
}
