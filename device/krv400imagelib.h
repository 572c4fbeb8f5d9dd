// The scanner maker's image libraries, loaded at run time by full path from
// the maker's folder under the Windows folder: "Kotrun.dll" prepares a gray
// page, "Kobla.dll" turns it into a black-and-white one. ImageHelperLibC
// holds both and their five entries; a missing folder, library or entry
// only makes the features that need it unavailable.
//
// DeviceFilterLockC is the one process-wide lock around every call into
// the maker's libraries and the kit runtime's image module that the device
// filters make.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>

#include "maker/maker_libs.h"
#include "win32/types.h"

class KRV400IoC;

// What the Kotrun entries answer when Kotrun cannot be called.
constexpr int32_t KRV_KOTRUN_UNAVAILABLE = maker::kKotrunInternal;
// The longest Windows folder taken from the environment.
constexpr size_t KRV_WINDOWS_FOLDER_MAX = 260;

class ImageHelperLibC {
 public:
  // Loads the libraries; `owner` is the I/O part through which the Still
  // Image device is reached. Host thread.
  explicit ImageHelperLibC(KRV400IoC& owner);
  ~ImageHelperLibC();
  ImageHelperLibC(const ImageHelperLibC&) = delete;
  ImageHelperLibC& operator=(const ImageHelperLibC&) = delete;

  // Frees both libraries; no entry can be called afterwards.
  void Release();
  // Whether "Kotrun.dll" was loaded.
  bool IsLoaded() const { return loaded_; }
  // Whether Kobla's three entries are all there.
  bool IsReady() const { return new_ && do_ && delete_; }

  // Kotrun's entries: KRV_KOTRUN_UNAVAILABLE when Kotrun or the entry is
  // missing or the call raises an error code.
  int32_t InitDDEBin(const maker::GeometryRecord* geometry, const maker::ScanRecord* scan,
                     maker::KotrunProcessor** processor);
  int32_t CloseDDEBin(maker::KotrunProcessor* processor);
  // Kobla's entries, for callers that saw IsReady; without the entry they
  // answer maker::kKoblaNoContext.
  int32_t DDEBinNew(const maker::ParameterRecord* parameters, int32_t flags);
  int32_t DDEBinDo(const uint8_t* input, uint8_t* output, const maker::ImagePairRecord* pair);
  int32_t DDEBinDelete();

  // The owner's Still Image device's raw data: false when Kotrun is not
  // loaded, no device is open, or the transfer failed; a raised error code
  // is a failure too.
  bool RawRead(std::span<uint8_t> buffer);
  bool RawWrite(std::span<const uint8_t> data);

 private:
  bool LoadLibraries();

  KRV400IoC& owner_;
  HMODULE kotrun_ = nullptr;
  HMODULE kobla_ = nullptr;
  maker::InitDDEBinFn init_ = nullptr;
  maker::CloseDDEBinFn close_ = nullptr;
  maker::DDEBinNewFn new_ = nullptr;
  maker::DDEBinDoFn do_ = nullptr;
  maker::DDEBinDeleteFn delete_ = nullptr;
  bool loaded_ = false;
};

// A new holder of the libraries; none when it cannot be allocated.
std::unique_ptr<ImageHelperLibC> CreateImageHelperLib(KRV400IoC& owner);

// The Windows folder the maker's folder lies under: "windir", else the
// special folder, else the system's answer, else "c:\windows".
std::string MakerWindowsFolder();

class DeviceFilterLockC {
 public:
  DeviceFilterLockC() = default;
  virtual ~DeviceFilterLockC() = default;
  DeviceFilterLockC(const DeviceFilterLockC&) = delete;
  DeviceFilterLockC& operator=(const DeviceFilterLockC&) = delete;

  // The argument is not used (callers pass 1); both answer the calling
  // thread's id. Called on the filter threads.
  virtual DWORD Lock(long unused);
  virtual DWORD Unlock(long unused);

 private:
  // Recursive, as the critical section it stands for.
  std::recursive_mutex section_;
};

// The process's one filter lock, from module load to unload.
DeviceFilterLockC& DeviceFilterLock();
