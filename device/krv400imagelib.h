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
#include <string>

#include "maker/maker_libs.h"
#include "win32/types.h"

// What the Kotrun entries answer when Kotrun cannot be called.
constexpr int32_t KRV_KOTRUN_UNAVAILABLE = maker::kKotrunInternal;
// The longest Windows folder taken from the environment.
constexpr size_t KRV_WINDOWS_FOLDER_MAX = 260;

class ImageHelperLibC {
 public:
  // Loads the libraries. Host thread.
  ImageHelperLibC();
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

 private:
  bool LoadLibraries();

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
std::unique_ptr<ImageHelperLibC> CreateImageHelperLib();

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
