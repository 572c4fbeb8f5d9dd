// SCSI over the ASPI manager: loading it and finding its adapters, device
// names and their enumeration, commands with their time-out and the dialog
// of a command that hangs, and a request's status as an error code.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "framework/sdkkit.h"
#include "include/sdkscsi.h"
#include "win32/win32.h"
#include "winui/winui.h"

namespace {

constexpr const char* kManagerLibrary = "wnaspi32.dll";
constexpr const char* kScsiPrefix = "SCSI ";
// Must equal the length of kScsiPrefix, its trailing space included, since ParseScsiName skips
// this many characters to reach the first number.
constexpr size_t kScsiPrefixLength = 5;

// Adapter inquiries go out with this status preset and these flags.
constexpr BYTE kAdapterInquiryPreset = SS_ERR;
constexpr BYTE kAdapterInquiryFlags = 0x08;
// An adapter without an initiator id of its own is not walked.
constexpr BYTE kNoInitiatorId = 0xFF;
constexpr uint32_t kMaxAlignmentMask = 256;
constexpr uint16_t kDefaultAlignment = 16;
// Page counts say how long a transfer may be, from this manager version on,
// except for the adapters named below.
constexpr uint32_t kNewManagerMajor = 4;
constexpr uint32_t kNewManagerMinor = 5;
constexpr uint32_t kPageBytes = 4096;
// TakeTransferLimit lowers the case of an adapter's identifier and compares its start with these,
// so an entry with a capital letter would never match.
constexpr const char* kUnlimitedAdapters[] = {"adpu160m", "kf650"};

// Target statuses.
constexpr BYTE kStatusGood = 0x00;
constexpr BYTE kStatusBusy = 0x08;
constexpr BYTE kStatusReservationConflict = 0x18;

constexpr uint8_t kLunsPerTarget = 8;
constexpr uint8_t kLastTarget = 15;

constexpr uint32_t kLargestBuffer = 0x80000;
constexpr uint32_t kBufferStep = 8192;

// A command gets this long past its own time-out before it counts as hung.
constexpr uint32_t kHangGrace = 10000;
constexpr DWORD kHangRetryPause = 5000;
constexpr UINT kHangBoxType = MB_RETRYCANCEL | MB_ICONWARNING;

// Reads a decimal number as a device name holds it, kept in a byte (so
// taken modulo 256); no digits read 0.
uint8_t ReadNameNumber(const char*& at) {
  // `at` is left on the first character that is not a digit, where the caller looks for its
  // separator. The cut to a byte follows each digit: "300" goes 3, 30, then 300 - 256 = 44.
  uint8_t value = 0;
  for (; *at >= '0' && *at <= '9'; ++at) value = static_cast<uint8_t>(value * 10 + (*at - '0'));
  return value;
}

// "SCSI <target>[:<lun>]" or "SCSI <adapter>-<target>[:<lun>]".
bool ParseScsiName(const char* name, SDKScsiAddress& address) {
  // Parts that the name leaves out keep the value `address` came in with. A name can also fail
  // after some parts were written, so a caller should pass a scratch address, as Select does.
  // "SCSI 1-3:2" gives adapter 1, target 3, LUN 2.
  if (std::strncmp(name, kScsiPrefix, kScsiPrefixLength) != 0) return false;
  const char* at = name + kScsiPrefixLength;
  const uint8_t first = ReadNameNumber(at);
  if (*at == '-') {
    ++at;
    address.adapter = first;
    address.target = ReadNameNumber(at);
  } else {
    address.target = first;
  }
  if (*at == ':') {
    ++at;
    address.lun = ReadNameNumber(at);
  }
  // Anything left after the last number refuses the name, as in "SCSI 3x".
  return *at == '\0';
}

// Writes the forms that ParseScsiName reads back. Adapter 0 is left out, so target 3 on it is
// "SCSI 3" and the same target on adapter 1 is "SCSI 1-3".
std::string ScsiNameOf(SDKScsiAddress address, bool withLun) {
  char text[32];
  if (address.adapter != 0) {
    if (withLun)
      std::snprintf(text, sizeof text, "SCSI %d-%d:%d", address.adapter, address.target, address.lun);
    else
      std::snprintf(text, sizeof text, "SCSI %d-%d", address.adapter, address.target);
  } else if (withLun) {
    std::snprintf(text, sizeof text, "SCSI %d:%d", address.target, address.lun);
  } else {
    std::snprintf(text, sizeof text, "SCSI %d", address.target);
  }
  return text;
}

// The device type, then vendor, product and revision as one text: up to
// its first NUL, if there is one.
std::string DescriptionOf(std::span<const uint8_t> inquiry) {
  InquiryData data(SDKCdbNaming::Scsi);
  data.Assign(inquiry);
  char type[8];
  // Three digits hold any byte, so type 6 gives "006" and the description's prefix always has the
  // same width.
  std::snprintf(type, sizeof type, "%03d", data.GetDeviceType());
  std::string text = type;
  for (const std::span<const uint8_t> field : {data.GetVendorId(), data.GetProductId(), data.GetProductRevision()})
    text.append(field.begin(), field.end());
  text.resize(strnlen(text.c_str(), text.size()));
  return text;
}

// Put together byte by byte, so `at` needs no alignment. The bytes 01 02 00 00 give 0x201, which
// is 513.
uint32_t LittleEndian32(const BYTE* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 | static_cast<uint32_t>(at[2]) << 16 |
         static_cast<uint32_t>(at[3]) << 24;
}

// Shows the wait cursor for one scope and puts back the cursor it replaced,
// also when the scope is left by an error.
class WaitCursor {
 public:
  WaitCursor() : previous_(SetCursor(LoadCursorA(nullptr, IDC_WAIT))) {}
  ~WaitCursor() { SetCursor(previous_); }
  // A copy would put the previous cursor back a second time.
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;

