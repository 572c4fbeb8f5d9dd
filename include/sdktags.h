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
//
// A concrete tag (SDKCheckedTagLongC and its twins) reads and writes through
// the validated access: a read is forced into the tag's choice, a disabled
// tag reads its disabled value and ignores writes (unless the driver is
// setting all values), and a tag indexed by "Window" is edited for both
// sides at once while "Window" is 0.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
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

// The persistence of a tag: one key and value text per index combination.
// The writer stores a key (negative on failure); the reader copies the
// key's value into the buffer (at most size - 1 characters and a
// terminator) and answers how many characters it stored, "" and 0 for a
// missing key, negative on failure.
typedef long (*SDKTagWriterFunc)(void* context, const char* key, const char* value, const char* section);
typedef long (*SDKTagReaderFunc)(void* context, const char* key, const char* defaultText, char* buffer, long size,
                                 const char* section);

// The host's narrowing of one tag's choices (ZEF_CHOICE_MODIFY_*): the
// value lists, made by the first operation (a clearing one too), that every
// list and range choice of the tag is narrowed against.
template <class T>
class SDKValueListsC {
 public:
  void AddExcludedValue(const T& v) { Lists().AddExcluded(v); }
  void RemoveExcludedValue(const T& v) { Lists().RemoveExcluded(v); }
  void ClearExcludedValues() { Lists().ClearExcluded(); }
  void AddAllowedValue(const T& v) { Lists().AddAllowed(v); }
  void RemoveAllowedValue(const T& v) { Lists().RemoveAllowed(v); }
  void ClearAllowedValues() { Lists().ClearAllowed(); }
  // What the tag's choices are narrowed against; null before the first
  // operation.
  const CNodeListManager<T>* GetValueLists() const { return lists_.get(); }

 private:
  CNodeListManager<T>& Lists() {
    if (!lists_) lists_ = std::make_unique<CNodeListManager<T>>();
    return *lists_;
  }

  std::unique_ptr<CNodeListManager<T>> lists_;
};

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
  // The value lists of a whole-number or rational tag, or of a text tag;
  // null for a tag of another type.
  virtual SDKValueListsC<SDKRatC>* GetNumberValueLists() { return nullptr; }
  virtual SDKValueListsC<SDKAsciiChoiceItemC>* GetTextValueLists() { return nullptr; }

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

  // Values as text. A non-zero mask selects a bit field of a whole number
  // (shifted down to its lowest set bit); 0 the whole value. A value that
  // matches a list item reads as the item's (translated) text; a text that
  // matches an item's text stores that item. Number texts live in a buffer
  // of the calling thread, overwritten by its next call; a copy is made by
  // a caller that keeps one.
  virtual const char* GetValueText(long i, uint32_t mask);
  virtual const char* GetChoiceText(long k, uint32_t mask);
  virtual void SetText(const char* text, uint32_t mask) { SetValueText(0, text, mask); }
  virtual void SetValueText(long i, const char* text, uint32_t mask);

  // Persistence: every index combination is written under the tag's name
  // followed by "(v)" for each index tag's value, with a "Length" key first
  // when the entry does not hold exactly one value; reading back sets the
  // stored values without checks. A failing writer or reader ends the walk
  // with its code, the combinations done so far staying done. Reading back
  // refuses a combination whose length the tag cannot hold or whose value
  // text does not read as the tag's values: it is left as it was, the walk
  // goes on, and -4501 follows once every combination is done.
  void Save(SDKTagWriterFunc writer, void* context, const char* section);
  void Load(SDKTagReaderFunc reader, void* context, const char* section);
  // The key of the present index combination: "Name", "Name(1)", "Name(-1)(2)".
  std::string GetCombinationKey();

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

  // The stored values of the current entry as one text: the values
  // separated by one blank, or the text itself; none for a type without
  // stored values.
  virtual std::optional<std::string> GetStoredText(long) { return std::nullopt; }
  // Whether a text reads as values of the tag's type: numbers separated by
  // blanks for whole numbers, "n" or "n/d" for rationals, any text.
  virtual bool AcceptsStoredText(const char*) { return true; }
  // Stores the values of such a text, at most `count` of them, the later
  // values staying as they were when the text has fewer.
  virtual void SetStoredText(const char*, long) {}

  // The scan side's one-value cache of the validated long read.
  bool IsCacheValid() const { return cacheValid_; }
  long GetCachedValue() const { return cachedValue_; }
  void StoreCachedValue(long v) {
    cachedValue_ = v;
    cacheValid_ = true;
  }

 private:
  SDKDriverBaseC& driver_;
  long entryCount_ = 1;
  bool indexedByWindow_ = false;
  std::vector<SDKIndexDescriptor> indexTable_;
  long cachedValue_ = 0;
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

