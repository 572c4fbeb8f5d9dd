// Tags: the driver's settings. A tag is one named, numbered, typed setting
// (SDKTagBaseC); the typed classes keep its values (SDKTagC<T> and
// SDKTagLongC, SDKTagRatC, SDKTagAsciiC).
//
// A tag may be indexed by up to three index tags (such as "Window" and
// "SubWindow"): it then keeps one value vector, an entry, per combination of
// their values, and every access uses the entry that their present values
// select. Each entry is kept twice: in the live bank that the host and the
// dialogs edit, and in the scan snapshot that the scan-side thread reads
// while a scan runs. Each bank has a stack of saved copies for undo.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "include/sdkchoic.h"
#include "include/sdktype.h"
#include "win32/types.h"

class SDKDriverBaseC;
class SDKTagBaseC;

// Value types: the TIFF field types LONG, RATIONAL and ASCII.
constexpr uint32_t SDK_TYPE_ASCII = 2;
constexpr uint32_t SDK_TYPE_LONG = 4;
constexpr uint32_t SDK_TYPE_RATIONAL = 5;

// A control bound to a tag answering this colour uses its own colour.
constexpr uint32_t SDK_COLOR_NONE = 0xFF010101;

// The host number of the "Window" tag: 0 both sides, n > 0 front window n,
// -n back window n.
constexpr uint16_t SDK_TAG_WINDOW = 1690;

constexpr size_t SDK_MAX_INDEX_TAGS = 3;
// Most values one entry holds; a longer count is refused with -4501.
constexpr long SDK_MAX_VALUE_COUNT = 65536;

// One index tag of a tag's index table: the span of its choice's items.
struct SDKIndexDescriptor {
  long radix;      // last item - first item + 1
  long first;      // the first item (the minimum of a range)
  long itemCount;  // the choice's item count
  SDKTagBaseC* tag;
};

class SDKTagBaseC {
 public:
  // Registers the tag with its driver, which does not own it: tags are
  // members of the driver object.
  explicit SDKTagBaseC(SDKDriverBaseC& driver);
  virtual ~SDKTagBaseC();
  SDKTagBaseC(const SDKTagBaseC&) = delete;
  SDKTagBaseC& operator=(const SDKTagBaseC&) = delete;

  // Builds the index table (and, in the typed classes, the stored values);
  // run once per driver start. An index tag name that names no tag: -4502.
  virtual void Init();
  virtual void SnapshotValues() {}
  virtual void DropSnapshot() {}
  virtual uint32_t GetType() { return SDK_TYPE_LONG; }
  // Host number; 0 keeps the tag hidden from the host.
  virtual uint16_t GetNumber() { return 0; }
  virtual uint32_t GetInternalNumber() { return GetNumber(); }
  virtual bool IsPersistent() { return GetNumber() != 0; }
  // Whether a tag message of the scan pipeline also stores its value here.
  virtual bool AcceptsTagMessage() { return true; }
  virtual bool IsEnabled() { return true; }
  virtual bool IsCacheable() { return false; }
  virtual bool IsAvailable() { return true; }
  // Indexed by "Window" while "Window" is 0 (both sides edited at once).
  virtual bool IsWindowShared();
  // Not indexed by "Window" while a single side is edited.
  virtual bool IsReadOnly();
  // A new choice owned by the caller; null in the root.
  virtual std::unique_ptr<SDKChoiceBaseC> CreateChoice() { return nullptr; }
  // The one-value choice of the disabled value.
  virtual std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() { return nullptr; }
  // CreateChoice, failing with -4501 for a tag that offers none.
  std::unique_ptr<SDKChoiceBaseC> FreshChoice();

  // Whole numbers. The root answers placeholders: a tag is only read and
  // written through the operations of its own type.
  virtual long GetLong(long) { return 1; }
  virtual void SetLong(long, long) {}
  virtual long GetDisabledLong() { return 0; }
  virtual long GetDefaultLong(uint16_t k);
  virtual void SetValue(long i, long v) { SetLong(i, v); }
  virtual long GetValue(long i) { return GetLong(i); }

