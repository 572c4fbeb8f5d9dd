// The Still Image worker: the service, its device list, one opened device,
// its escapes (plain and, under WOW64, without addresses) and raw data.
#include "transport/scsiiosti.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <optional>
#include <type_traits>

#include "transport/sdkwow64.h"
#include "win32/code_page.h"
#include "win32/win32.h"

namespace {

constexpr const char* kServiceLibrary = "STI.DLL";
constexpr DWORD kEscapeScsi = 1;
constexpr DWORD kEscapeFeature = 2;
constexpr uint32_t kFeaturePresent = 1;
constexpr DWORD kNoDevice = 1;  // S_FALSE: raw data without an open device
constexpr size_t kEventNameRoom = 64;

// The escape request without addresses: the header leads the input, and
// the status area leads the output.
struct FlatEscapeHeader {
  uint32_t direction;
  uint8_t cdb[SDK_STI_MAX_CDB];
  uint16_t cdbLength;
  uint32_t parameter;
  uint32_t dataLength;
};
// The header is copied into the request byte by byte, so a change in its fields or padding has to
// stop the build.
static_assert(sizeof(FlatEscapeHeader) == 24);
// A data-in request pads its header to this size.
constexpr size_t kFlatReadInput = 28;
constexpr size_t kStatusBytes = sizeof(SDKSTIPassthroughC::StatusArea);
// A request that sends data gets the status area and a count of bytes sent.
constexpr size_t kFlatSendOutput = kStatusBytes + sizeof(uint32_t);

// Still Image needs Windows 98 or later, or Windows 2000 or later.
bool SystemHasStillImage() {
  // GetVersionExA reads the size field to learn which structure it was given, so it must be set
  // first. A failed call counts as a system without Still Image.
  OSVERSIONINFOA version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!GetVersionExA(&version)) return false;
  switch (version.dwPlatformId) {
    case VER_PLATFORM_WIN32s:
      return false;
    case VER_PLATFORM_WIN32_WINDOWS:
      // Windows 95 reports 4.0 and Windows 98 reports 4.10, so only the minor version tells them
      // apart.
      return !(version.dwMajorVersion == 4 && version.dwMinorVersion == 0);
    case VER_PLATFORM_WIN32_NT:
      return version.dwMajorVersion >= 5;
    default:
      return true;
  }
}

// A text in a fixed field: up to its NUL, never past the field.
template <size_t N>
std::u16string_view TextIn(const char16_t (&field)[N]) {
  // A field without a NUL gives its full N characters. The view points into the field and must not
  // outlive it.
  return {field, static_cast<size_t>(std::find(field, field + N, u'\0') - field)};
}

// Both texts are cut to one less than their field, and the record starts zeroed, so each always
// ends in a NUL. A device without a description gets an empty one.
SDKStiDeviceRecord RecordOf(const STI_DEVICE_INFORMATIONW& device) {
  SDKStiDeviceRecord record{};
  if (device.pszDeviceDescription) {
    const std::string description = SDKWideToAnsi(device.pszDeviceDescription);
    std::copy_n(description.begin(), std::min(description.size(), sizeof record.description - 1), record.description);
  }
  const std::u16string_view name = TextIn(device.szDeviceInternalName);
  std::copy_n(name.begin(), std::min(name.size(), std::size(record.internalName) - 1), record.internalName);
  return record;
}

}  // namespace

// The first conversion only measures and the second fills the string. The length is passed
// explicitly, so no NUL is counted in the size. Empty text returns early because
// WideCharToMultiByte treats a length of 0 as an error.
std::string SDKWideToAnsi(std::u16string_view text) {
  const int length = static_cast<int>(std::min<size_t>(text.size(), INT_MAX));
  if (length == 0) return {};
  const int size = WideCharToMultiByte(CP_ACP, 0, text.data(), length, nullptr, 0, nullptr, nullptr);
  if (size <= 0) return {};
  std::string ansi(static_cast<size_t>(size), '\0');
  WideCharToMultiByte(CP_ACP, 0, text.data(), length, ansi.data(), size, nullptr, nullptr);
  return ansi;
}