 private:
  HCURSOR previous_;
};

// The top bit of the result is set while the key is down, which makes the SHORT negative. The low
// bit, a press since an earlier call, does not count here.
bool IsHeldDown(int key) { return GetAsyncKeyState(key) < 0; }

// The manager completes a pending request on another thread.
BYTE StatusOf(SRB_ExecSCSICmd& srb) {
  // An atomic load makes each poll read memory again; a plain read in a waiting loop could be kept
  // in a register and never change.
  return std::atomic_ref<BYTE>(srb.SRB_Status).load(std::memory_order_acquire);
}

}  // namespace

bool SDKShiftAndControlHeld() { return IsHeldDown(VK_SHIFT) && IsHeldDown(VK_CONTROL); }

bool SDKOffersSimulatedConnection(bool& firstStep, std::string* name, std::string* description) {
  // The exchange clears the flag whether or not the keys are held, so the simulated connection is
  // offered on the first step of an enumeration or not at all.
  if (!std::exchange(firstStep, false) || !SDKShiftAndControlHeld()) return false;
  if (name) *name = SDK_DEVICE_NONE;
  if (description) *description = SDK_SIMULATED_CONNECTION;
  return true;
}

uint32_t SDKCdbLengthOfGroup(uint8_t operationCode) {
  // The top three bits of the operation code are its group: 0x12 is group 0 with 6 bytes, 0x28
  // group 1 with 10, 0xA8 group 5 with 12. Groups 3 and 4 have no known length and give 0, which
  // ExecuteSrb refuses.
  static constexpr uint8_t kLengths[8] = {6, 10, 10, 0, 0, 12, 6, 10};
  return kLengths[operationCode >> 5];
}

long SDKFailedRequestCode(uint32_t status) {
  switch (status) {
    case SS_PENDING:
      return SDK_ERR_REQUEST_PENDING;
    case SS_ABORTED:
      return SDK_ERR_REQUEST_ABORTED;
    case SS_INVALID_CMD:
      return SDK_ERR_INVALID_COMMAND;
    case SS_INVALID_HA:
      return SDK_ERR_INVALID_ADAPTER;
    case SS_NO_DEVICE:
      return SDK_ERR_NO_DEVICE;
    default:
      return SDK_ERR_COMMAND_FAILED;
  }
}