  // Texts.
  virtual const char* GetAscii() { return "bad"; }
  virtual void SetAscii(const char*) {}
  virtual const char* GetDisabledAscii() { return "bad; called SDKTagBaseC::GetDisabledAscii"; }
  // At most size - 1 characters and a terminator; nothing for size 0.
  virtual void GetDefaultAscii(uint16_t size, char* buffer);
  virtual void SetAsciiValue(const char*) {}
  virtual const char* GetAsciiValue() { return "bad"; }

  // Rationals.
  virtual void GetRat(SDKRatC& out, long) { out = SDKRatC(1); }
  virtual void SetRat(long, long, long) {}
  virtual void GetDisabledRat(SDKRatC& out) { out = SDKRatC(); }
  virtual void GetDefaultRat(SDKRatC& out, uint16_t k);
  virtual void SetRatValue(long, long, long) {}
  virtual void GetRatValue(SDKRatC& out, long) { out = SDKRatC(); }

  // Defaults: a fresh choice's defaults into the current entry, or into
  // every entry (in all-values mode; a failure is dropped, not reported).
  virtual void ApplyEntryDefaults() {}
  virtual void SetDefault();
  virtual long GetDefaultCount();

  virtual const char* GetName() { return "bad; from SDKTagBaseC\n"; }
  virtual long GetExtraInfo() { return 0; }

  // The save stack of the selected bank.
  virtual void SaveValue() {}
  virtual void RestoreValue() {}
  virtual void FlushValue() {}

  // Values in the current entry of the selected bank.
  virtual long GetCount() { return 1; }
  virtual void SetCount(long) {}

  // The names of the index tags, in index order (index tag 0 is the least
  // significant digit of the entry index).
  virtual std::span<const char* const> GetIndexTags() { return {}; }
  // The entry that the index tags' present values select; -4501 when one of
  // them holds a value outside the span its choice had at Init.
  virtual long GetEntryIndex();

  virtual uint32_t GetTextColor() { return SDK_COLOR_NONE; }
  virtual uint32_t GetBackColor() { return SDK_COLOR_NONE; }
  // Dialog items that follow this tag; 0 ends the list.
  virtual long GetLinkedItem(long) { return 0; }
  virtual void SetDialogWindow(HWND) {}
  virtual bool RefreshOnTimer() { return true; }

  // Conveniences over value 0 and the current entry.
  long GetLong() { return GetLong(0); }
  SDKRatC GetRat();
  long GetRatAsLong() { return GetRat().ToLong(); }
  void SetLongAll(long v);
  void SetRatAll(long numerator, long denominator);
  SDKDriverBaseC& GetDriver() const { return driver_; }

  long GetEntryCount() const { return entryCount_; }
  bool IsIndexedByWindow() const { return indexedByWindow_; }
  std::span<const SDKIndexDescriptor> GetIndexTable() const { return indexTable_; }

  // The scan side's one-value cache.
  void SetCacheEnabled(bool enabled) { cacheEnabled_ = enabled; }
  void InvalidateCache() { cacheValid_ = false; }
  bool IsCacheEnabled() const { return cacheEnabled_; }

 protected:
  // True while the tag reads its disabled value and offers only it: the
  // driver is not in all-values mode and the tag is not enabled.
  bool IsDisabledNow();

 private:
  SDKDriverBaseC& driver_;
  long entryCount_ = 1;
  bool indexedByWindow_ = false;
  std::vector<SDKIndexDescriptor> indexTable_;
  bool cacheValid_ = false;
  bool cacheEnabled_ = false;
};

// The values of a tag: one entry (a counted array of values) per index
// combination, in a live bank and a scan snapshot bank, each with a stack of
// saved copies. The snapshot is used by the driver's scan-side thread while
// the driver is scanning; every other access uses the live bank.
template <class T>
class SDKTagC : public SDKTagBaseC {
 public:
  using Entry = std::vector<T>;
  using Bank = std::vector<Entry>;

  explicit SDKTagC(SDKDriverBaseC& driver) : SDKTagBaseC(driver) {}