std::string SDKStiAnsiName(const SDKStiDeviceRecord& record) { return SDKWideToAnsi(TextIn(record.internalName)); }

// Runs an operation on the worker thread if there is one, otherwise on the caller's thread under
// the lock. The operation and its result are held by reference, so this relies on Run returning
// only once the operation is done. Code already inside a Call uses the plain Init, List, Close and
// Shutdown, and does not go through the worker a second time.
template <class Operation>
auto ScsiIoTypeSTI::Call(Operation&& operation) {
  using Result = std::invoke_result_t<Operation&>;
  if (!thread_) {
    std::lock_guard<std::recursive_mutex> guard(direct_);
    return operation();
  }
  if constexpr (std::is_void_v<Result>) {
    thread_->Run(operation);
  } else {
    Result result{};
    thread_->Run([&] { result = operation(); });
    return result;
  }
}

ScsiIoTypeSTI::ScsiIoTypeSTI() {
  if (IsRunningUnderWow64()) thread_ = std::make_unique<StiWorkerThread>();
  // A constructor that throws gets no destructor call, so whatever Init had acquired is released
  // here, on the same thread that acquired it.
  try {
    Call([this] { Init(); });
  } catch (...) {
    Call([this] { Shutdown(); });
    throw;
  }
}

ScsiIoTypeSTI::~ScsiIoTypeSTI() {
  // Must come before the thread is dropped, because the interfaces are released on the worker that
  // used them.
  Call([this] { Shutdown(); });
  thread_.reset();
}

// No failure here is reported: each early return leaves the service null, and later calls check
// for that and do nothing. A library that loaded without giving a service stays loaded until
// Shutdown.
void ScsiIoTypeSTI::Init() {
  using CreateFn = HRESULT(WINAPI*)(HINSTANCE, DWORD, IStillImageW**, IUnknown*);
  if (!SystemHasStillImage()) return;
  library_ = LoadLibraryA(kServiceLibrary);
  if (!library_) return;
  const auto create = zefwin::ProcAs<CreateFn>(GetProcAddress(library_, "StiCreateInstanceW"));
  IStillImageW* service = nullptr;
  if (!create || FAILED(create(GetModuleHandleA(nullptr), STI_VERSION_REAL, &service, nullptr))) return;
  service_ = service;
  List();
}

void ScsiIoTypeSTI::ListDevices() {
  Call([this] { List(); });
}

// Rebuilds the records from scratch. If the program was launched for a device that is in the list,
// only that device is kept; otherwise all are. With devices A, B and C, a launch name of B gives
// one record, while a name not in the list gives three.
void ScsiIoTypeSTI::List() {
  records_.clear();
  if (!service_) return;
  DWORD count = 0;
  void* block = nullptr;
  if (FAILED(service_->lpVtbl->GetDeviceList(service_, StiDeviceTypeDefault, 0, &count, &block)) || !block) return;
  // The list is the service's block: freed once the records are taken.
  struct ListBlock {
    void* block;
    ~ListBlock() { LocalFree(block); }
  } owned{block};
  const auto* devices = static_cast<const STI_DEVICE_INFORMATIONW*>(block);

  char16_t launch[STI_MAX_INTERNAL_NAME_LENGTH] = {};
  char16_t eventName[kEventNameRoom] = {};
  DWORD eventCode = 0;
  std::optional<std::u16string_view> launchedBy;
  if (SUCCEEDED(service_->lpVtbl->GetSTILaunchInformation(service_, launch, &eventCode, eventName))) {
    // Forces an end on the name, whatever the service wrote into the buffer.
    launch[STI_MAX_INTERNAL_NAME_LENGTH - 1] = 0;
    const std::u16string_view named = TextIn(launch);
    for (DWORD i = 0; i < count; ++i) {
      // The view points into the launch buffer, which lives until the function returns, so the
      // loop below can still use it.
      if (TextIn(devices[i].szDeviceInternalName) == named) launchedBy = named;
    }
  }
  for (DWORD i = 0; i < count; ++i) {
    if (!launchedBy || TextIn(devices[i].szDeviceInternalName) == *launchedBy) records_.push_back(RecordOf(devices[i]));
  }
}

