// The driver object: one per open instance, created by the device driver's
// factory when the host opens the driver and destroyed when it closes it.
// It owns the tag registry, the module chain records and the state that the
// dispatcher and the tags read; the device driver derives from it.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "include/sdk.h"
#include "include/sdktags.h"
#include "include/sdktype.h"

// One entry of the tag registry. The number is 0 (hidden from the host)
// until the driver's life cycle gives the entry its tag's own number.
struct SDKTagEntry {
  SDKTagBaseC* tag;
  uint16_t number;
};

// One host message as ZefMain receives it. Tag and choice messages carry the
// tag number in the low half of p1 and an index, size or operation in the
// high half.
struct SDKHostMessage {
  SDKInstanceBlock* block;
  long code;
  long p1;
  void* p2;

  uint16_t Code() const { return static_cast<uint16_t>(code & 0xFFFF); }
  uint16_t Lo() const { return static_cast<uint16_t>(p1 & 0xFFFF); }
  uint16_t Hi() const { return static_cast<uint16_t>((static_cast<uint32_t>(p1) >> 16) & 0xFFFF); }
};

// The chain levels: one record per level names the next module.
constexpr long SDK_LEVEL_DRIVER = 0;
constexpr long SDK_LEVEL_COUNT = 4;

class SDKDriverBaseC {
 public:
  SDKDriverBaseC();
  virtual ~SDKDriverBaseC();
  SDKDriverBaseC(const SDKDriverBaseC&) = delete;
  SDKDriverBaseC& operator=(const SDKDriverBaseC&) = delete;

  // ---- Tag registry (sdktagreg.cpp) ----
  // Appends {tag, 0}; called by every tag's constructor.
  void AddTag(SDKTagBaseC* tag);
  // By host number: -4502 or null when no entry carries it (a hidden tag
  // carries 0, so it is never found by its own number).
  SDKTagBaseC* GetTag(uint16_t number);
  SDKTagBaseC* FindTag(uint16_t number) const;
  // By name under ASCII case folding: -4502 or null when no tag has it.
  SDKTagBaseC* GetTagByName(const char* name) const;
  SDKTagBaseC* FindTagByName(const char* name) const;
  // The numbered entries, as the host enumerates them: how many, and the
  // number of the i-th in registry order (-4501 past the last).
  long CountNumberedTags() const;
  uint16_t GetNumberedTag(long i) const;

  // ---- Values of every tag (sdktagreg.cpp) ----
  void SnapshotAllTags();
  void DropAllTagSnapshots();
  void SuspendTagCache();
  void ResumeTagCache();
  bool IsTagCacheOn() const { return tagCacheOn_; }

  // ---- Modes that the tags read ----
  // While set every tag behaves as enabled (defaults, saving, restoring).
  bool IsAllValuesMode() const { return allValues_; }
  void SetAllValuesMode(bool on) { allValues_ = on; }
  bool IsScanning() const { return scanning_; }
  void SetScanning(bool on) { scanning_ = on; }
  // The one scan-side thread: while the driver is scanning it reads and
  // writes every tag's snapshot. Called from every thread.
  bool IsScanThreadCurrent() const { return scanThread_.load() == std::this_thread::get_id(); }
  void SetScanThread(std::thread::id id) { scanThread_ = id; }
  // The "Window" tag, looked up at the driver start; null before.
  SDKTagBaseC* GetWindowTag() const { return windowTag_; }

  // ---- Life cycle (sdkdrvr.cpp) ----
  // ZEF_DRV_NDRIVER: initialises and numbers the configuration tags only, so
  // that the host can select the scanner before the device is opened.
  virtual void OnNewDriver();
  // ZEF_DRV_SDRIVER: numbers, initialises and defaults every other tag.
  virtual void OnStartDriver();
  bool IsStarted() const { return started_; }
  // Every entry takes its tag's own number (after the start message).
  void NumberAllTags();

 private:
  static bool IsConfigurationTag(SDKTagBaseC& tag);
  // Gives every entry whose tag passes the filter its tag's own number.
  template <class Filter>
  void NumberTags(Filter filter);

  std::vector<SDKTagEntry> tags_;
  // Host thread only: set while defaults are written or values restored.
  // Atomic because stage threads read it through the tags during a scan.
  std::atomic<bool> allValues_{false};
  std::atomic<bool> scanning_{false};
  std::atomic<std::thread::id> scanThread_{};
  bool tagCacheOn_ = true;
  bool started_ = false;
  SDKTagBaseC* windowTag_ = nullptr;
};

// All-values mode for the life of a scope, then the mode as it was.
class SDKAllValuesScopeC {
 public:
  explicit SDKAllValuesScopeC(SDKDriverBaseC& driver) : driver_(driver), was_(driver.IsAllValuesMode()) {
    driver_.SetAllValuesMode(true);
  }
  ~SDKAllValuesScopeC() { driver_.SetAllValuesMode(was_); }
  SDKAllValuesScopeC(const SDKAllValuesScopeC&) = delete;
  SDKAllValuesScopeC& operator=(const SDKAllValuesScopeC&) = delete;

 private:
  SDKDriverBaseC& driver_;
  bool was_;
};