  void Init() override;
  void SnapshotValues() override;
  void DropSnapshot() override;
  void SaveValue() override;
  void RestoreValue() override;
  void FlushValue() override;
  long GetCount() override { return static_cast<long>(CurrentEntry().size()); }
  // n values, the first ones kept; -4501 outside 0 to SDK_MAX_VALUE_COUNT.
  void SetCount(long n) override;

 protected:
  Entry& CurrentEntry();
  // Value i of the current entry; -4501 outside the entry.
  T& ValueAt(long i);

 private:
  bool UsesSnapshot() const;
  Bank& SelectedBank();
  std::vector<Bank>& SelectedStack();

  std::unique_ptr<Bank> live_;
  std::unique_ptr<Bank> snapshot_;
  std::vector<Bank> liveSaved_;
  std::vector<Bank> snapshotSaved_;
};

extern template class SDKTagC<SDKLongC>;
extern template class SDKTagC<SDKRatC>;
extern template class SDKTagC<SDKAsciiC>;

class SDKTagLongC : public SDKTagC<SDKLongC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagLongC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  // Raw access to value i of the current entry.
  long GetLong(long i) override { return ValueAt(i); }
  void SetLong(long i, long v) override { ValueAt(i) = v; }

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  long GetDisabledLong() override;
  virtual void GetDisabledValue(SDKLongC& out) { out = 0; }
  void ApplyEntryDefaults() override;
};

class SDKTagRatC : public SDKTagC<SDKRatC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagRatC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  uint32_t GetType() override { return SDK_TYPE_RATIONAL; }
  // Raw access; a write stores the pair exactly as passed, not normalised.
  void GetRat(SDKRatC& out, long i) override { out = ValueAt(i); }
  void SetRat(long i, long numerator, long denominator) override;
  void SetLong(long i, long v) override { SetRat(i, v, 1); }

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  void GetDisabledRat(SDKRatC& out) override { GetDisabledValue(out); }
  virtual void GetDisabledValue(SDKRatC& out) { out = SDKRatC(); }
  void ApplyEntryDefaults() override;
};

// A text tag keeps its text as value 0 of the entry and answers the text's
// length plus one as its count.
class SDKTagAsciiC : public SDKTagC<SDKAsciiC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagAsciiC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  uint32_t GetType() override { return SDK_TYPE_ASCII; }
  // Raw access: "" for no text; a write stores a copy (null stays null).
  const char* GetAscii() override;
  void SetAscii(const char* text) override;
  long GetCount() override;

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  const char* GetDisabledAscii() override { return GetDisabledValue(); }
  virtual const char* GetDisabledValue() { return "bad; called SDKTagAsciiC::GetDisabledValue"; }
  void ApplyEntryDefaults() override;
};

// Visits the index combinations of one tag. In mode -1 every combination of
// the index tags' choice items, the last index tag fastest, leaving each
// index tag with the value it had before; in a mode of 0 or more only the
// present combination, reading value `mode`.
class SDKTagIndexIterC {
 public:
  static constexpr long kEveryCombination = -1;

  SDKTagIndexIterC(SDKTagBaseC& tag, long mode) : tag_(tag), mode_(mode) {}
  static SDKTagIndexIterC Make(SDKTagBaseC& tag, long i) { return SDKTagIndexIterC(tag, i); }

  void Begin();
  // Moves to the next combination; false when the visit is over.
  bool Next();
  long GetLong() { return tag_.GetLong(mode_ < 0 ? 0 : mode_); }
  // ApplyEntryDefaults on every combination. When one fails the index tags
  // are put back before the failure goes on.
  void ForEachApplyDefaults();

 private:
  bool Walks() const { return mode_ < 0; }
  void StartAt(size_t k);
  void SetToPosition(size_t k);
  // Every index tag whose value was remembered gets it back.
  void PutBack();

  SDKTagBaseC& tag_;
  long mode_;
  std::array<long, SDK_MAX_INDEX_TAGS> position_{};
  std::array<long, SDK_MAX_INDEX_TAGS> saved_{};
  size_t remembered_ = 0;
};