// The typed classes give raw access to the stored values (the public
// accessors, until a concrete tag binds them to the validated access), the
// validated access itself, their any-value choices, defaults, disabled
// values and value lists.
class SDKTagLongC : public SDKTagC<SDKLongC>, public SDKValueListsC<SDKRatC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagLongC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  // Raw access to value i of the current entry; -4501 outside the entry.
  long GetLongRaw(long i) { return ValueAt(i); }
  void SetLongRaw(long i, long v) { ValueAt(i) = v; }
  long GetLong(long i) override { return GetLongRaw(i); }
  void SetLong(long i, long v) override { SetLongRaw(i, v); }

  // Validated access. The read answers the disabled value of a disabled
  // tag, else the stored value forced into a fresh choice (the stored value
  // is not changed); on the scan-side thread a cacheable tag answers its
  // cached value. The write stores the value as given.
  long GetLongChecked(long i, bool noCache);
  void SetLongChecked(long i, long v);
  // What every validated read on the scan side answers; a setting whose
  // scanner must deliver another format than the host asked for answers
  // that format here.
  virtual long GetLongNoCache(long i) { return GetLongChecked(i, true); }

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  long GetDisabledLong() override;
  virtual void GetDisabledValue(SDKLongC& out) { out = 0; }
  void ApplyEntryDefaults() override;
  SDKValueListsC<SDKRatC>* GetNumberValueLists() override { return this; }

 protected:
  std::optional<std::string> GetStoredText(long count) override;
  bool AcceptsStoredText(const char* text) override;
  void SetStoredText(const char* text, long count) override;
};

class SDKTagRatC : public SDKTagC<SDKRatC>, public SDKValueListsC<SDKRatC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagRatC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  uint32_t GetType() override { return SDK_TYPE_RATIONAL; }
  // Raw access; a write stores the pair exactly as passed, not normalised.
  void GetRatRaw(SDKRatC& out, long i) { out = ValueAt(i); }
  void SetRatRaw(long i, long numerator, long denominator);
  void GetRat(SDKRatC& out, long i) override { GetRatRaw(out, i); }
  void SetRat(long i, long numerator, long denominator) override { SetRatRaw(i, numerator, denominator); }
  void SetLong(long i, long v) override { SetRat(i, v, 1); }

  // Validated access, as for whole numbers; rationals are never cached.
  void GetRatChecked(SDKRatC& out, long i, bool noCache);
  void SetRatChecked(long i, long numerator, long denominator);
  void SetLongChecked(long i, long v) { SetRatChecked(i, v, 1); }
  void GetRatNoCache(SDKRatC& out, long i) { GetRatChecked(out, i, true); }

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  void GetDisabledRat(SDKRatC& out) override { GetDisabledValue(out); }
  virtual void GetDisabledValue(SDKRatC& out) { out = SDKRatC(); }
  void ApplyEntryDefaults() override;
  SDKValueListsC<SDKRatC>* GetNumberValueLists() override { return this; }

 protected:
  std::optional<std::string> GetStoredText(long count) override;
  bool AcceptsStoredText(const char* text) override;
  void SetStoredText(const char* text, long count) override;
};

// A text tag keeps its text as value 0 of the entry and answers the text's
// length plus one as its count.
class SDKTagAsciiC : public SDKTagC<SDKAsciiC>, public SDKValueListsC<SDKAsciiChoiceItemC> {
 public:
  using SDKTagBaseC::GetLong;
  using SDKTagBaseC::GetRat;
  explicit SDKTagAsciiC(SDKDriverBaseC& driver) : SDKTagC(driver) {}