std::vector<SDKStiDeviceRecord> ScsiIoTypeSTI::Records() {
  return Call([this] { return records_; });
}

// A null name counts as an empty one. The change mark is only ever set here and is cleared by
// OpenDevice, so going from A to B and back to A still reopens the device.
void ScsiIoTypeSTI::SetDeviceName(const char16_t* name) {
  const std::u16string wanted = name ? name : u"";
  Call([&] {
    if (wanted != name_) nameChanged_ = true;
    name_ = wanted;
  });
}

// An open device is kept unless the name has changed since it was opened. After a change the old
// one is closed first, so an empty new name or a failed CreateDevice leaves nothing open. Failure
// is not returned; IsOpen tells.
void ScsiIoTypeSTI::OpenDevice() {
  Call([this] {
    if (!service_ || !library_) return;
    if (device_) {
      if (!nameChanged_) return;
      Close();
    }
    nameChanged_ = false;
    if (name_.empty()) return;
    // The service takes a writable text.
    std::u16string name = name_;
    IStiDevice* device = nullptr;
    if (SUCCEEDED(service_->lpVtbl->CreateDevice(service_, name.data(), STI_DEVICE_CREATE_BOTH, &device, nullptr)))
      device_ = device;
    // The cached feature answer belongs to the previous device, so the next query has to ask
    // again.
    featureAsked_ = false;
  });
}

void ScsiIoTypeSTI::CloseDevice() {
  Call([this] { Close(); });
}

void ScsiIoTypeSTI::Close() {
  // Releasing the device gives up its lock as well.
  if (device_) device_->lpVtbl->Release(device_);
  device_ = nullptr;
  locked_ = false;
}

bool ScsiIoTypeSTI::IsOpen() {
  return Call([this] { return device_ != nullptr; });
}

// Locks do not nest: a second call while the lock is held answers true without asking the device,
// and a single UnlockDevice gives it up. Without an open device the answer is also true.
bool ScsiIoTypeSTI::LockDevice() {
  return Call([this] {
    if (!device_ || locked_) return true;
    if (FAILED(device_->lpVtbl->LockDevice(device_, lockTimeout_))) return false;
    locked_ = true;
    return true;
  });
}

void ScsiIoTypeSTI::UnlockDevice() {
  Call([this] {
    if (device_ && locked_) device_->lpVtbl->UnLockDevice(device_);
    locked_ = false;
  });
}

// Asks the device once per opening and remembers the answer. The result code of the escape is not
// looked at; a value left at 0 reads as the feature being absent.
bool ScsiIoTypeSTI::QueryFeature() {
  return Call([this] {
    if (!device_) return false;
    if (!featureAsked_) {
      uint32_t value = 0;
      DWORD actual = 0;
      // Under WOW64 the answer comes back as output; elsewhere in the input.
      if (IsWow64())
        device_->lpVtbl->Escape(device_, kEscapeFeature, nullptr, 0, &value, sizeof value, &actual);
      else
        device_->lpVtbl->Escape(device_, kEscapeFeature, &value, sizeof value, nullptr, 0, nullptr);
      featureAnswer_ = value == kFeaturePresent;
      featureAsked_ = true;
    }
    return featureAnswer_;
  });
}