SDKScsiC::~SDKScsiC() { SDKScsiC::Close(); }

// ---- Loading ----

void SDKScsiC::Open(uint32_t options) {
  probing_ = false;
  // Closing first lets Open be called on an object already open. It also puts alignment, transfer
  // limit and adapter marks back to their start values, which the steps below only build on.
  Close();
  options_ = options;
  // SendTimeout compares with this value, so after a reopening any time-out other than 0 is sent
  // to the manager again.
  timeoutSent_ = 0;
  SetTimeout(SDK_SCSI_DEFAULT_TIMEOUT);
  senseLength_ = SDK_SCSI_DEFAULT_SENSE_LENGTH;
  LoadManager();
  // A missing manager is no error here: Open still succeeds, and ExecuteSrb throws
  // SDK_ERR_NO_DEVICE once a command is sent.
  if (library_) {
    ReadManagerVersion();
    FindAdapters();
  }
  // Still 1 from Close when no adapter gave a usable mask.
  if (alignment_ < 2) alignment_ = kDefaultAlignment;
  // Manual reset, initially not signalled. It stays signalled after a command completes, so
  // ExecuteSrb resets it before each send.
  event_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!event_) SDKThrow(SDK_ERR_OUT_OF_MEMORY);
}

void SDKScsiC::LoadManager() {
  library_ = LoadLibraryA(kManagerLibrary);
  if (!library_) return;
  send_ = zefwin::ProcAs<SendFn>(GetProcAddress(library_, "SendASPI32Command"));
  supportInfo_ = zefwin::ProcAs<SupportFn>(GetProcAddress(library_, "GetASPI32SupportInfo"));
  getBuffer_ = zefwin::ProcAs<BufferFn>(GetProcAddress(library_, "GetASPI32Buffer"));
  freeBuffer_ = zefwin::ProcAs<BufferFn>(GetProcAddress(library_, "FreeASPI32Buffer"));
  if (send_ && supportInfo_) {
    const DWORD support = supportInfo_();
    // The low byte of the answer is the number of adapters and the byte above it the status.
    if (((support >> 8) & 0xFF) == SS_COMP) {
      adapterCount_ = static_cast<uint8_t>(support);
      return;
    }
    // Shift and Control held keep it loaded all the same, with no adapters.
    if (SDKShiftAndControlHeld()) return;
  }
  // The manager is missing an entry, or has no adapters to offer.
  FreeLibrary(library_);
  library_ = nullptr;
  send_ = nullptr;
  supportInfo_ = nullptr;
  getBuffer_ = nullptr;
  freeBuffer_ = nullptr;
}

void SDKScsiC::ReadManagerVersion() {
  DWORD handle = 0;
  const DWORD size = GetFileVersionInfoSizeA(kManagerLibrary, &handle);
  // Without version data newManager_ stays false, and Select then takes no transfer limit from the
  // adapters.
  if (size == 0) return;
  std::vector<uint8_t> block(size);
  void* value = nullptr;
  UINT length = 0;
  if (!GetFileVersionInfoA(kManagerLibrary, handle, size, block.data()) ||
      !VerQueryValueA(block.data(), "\\", &value, &length) || length < sizeof(VS_FIXEDFILEINFO)) {
    return;
  }
  VS_FIXEDFILEINFO info;
  std::memcpy(&info, value, sizeof info);
  managerVersion_ = info.dwFileVersionMS;
  // The major version is in the high word and the minor in the low one: 0x00040005 is 4.5 and
  // counts as new, 0x00040004 does not, and 5.0 passes on its major number alone.
  const uint32_t major = managerVersion_ >> 16;
  const uint32_t minor = managerVersion_ & 0xFFFF;
  newManager_ = major > kNewManagerMajor || (major == kNewManagerMajor && minor >= kNewManagerMinor);
}