  uint32_t GetType() override { return SDK_TYPE_ASCII; }
  // Raw access: "" for no text; a write stores a copy (null stays null).
  const char* GetAsciiRaw();
  void SetAsciiRaw(const char* text);
  const char* GetAscii() override { return GetAsciiRaw(); }
  void SetAscii(const char* text) override { SetAsciiRaw(text); }
  long GetCount() override;

  // Validated access; a text that no list item has reads as the list's
  // default, in a buffer of the calling thread.
  const char* GetAsciiChecked(bool noCache);
  void SetAsciiChecked(const char* text);
  const char* GetAsciiNoCache() { return GetAsciiChecked(true); }

  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override;
  std::unique_ptr<SDKChoiceBaseC> CreateDisabledChoice() override;
  const char* GetDisabledAscii() override { return GetDisabledValue(); }
  virtual const char* GetDisabledValue() { return "bad; called SDKTagAsciiC::GetDisabledValue"; }
  void ApplyEntryDefaults() override;
  SDKValueListsC<SDKAsciiChoiceItemC>* GetTextValueLists() override { return this; }

 protected:
  std::optional<std::string> GetStoredText(long count) override;
  void SetStoredText(const char* text, long count) override;
};

// What every concrete tag shares: while it is disabled (and the driver is
// not setting all values) it offers only its disabled value, otherwise its
// own choice.
template <class Typed>
class SDKCheckedTagC : public Typed {
 public:
  explicit SDKCheckedTagC(SDKDriverBaseC& driver) : Typed(driver) {}
  std::unique_ptr<SDKChoiceBaseC> CreateChoice() override {
    if (this->IsDisabledNow()) return this->CreateDisabledChoice();
    return CreateOwnChoice();
  }

 protected:
  // The choice of the enabled tag; the typed any-value choice by default.
  virtual std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() { return Typed::CreateChoice(); }
};

// Concrete tags of each type: the public accessors are the validated ones,
// and the value operations of the tag's own type reach the stored values.
// A tag with rules of its own overrides the value operations.
class SDKCheckedTagLongC : public SDKCheckedTagC<SDKTagLongC> {
 public:
  using SDKTagBaseC::GetLong;
  explicit SDKCheckedTagLongC(SDKDriverBaseC& driver) : SDKCheckedTagC(driver) {}
  long GetLong(long i) override { return GetLongChecked(i, false); }
  void SetLong(long i, long v) override { SetLongChecked(i, v); }
  long GetValue(long i) override { return GetLongRaw(i); }
  void SetValue(long i, long v) override { SetLongRaw(i, v); }
};

class SDKCheckedTagRatC : public SDKCheckedTagC<SDKTagRatC> {
 public:
  using SDKTagBaseC::GetRat;
  explicit SDKCheckedTagRatC(SDKDriverBaseC& driver) : SDKCheckedTagC(driver) {}
  void GetRat(SDKRatC& out, long i) override { GetRatChecked(out, i, false); }
  void SetRat(long i, long numerator, long denominator) override { SetRatChecked(i, numerator, denominator); }
  void SetLong(long i, long v) override { SetLongChecked(i, v); }
  void GetRatValue(SDKRatC& out, long i) override { GetRatRaw(out, i); }
  void SetRatValue(long i, long numerator, long denominator) override { SetRatRaw(i, numerator, denominator); }
};

class SDKCheckedTagAsciiC : public SDKCheckedTagC<SDKTagAsciiC> {
 public:
  explicit SDKCheckedTagAsciiC(SDKDriverBaseC& driver) : SDKCheckedTagC(driver) {}
  const char* GetAscii() override { return GetAsciiChecked(false); }
  void SetAscii(const char* text) override { SetAsciiChecked(text); }
  const char* GetAsciiValue() override { return GetAsciiRaw(); }
  void SetAsciiValue(const char* text) override { SetAsciiRaw(text); }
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
  // Runs `visit` on every combination. When it fails the index tags are put
  // back before the failure goes on.
  void ForEach(const std::function<void()>& visit);
  void ForEachApplyDefaults() {
    ForEach([this] { tag_.ApplyEntryDefaults(); });
  }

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