// The direct form passes the request as it is, with the addresses of the caller's buffers inside.
// Under WOW64 the request is flattened so that the data travels in the buffers themselves, unless
// direct escapes have been switched on.
bool ScsiIoTypeSTI::Escape(SDKSTIPassthroughC::EscapeRequest& request) {
  return Call([&] {
    if (!device_) return false;
    if (!IsWow64() || directEscape_.load()) {
      return SUCCEEDED(
          device_->lpVtbl->Escape(device_, kEscapeScsi, &request, sizeof request, nullptr, 0, nullptr));
    }
    return FlattenEscape(request);
  });
}

bool ScsiIoTypeSTI::FlattenEscape(const SDKSTIPassthroughC::EscapeRequest& request) {
  // Keeps the status area plus the data length from wrapping in 32 bits when the output buffer is
  // sized below.
  if (request.dataLength > UINT32_MAX - kFlatSendOutput) return false;
  auto* data = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request.dataAddress));
  auto* status = reinterpret_cast<uint8_t*>(static_cast<uintptr_t>(request.statusAddress));
  FlatEscapeHeader header{};
  header.direction = request.direction;
  std::memcpy(header.cdb, request.cdb, sizeof header.cdb);
  header.cdbLength = request.cdbLength;
  header.parameter = request.parameter;
  header.dataLength = request.dataLength;

  const bool reading = request.direction == SDK_STI_DATA_IN;
  // Data travels on one side only. Sending 512 bytes makes an input of 24 + 512 = 536 bytes and an
  // output of the status area plus a 4-byte count; reading 512 bytes makes an input of 28 and an
  // output of the status area plus 512.
  std::vector<uint8_t> in(reading ? kFlatReadInput : sizeof header + request.dataLength, 0);
  std::memcpy(in.data(), &header, sizeof header);
  if (!reading && request.dataLength > 0) std::memcpy(in.data() + sizeof header, data, request.dataLength);
  std::vector<uint8_t> out(reading ? kStatusBytes + request.dataLength : kFlatSendOutput, 0);
  DWORD actual = 0;
  const HRESULT result = device_->lpVtbl->Escape(device_, kEscapeScsi, in.data(), static_cast<DWORD>(in.size()),
                                                 out.data(), static_cast<DWORD>(out.size()), &actual);
  // Only a whole answer counts: anything shorter leaves the caller's areas as they were.
  if (actual != out.size()) return false;
  // Copied before the result code is considered, so after a whole answer the caller has the status
  // even when the call itself failed.
  std::memcpy(status, out.data(), kStatusBytes);
  if (reading && request.dataLength > 0) std::memcpy(data, out.data() + kStatusBytes, request.dataLength);
  return SUCCEEDED(result);
}

// The length is the buffer's room on entry and the service's count on return, written back even
// when the read fails. A null length reads with a count of 0.
long ScsiIoTypeSTI::RawRead(void* buffer, uint32_t* length, void* overlapped) {
  return Call([&]() -> long {
    if (!device_) return kNoDevice;
    DWORD count = length ? *length : 0;
    const HRESULT result = device_->lpVtbl->RawReadData(device_, buffer, &count, overlapped);
    if (length) *length = count;
    return result;
  });
}

long ScsiIoTypeSTI::RawWrite(const void* buffer, uint32_t length, void* overlapped) {
  return Call([&]() -> long {
    if (!device_) return kNoDevice;
    // The service only reads the bytes it writes.
    return device_->lpVtbl->RawWriteData(device_, const_cast<void*>(buffer), length, overlapped);
  });
}

// Takes effect at the next LockDevice; a lock already held is not touched.
void ScsiIoTypeSTI::SetTimeout(uint32_t milliseconds) {
  Call([&] { lockTimeout_ = milliseconds; });
}

// The order matters: the device and the service run code from the library, so both are released
// before it is freed. Each pointer is cleared, which makes a second call harmless.
void ScsiIoTypeSTI::Shutdown() {
  Close();
  if (service_) service_->lpVtbl->Release(service_);
  service_ = nullptr;
  if (library_) FreeLibrary(library_);
  library_ = nullptr;
  records_.clear();
}