void SDKScsiC::FindAdapters() {
  // The manager's count is cut to the number of slots in usable_.
  const uint8_t count = std::min(adapterCount_, SDK_SCSI_MAX_ADAPTERS);
  for (uint8_t adapter = 0; adapter < count; ++adapter) {
    SRB_HAInquiry answer;
    // An adapter that does not answer ends the search but stays marked.
    usable_[adapter] = true;
    if (InquireAdapter(adapter, answer) != SS_COMP) break;
    if (answer.HA_SCSI_ID == kNoInitiatorId) usable_[adapter] = false;
    TakeAlignment(answer);
  }
}

DWORD SDKScsiC::InquireAdapter(uint8_t adapter, SRB_HAInquiry& answer) {
  // Cleared first because Select uses the answer without looking at the returned status. If the
  // manager fills nothing in, the mask stays 0 and TakeAlignment ignores it.
  answer = {};
  answer.SRB_Cmd = SC_HA_INQUIRY;
  answer.SRB_Status = kAdapterInquiryPreset;
  answer.SRB_HaId = adapter;
  answer.SRB_Flags = kAdapterInquiryFlags;
  return send_(reinterpret_cast<LPSRB>(&answer));
}

void SDKScsiC::TakeAlignment(const SRB_HAInquiry& answer) {
  const uint32_t mask = static_cast<uint32_t>(answer.HA_Unique[0]) | static_cast<uint32_t>(answer.HA_Unique[1]) << 8;
  // The alignment is the mask plus 1, so 0x000F gives 16. It only ever grows, so that one buffer
  // address suits the adapters asked so far: a later mask of 3 leaves 16 in place.
  if (mask != 0 && mask + 1 > alignment_ && mask <= kMaxAlignmentMask) alignment_ = static_cast<uint16_t>(mask + 1);
}

void SDKScsiC::TakeTransferLimit(const SRB_HAInquiry& answer) {
  // The identifier may fill its field with no NUL after it, so its length is bounded by the field.
  std::string identifier(reinterpret_cast<const char*>(answer.HA_Identifier),
                         strnlen(reinterpret_cast<const char*>(answer.HA_Identifier), sizeof answer.HA_Identifier));
  for (char& c : identifier) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  for (const char* unlimited : kUnlimitedAdapters) {
    if (identifier.starts_with(unlimited)) return;
  }
  const uint32_t pages = LittleEndian32(answer.HA_Unique + 8);
  // One page less than reported: 17 pages give 16 * 4096 = 65536 bytes. One page gives 0, which is
  // ignored below, and 0 pages wrap to 0xFFFFF000.
  const uint32_t limit = (pages - 1) * kPageBytes;  // modulo 2^32, as the adapters report it
  // Only lowers the limit, so Select sets it back to SDK_SCSI_NO_LIMIT before asking a newly
  // chosen adapter.
  if (limit > 0 && limit <= maxTransfer_) maxTransfer_ = limit;
}

void SDKScsiC::Close() {
  if (event_) CloseHandle(event_);
  event_ = nullptr;
  // Must come before the library is unloaded and freeBuffer_ is cleared, since the buffer goes
  // back through that entry.
  FreeTransferBuffer();
  if (library_) FreeLibrary(library_);
  library_ = nullptr;
  send_ = nullptr;
  supportInfo_ = nullptr;
  getBuffer_ = nullptr;
  freeBuffer_ = nullptr;
  usable_ = {};
  adapterCount_ = 0;
  // Never 0, because AlignedInquiry divides by it.
  alignment_ = 1;
  newManager_ = false;
  maxTransfer_ = SDK_SCSI_NO_LIMIT;
  managerVersion_ = 0;
  inquiryLength_ = 0;
}

