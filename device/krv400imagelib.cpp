// The scanner maker's image libraries and the filter lock.
#include "device/krv400imagelib.h"

#include <new>

#include "device/krv400io.h"
#include "include/sdk.h"
#include "transport/scsiiosti.h"
#include "win32/environment.h"
#include "win32/file.h"
#include "win32/module.h"
#include "win32/shell.h"
#include "win32/thread.h"

namespace {

// Finds and loads two image libraries at run time and wraps their entries so that an absent
// library or entry gives an error answer instead of a call through a null pointer. The constructor
// loads, Release or the destructor frees, and the wrappers check their state on each call. Raw
// transfers go to the owner's Still Image device, and a separate process-wide lock serves the
// filters.
constexpr const char* kFallbackWindowsFolder = "c:\\windows";

template <class Function>
Function EntryOf(HMODULE module, const char* name) {
  return zefwin::ProcAs<Function>(GetProcAddress(module, name));
}

}  // namespace

std::string MakerWindowsFolder() {
  char folder[KRV_WINDOWS_FOLDER_MAX + 1] = "";
  const DWORD length = GetEnvironmentVariableA("windir", folder, sizeof folder);
  // On success the length leaves out the terminator, but for a buffer that is too small it is the
  // size needed: a value of 300 characters returns 301, fails the test against 261 and moves on to
  // the next source. An unset variable returns 0.
  if (length > 0 && length < sizeof folder) return folder;
  if (SHGetSpecialFolderPathA(nullptr, folder, CSIDL_WINDOWS, FALSE)) return folder;
  const UINT system = GetWindowsDirectoryA(folder, sizeof folder);
  if (system > 0 && system < sizeof folder) return folder;
  return kFallbackWindowsFolder;
}

ImageHelperLibC::ImageHelperLibC(KRV400IoC& owner) : owner_(owner) { loaded_ = LoadLibraries(); }

ImageHelperLibC::~ImageHelperLibC() { Release(); }

// The result speaks for Kotrun alone. Without it Kobla is not tried; with it, a missing Kobla
// still gives true and only leaves IsReady false.
bool ImageHelperLibC::LoadLibraries() {
  const std::string folder = MakerWindowsFolder() + maker::kMakerFolder;
  kotrun_ = LoadLibraryA((folder + maker::kKotrunFile).c_str());
  if (!kotrun_) return false;
  init_ = EntryOf<maker::InitDDEBinFn>(kotrun_, maker::kInitDDEBinName);
  close_ = EntryOf<maker::CloseDDEBinFn>(kotrun_, maker::kCloseDDEBinName);
  kobla_ = LoadLibraryA((folder + maker::kKoblaFile).c_str());
  if (kobla_) {
    new_ = EntryOf<maker::DDEBinNewFn>(kobla_, maker::kDDEBinNewName);
    do_ = EntryOf<maker::DDEBinDoFn>(kobla_, maker::kDDEBinDoName);
    delete_ = EntryOf<maker::DDEBinDeleteFn>(kobla_, maker::kDDEBinDeleteName);
  }
  return true;
}

void ImageHelperLibC::Release() {
  // The handles are tested and then cleared, so the destructor can run this again after an
  // explicit Release without freeing twice.
  if (kotrun_) FreeLibrary(kotrun_);
  if (kobla_) FreeLibrary(kobla_);
  kotrun_ = nullptr;
  kobla_ = nullptr;
  // The entries of a freed library cannot be called: all of them go.
  init_ = nullptr;
  close_ = nullptr;
  new_ = nullptr;
  do_ = nullptr;
  delete_ = nullptr;
  loaded_ = false;
}

int32_t ImageHelperLibC::InitDDEBin(const maker::GeometryRecord* geometry, const maker::ScanRecord* scan,
                                    maker::KotrunProcessor** processor) {
  if (!loaded_ || !init_) return KRV_KOTRUN_UNAVAILABLE;
  try {
    return init_(geometry, scan, processor);
  } catch (const SDKErrorC&) {
    return KRV_KOTRUN_UNAVAILABLE;
  }
}

int32_t ImageHelperLibC::CloseDDEBin(maker::KotrunProcessor* processor) {
  if (!loaded_ || !close_) return KRV_KOTRUN_UNAVAILABLE;
  try {
    return close_(processor);
  } catch (const SDKErrorC&) {
    return KRV_KOTRUN_UNAVAILABLE;
  }
}

int32_t ImageHelperLibC::DDEBinNew(const maker::ParameterRecord* parameters, int32_t flags) {
  // The entry pointer is the whole test, since Release clears it together with the library.
  return new_ ? new_(parameters, flags) : maker::kKoblaNoContext;
}

int32_t ImageHelperLibC::DDEBinDo(const uint8_t* input, uint8_t* output, const maker::ImagePairRecord* pair) {
  return do_ ? do_(input, output, pair) : maker::kKoblaNoContext;
}

int32_t ImageHelperLibC::DDEBinDelete() { return delete_ ? delete_() : maker::kKoblaNoContext; }

bool ImageHelperLibC::RawRead(std::span<uint8_t> buffer) {
  // The device is fetched anew on each call rather than kept, so the answer follows what the owner
  // has open now.
  ScsiIoTypeSTI* device = owner_.GetStiWorker();
  if (!loaded_ || !device) return false;
  uint32_t length = static_cast<uint32_t>(buffer.size());
  try {
    // Only S_OK counts as success; another success code such as S_FALSE gives false.
    return device->RawRead(buffer.data(), &length, nullptr) == S_OK;
  } catch (const SDKErrorC&) {
    return false;
  }
}

bool ImageHelperLibC::RawWrite(std::span<const uint8_t> data) {
  ScsiIoTypeSTI* device = owner_.GetStiWorker();
  if (!loaded_ || !device) return false;
  try {
    return device->RawWrite(data.data(), static_cast<uint32_t>(data.size()), nullptr) == S_OK;
  } catch (...) {
    return false;
  }
}

// Null means the object itself could not be allocated. Missing libraries still give an object, so
// ask IsLoaded or IsReady.
std::unique_ptr<ImageHelperLibC> CreateImageHelperLib(KRV400IoC& owner) {
  return std::unique_ptr<ImageHelperLibC>(new (std::nothrow) ImageHelperLibC(owner));
}

// A thread that already holds the lock may take it again, but each Lock needs its own Unlock on
// the same thread before another thread can enter.
DWORD DeviceFilterLockC::Lock(long) {
  section_.lock();
  return GetCurrentThreadId();
}

DWORD DeviceFilterLockC::Unlock(long) {
  section_.unlock();
  return GetCurrentThreadId();
}

DeviceFilterLockC& DeviceFilterLock() {
  // Made at first use, which the module's load precedes; lives to unload.
  static DeviceFilterLockC lock;
  return lock;
}