void SDKScsiC::RescanBus() {
  if (!library_) return;
  const WaitCursor waiting;
  for (uint8_t adapter = 0; adapter < SDK_SCSI_MAX_ADAPTERS; ++adapter) {
    if (!usable_[adapter]) continue;
    SRB_RescanPort request{};
    request.SRB_Cmd = SC_RESCAN_SCSI_BUS;
    request.SRB_HaId = adapter;
    // The result is not looked at, so an adapter that refuses does not keep the others from being
    // rescanned.
    send_(reinterpret_cast<LPSRB>(&request));
  }
}

// ---- Selection and enumeration ----

bool SDKScsiC::SelectsNoDevice(const char* name) {
  if (!name) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const bool none = std::strcmp(name, SDK_DEVICE_NONE) == 0;
  // While the flag is set, ExecuteSrb answers commands without touching the bus and MatchInquiry
  // accepts every pattern.
  SetStateFlag(none ? 1 : 0);
  return none;
}

void SDKScsiC::Select(const char* name) {
  if (SelectsNoDevice(name)) return;
  // After a malformed name the address is the default one, not that of the device selected before.
  address_ = {};
  SDKScsiAddress named;
  if (!ParseScsiName(name, named)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  address_ = named;
  // The stored inquiry belongs to the former device. TakeAlignment below may also move the place
  // where AlignedInquiry looks for it.
  inquiryLength_ = 0;
  if (!library_) return;
  maxTransfer_ = SDK_SCSI_NO_LIMIT;
  SRB_HAInquiry answer;
  InquireAdapter(address_.adapter, answer);
  TakeAlignment(answer);
  if (newManager_) TakeTransferLimit(answer);
}

uint32_t SDKScsiC::GetAddress() {
  // Asking for the address also stores it for SetAddress. EnumReset relies on this, and a call in
  // the middle of a walk replaces the address that EnumNext restores at its end.
  rememberedAddress_ = address_.Pack();
  return rememberedAddress_;
}

void SDKScsiC::SetAddress() { address_ = SDKScsiAddress::Unpack(rememberedAddress_); }

void SDKScsiC::EnumReset() {
  GetAddress();
  address_ = {};
  // The first step moves onto LUN 0, or target 0.
  if (options_ & SDK_OPEN_ENUM_LUNS)
    address_.lun = 0xFF;
  else
    address_.target = 0xFF;
  inquiryLength_ = 0;
  firstStep_ = true;
  // Until EnumNext moves to a real address no device is chosen. The flag also stays set when the
  // simulated connection is the one offered.
  SetStateFlag(1);
}

// Counts like an odometer: LUN, then target, then the next usable adapter. With LUNs enumerated,
// target 0 LUN 7 is followed by target 1 LUN 0; without them the LUN stays as EnumReset left it.
bool SDKScsiC::AdvanceAddress() {
  if (options_ & SDK_OPEN_ENUM_LUNS) {
    if (++address_.lun < kLunsPerTarget) return true;
    address_.lun = 0;
  }
  if (++address_.target <= kLastTarget) return true;
  address_.target = 0;
  const uint8_t count = std::min(adapterCount_, SDK_SCSI_MAX_ADAPTERS);
  for (uint8_t adapter = address_.adapter + 1; adapter < count; ++adapter) {
    if (usable_[adapter]) {
      address_.adapter = adapter;
      return true;
    }
  }
  return false;
}

bool SDKScsiC::EnumNext(std::string* name, std::string* description) {
  if (SDKOffersSimulatedConnection(firstStep_, name, description)) return true;
  SetStateFlag(0);
  if (!library_ || adapterCount_ == 0) return false;
  while (AdvanceAddress()) {
    try {
      // With probing_ set, failures go to this class's own CheckStatus and not to a device's
      // override, so an address that does not answer ends in the catch below.
      SDKScopedFlag probing(probing_);
      Inquiry(SCSI_INQUIRY_STANDARD_LENGTH);
    } catch (const SDKErrorC&) {
      // Nothing arrived: no device answers there. Some data: offered all the same.
      const uint8_t* data = AlignedInquiry();
      if (std::all_of(data, data + SCSI_INQUIRY_STANDARD_LENGTH, [](uint8_t b) { return b == 0xFF; })) continue;
    }
    if (name) *name = ScsiNameOf(address_, options_ & SDK_OPEN_ENUM_LUNS);
    // Read from the buffer itself, because inquiryLength_ is 0 when the inquiry failed but left
    // some data.
    if (description) *description = DescriptionOf({AlignedInquiry(), SCSI_INQUIRY_DATA_LENGTH});
    return true;
  }
  // The walk is over: back to the address that EnumReset remembered.
  SetAddress();
  return false;
}

bool SDKScsiC::MatchInquiry(const char* hex, const char* mask, long length) {
  if (GetStateFlag()) return true;
  if (!library_) return false;
  // The device is asked only when the last successful inquiry was shorter than the pattern;
  // otherwise the stored bytes are compared.
  if (length > static_cast<long>(inquiryLength_)) {
    try {
      SDKScopedFlag probing(probing_);
      Inquiry(static_cast<uint32_t>(length));
    } catch (const SDKErrorC&) {
      return false;
    }
  }
  return SDKInquiryMatches(GetInquiryData(), hex, mask, length);
}

// ---- Commands ----

uint32_t SDKScsiC::SetTimeout(uint32_t milliseconds) { return std::exchange(timeout_, milliseconds); }

void SDKScsiC::SendTimeout() {
  if (timeout_ == timeoutSent_) return;
  timeoutSent_ = timeout_;
  SRB_GetSetTimeouts request{};
  request.SRB_Cmd = SC_GETSET_TIMEOUTS;
  request.SRB_HaId = address_.adapter;
  request.SRB_Flags = SRB_DIR_OUT;
  request.SRB_Target = address_.target;
  request.SRB_Lun = address_.lun;
  // Whole seconds; a part of one counts as one.
  request.SRB_Timeout = timeout_ / 1000 + (timeout_ % 1000 != 0 ? 1 : 0);
  send_(reinterpret_cast<LPSRB>(&request));
}

void SDKScsiC::Evaluate(long code, const void* status) {
  // The qualified call bypasses an override in a derived class; the other one reaches it.
  if (probing_)
    SDKScsiC::CheckStatus(code, status);
  else
    CheckStatus(code, status);
}

void SDKScsiC::Refuse(long code) {
  // The evaluation may throw an error of its own for this code. If it returns, the throw below
  // still ends the command, so Refuse never returns.
  Evaluate(code, nullptr);
  SDKThrow(code);
}

void SDKScsiC::ExecuteSrb(std::span<const uint8_t> cdb, uint32_t cdbLength, std::span<uint8_t> data,
                          uint32_t direction) {
  // The direction goes straight into SRB_Flags, so other bits of the caller's must not get
  // through.
  direction &= SDK_DIR_IN | SDK_DIR_OUT;
  if (GetStateFlag()) {
    // With no device selected a command succeeds, and a read yields zeros instead of whatever the
    // buffer held before.
    if (direction & SDK_DIR_IN) std::fill(data.begin(), data.end(), uint8_t{0});
    return;
  }
  const uint32_t length = static_cast<uint32_t>(std::min<size_t>(data.size(), maxTransfer_));
  if (cdbLength == 0 && !cdb.empty()) cdbLength = SDKCdbLengthOfGroup(cdb[0]);
  // Refuses a group of unknown length, a block shorter than its stated length, which the copy
  // below would read past, and one longer than the request can hold.
  if (cdbLength == 0 || cdbLength > cdb.size() || cdbLength > sizeof srb_.CDBByte) Refuse(SDK_ERR_NOT_SUPPORTED);
  // Without a manager no device can be reached.
  if (!send_ || !event_) SDKThrow(SDK_ERR_NO_DEVICE);
  SendTimeout();
  // The request is a member because the manager goes on writing to it after the send has returned.
  srb_ = {};
  srb_.SRB_Cmd = SC_EXEC_SCSI_CMD;
  srb_.SRB_HaId = address_.adapter;
  // With SRB_EVENT_NOTIFY the manager takes SRB_PostProc as an event to signal, not as a function
  // to call.
  srb_.SRB_Flags = static_cast<BYTE>(direction | SRB_EVENT_NOTIFY);
  srb_.SRB_Target = address_.target;
  srb_.SRB_Lun = address_.lun;
  srb_.SRB_BufLen = length;
  srb_.SRB_BufPointer = length > 0 ? data.data() : nullptr;
  // The sense bytes land in the request block: never more than its room.
  srb_.SRB_SenseLen = static_cast<BYTE>(std::min<size_t>(senseLength_, sizeof srb_.SenseArea));
  srb_.SRB_CDBLen = static_cast<BYTE>(cdbLength);
  srb_.SRB_PostProc = event_;
  std::copy_n(cdb.begin(), cdbLength, srb_.CDBByte);
  // Before the send, not after it: a quick command could complete in between, and its signal would
  // be lost.
  ResetEvent(event_);
  if (send_(reinterpret_cast<LPSRB>(&srb_)) == SS_PENDING) AwaitCompletion();
  Evaluate(0, &srb_);
}

void SDKScsiC::AwaitCompletion() {
  // A time-out of 30000 waits 40000 ms. Near the top of the range the sum would reach INFINITE or
  // wrap to a short wait, so the wait is capped one below INFINITE.
  const DWORD wait = timeout_ >= INFINITE - kHangGrace ? INFINITE - 1 : timeout_ + kHangGrace;
  if (WaitForSingleObject(event_, wait) == WAIT_OBJECT_0) return;
  // The command may still complete while the box is up. Retry does not send it again; it only
  // pauses and looks at the status once more.
  while (StatusOf(srb_) == SS_PENDING) {
    const std::string text = SDKTranslate(SDK_SCSI_HUNG_TEXT);
    const std::string caption = SDKTranslate(SDK_SCSI_HUNG_CAPTION);
    if (MessageBoxA(nullptr, text.c_str(), caption.c_str(), kHangBoxType) != IDRETRY) {
      // Given up: the manager must not write into the caller's buffer later.
      SRB_Abort abort{};
      abort.SRB_Cmd = SC_ABORT_SRB;
      abort.SRB_HaId = srb_.SRB_HaId;
      abort.SRB_ToAbort = &srb_;
      send_(reinterpret_cast<LPSRB>(&abort));
      break;
    }
    Sleep(kHangRetryPause);
  }
  if (probing_) {
    // Throws unless the request completed well in the meantime; in that case the probe goes on as
    // if nothing had hung.
    SDKScsiC::CheckStatus(0, &srb_);
    return;
  }
  CheckStatus(SDK_ERR_QUEUE_TIMEOUT, &srb_);
  // A hung command never counts as done, whatever the device's evaluation says.
  SDKThrow(SDK_ERR_QUEUE_TIMEOUT);
}

void SDKScsiC::CheckStatus(long code, const void* status) {
  // A code from the caller wins over the request. After that the request status, the adapter
  // status and the target status are looked at in turn, each only when the one before it was good.
  if (code != 0) SDKThrow(code);
  if (!status) return;
  const auto& srb = *static_cast<const SRB_ExecSCSICmd*>(status);
  if (srb.SRB_Status != SS_COMP) SDKThrow(SDKFailedRequestCode(srb.SRB_Status));
  if (srb.SRB_HaStat != HASTAT_OK) SDKThrow(SDK_ERR_COMMAND_FAILED);
  switch (srb.SRB_TargStat) {
    case kStatusGood:
      return;
    case kStatusBusy:
      SDKThrow(SDK_ERR_DEVICE_BUSY);
    case kStatusReservationConflict:
      SDKThrow(SDK_ERR_RESERVATION_CONFLICT);
    default:
      SDKThrow(SDK_ERR_COMMAND_FAILED);
  }
}

void SDKScsiC::Command(const SDKCmdC& command, SDKCmdC& data, uint32_t length) {
  if (length > data.GetLength()) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // A length of 0 stands for the whole buffer.
  CommandIn(command, {data.GetBuffer(), length != 0 ? length : data.GetLength()});
}

void SDKScsiC::CommandIn(const SDKCmdC& command, std::span<uint8_t> data) {
  ExecuteSrb(command.GetBytes(), command.GetLength(), data, SDK_DIR_IN);
}

void SDKScsiC::CommandOut(const SDKCmdC& command, std::span<const uint8_t> data) {
  // The manager only reads the bytes of a command that sends data.
  ExecuteSrb(command.GetBytes(), command.GetLength(), {const_cast<uint8_t*>(data.data()), data.size()},
             SDK_DIR_OUT);
}

uint8_t* SDKScsiC::AlignedInquiry() const {
  const auto base = reinterpret_cast<uintptr_t>(inquiryBuffer_.data());
  // Skips to the next multiple of alignment_: with 16, a base that leaves remainder 3 moves on by
  // 13. The outer modulo turns a skip of 16 into 0 for a base already aligned. The buffer needs
  // alignment_ - 1 spare bytes for this.
  return inquiryBuffer_.data() + (alignment_ - base % alignment_) % alignment_;
}

void SDKScsiC::Inquiry(uint32_t length) {
  // Stays 0 if the fetch throws, so that MatchInquiry asks again instead of trusting a partial
  // answer.
  inquiryLength_ = 0;
  SDKFetchInquiry(SDKCdbNaming::Scsi, {AlignedInquiry(), SCSI_INQUIRY_DATA_LENGTH}, length,
                  [this](const SDKCmdC& command, std::span<uint8_t> data) { CommandIn(command, data); });
  inquiryLength_ = length;
}

uint32_t SDKScsiC::Read(std::span<uint8_t> buffer) {
  // Cut before the command is built, so that the length in the block and the buffer handed over
  // agree. The caller learns from the result how much was asked for: 65536 for a buffer of 100000
  // under that limit.
  const auto count = static_cast<uint32_t>(std::min<size_t>(buffer.size(), maxTransfer_));
  ReadCDB command;
  command.SetTransferLength(count);
  CommandIn(command, buffer.first(count));
  return count;
}

void SDKScsiC::Write(std::span<const uint8_t> data) {
  SendCDB command;
  command.SetTransferLength(static_cast<uint32_t>(data.size()));
  CommandOut(command, data);
}

bool SDKScsiC::GetTransferBuffer(uint32_t size) {
  uint32_t wanted = size == 0 || size >= kLargestBuffer ? kLargestBuffer : size;
  wanted = std::min(wanted, maxTransfer_);
  if (!getBuffer_ || !freeBuffer_) return false;
  // Must run before bufferRequest_ is overwritten below, since the old buffer is returned with
  // that block.
  FreeTransferBuffer();
  // Asks for 8192 bytes less after each refusal: 65536, 57344 and so on. The counter is signed so
  // that the last step goes below zero and ends the loop; 5000 is tried just once.
  for (long length = static_cast<long>(wanted); length > 0; length -= kBufferStep) {
    bufferRequest_ = {};
    bufferRequest_.AB_BufLen = static_cast<DWORD>(length);
    if (getBuffer_(&bufferRequest_)) {
      transferBuffer_ = bufferRequest_.AB_BufPointer;
      transferLength_ = bufferRequest_.AB_BufLen;
      return true;
    }
  }
  return false;
}

void SDKScsiC::FreeTransferBuffer() {
  // Uses the same block the buffer was granted with, which is why it is a member.
  if (transferBuffer_ && freeBuffer_) freeBuffer_(&bufferRequest_);
  transferBuffer_ = nullptr;
  transferLength_ = 0;
  bufferRequest_ = {};
}
