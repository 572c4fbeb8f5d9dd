// Choices: the values a tag accepts. Every question about a tag's accepted
// values builds a fresh choice that the asker owns and destroys.
//
// A choice is of kind any value, list (also every single-value choice) or
// range. Item indices besides 0 to count-1: SDK_ITEM_FIRST asks for the
// first item (the minimum of a range), SDK_ITEM_LAST for the last (the
// maximum), SDK_ITEM_STEP for the step of a range; each in its 32-bit
// (-1, -2, -3) or 16-bit (0xFFFF, 0xFFFE, 0xFFFD) form. A list or a range
// refuses any other index outside its items with -4501; the any-value and
// single-value forms answer their one item at every index. An operation
// that a form does not support fails with -4501.
//
// The value lists: the host may narrow what a tag offers, by excluding
// values or by naming the only values it wants. A tag keeps both wishes in
// a value-list manager; every list and range choice that the tag builds is
// narrowed against it when it is constructed.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "include/sdktype.h"

class SDKTagBaseC;

constexpr uint32_t SDK_CHOICE_ANY = 0x80000;
constexpr uint32_t SDK_CHOICE_LIST = 0x40000;
constexpr uint32_t SDK_CHOICE_RANGE = 0x20000;

constexpr long SDK_ITEM_FIRST = 0xFFFF;
constexpr long SDK_ITEM_LAST = 0xFFFE;
constexpr long SDK_ITEM_STEP = 0xFFFD;

// A range of more items than this is never narrowed.
constexpr long SDK_MAX_NARROWED_RANGE = 63999;

// ---------------------------------------------------------------------------
// Text items

// An item of a text list: a text (null reads as "") and two numbers that
// the list's users give their own meaning (a model id, a page's width and
// length).
struct SDKAsciiChoiceItemC {
  SDKAsciiC text;
  long first = 0;
  long second = 0;

  SDKAsciiChoiceItemC() = default;
  SDKAsciiChoiceItemC(const char* itemText, long itemFirst, long itemSecond)
      : text(itemText), first(itemFirst), second(itemSecond) {}

  const char* Text() const { return text.Text(); }
  // Items are the same when their texts are; the numbers play no part.
  bool operator==(const SDKAsciiChoiceItemC& other) const;
};

// The host's form of a text item (ZEF_CHOICE_MODIFY_ASCII).
struct SDKAsciiChoiceRecord {
  const char* text;
  int32_t first;
  int32_t second;
};
static_assert(sizeof(SDKAsciiChoiceRecord) == 12, "the record crosses the host boundary");

// ---------------------------------------------------------------------------
// Value lists. Whole numbers are held as the rationals v/1; rationals are
// equal by their cross products, text items by their texts.

// A set of values, newest first; adding a value already present changes
// nothing.
template <class T>
class CNodeList {
 public:
  void Add(const T& value);
  // Removes every value equal to this one.
  void RemoveAll(const T& value);
  void Clear() { values_.clear(); }
  bool Contains(const T& value) const;
  long GetCount() const { return static_cast<long>(values_.size()); }

 private:
  std::vector<T> values_;
};

// The excluded-value list and the allowed-value list of one tag.
template <class T>
class CNodeListManager {
 public:
  void AddExcluded(const T& value) { excluded_.Add(value); }
  void RemoveExcluded(const T& value) { excluded_.RemoveAll(value); }
  void ClearExcluded() { excluded_.Clear(); }
  void AddAllowed(const T& value) { allowed_.Add(value); }
  void RemoveAllowed(const T& value) { allowed_.RemoveAll(value); }
  void ClearAllowed() { allowed_.Clear(); }
  const CNodeList<T>& GetExcludedList() const { return excluded_; }
  const CNodeList<T>& GetAllowedList() const { return allowed_; }

  // Both lists empty: nothing to narrow.
  bool IsEmpty() const { return excluded_.GetCount() == 0 && allowed_.GetCount() == 0; }
  // A choice keeps a value that the allowed-value list names (when it names
  // any) and the excluded-value list does not.
  bool Keeps(const T& value) const;

 private:
  CNodeList<T> excluded_;
  CNodeList<T> allowed_;
};

using SDKNumberListsC = CNodeListManager<SDKRatC>;
using SDKTextListsC = CNodeListManager<SDKAsciiChoiceItemC>;

extern template class CNodeList<SDKRatC>;
extern template class CNodeList<SDKAsciiChoiceItemC>;
extern template class CNodeListManager<SDKRatC>;
extern template class CNodeListManager<SDKAsciiChoiceItemC>;

// ---------------------------------------------------------------------------
// Choices

class SDKChoiceBaseC {
 public:
  SDKChoiceBaseC() = default;
  virtual ~SDKChoiceBaseC() = default;
  SDKChoiceBaseC(const SDKChoiceBaseC&) = delete;
  SDKChoiceBaseC& operator=(const SDKChoiceBaseC&) = delete;

  virtual long GetCount() const = 0;
  virtual uint32_t GetKind() const = 0;
  virtual const char* GetText(long i) const;
  virtual long GetTextLength(long i) const;
  virtual long GetLong(long i) const;
  virtual SDKRatC GetRat(long i) const;
  virtual const char* GetDefaultText() const;
  // The argument of the default operations is accepted and ignored.
  virtual long GetDefaultLong(long k) const;
  virtual SDKRatC GetDefaultRat(long k) const;
  // How many values the default has.
  virtual long GetDefaultCount() const { return 1; }
  // The first number of the text item whose text is `text`, its second
  // number through `second` when given; 0 and 0 when no item has it.
  virtual long FindText(const char* text, long* second) const;
  virtual bool IsRange() const { return false; }

 protected:
  // The position of item i among `count` items: the first and last for
  // their special indices; -4501 for the step and outside the items.
  static long ItemPosition(long i, long count);
  static bool IsStepIndex(long i) { return i == SDK_ITEM_STEP || i == -3; }
};

// Any value: one item, the tag's present value; the default is given.
template <class T>
class SDKChoiceAnyC : public SDKChoiceBaseC {
 public:
  long GetCount() const override { return 1; }
  uint32_t GetKind() const override { return SDK_CHOICE_ANY; }
  const char* GetText(long) const override { return "bad"; }
  long GetTextLength(long) const override { return 0; }
  long GetLong(long) const override { return 0; }
  SDKRatC GetRat(long) const override { return SDKRatC(); }
  const char* GetDefaultText() const override { return "bad"; }
  long GetDefaultLong(long) const override { return 0; }
  SDKRatC GetDefaultRat(long) const override { return SDKRatC(); }
  long GetDefaultCount() const override { return defaultCount_; }

 protected:
  SDKChoiceAnyC(SDKTagBaseC& tag, T defaultValue, long defaultCount)
      : tag_(tag), default_(defaultValue), defaultCount_(defaultCount) {}

  SDKTagBaseC& tag_;
  T default_;
  long defaultCount_;
};

class SDKChoiceAnyLongC : public SDKChoiceAnyC<SDKLongC> {
 public:
  SDKChoiceAnyLongC(SDKTagBaseC& tag, long defaultValue, long defaultCount)
      : SDKChoiceAnyC(tag, defaultValue, defaultCount) {}
  long GetLong(long i) const override;
  long GetDefaultLong(long) const override { return default_; }
};

class SDKChoiceAnyRatC : public SDKChoiceAnyC<SDKRatC> {
 public:
  SDKChoiceAnyRatC(SDKTagBaseC& tag, const SDKRatC& defaultValue, long defaultCount)
      : SDKChoiceAnyC(tag, defaultValue, defaultCount) {}
  SDKRatC GetRat(long i) const override;
  SDKRatC GetDefaultRat(long) const override { return default_; }
};

class SDKChoiceAnyAsciiC : public SDKChoiceAnyC<SDKAsciiC> {
 public:
  SDKChoiceAnyAsciiC(SDKTagBaseC& tag, const char* defaultText, long defaultCount)
      : SDKChoiceAnyC(tag, SDKAsciiC(defaultText), defaultCount) {}
  const char* GetText(long i) const override;
  long GetTextLength(long i) const override;
  const char* GetDefaultText() const override { return default_.Text(); }
};

// A list of items with a default. The items are the caller's (a table that
// outlives the choice) until a narrowing replaces them by the kept ones,
// which the choice owns. A list built with no items is never narrowed.
template <class T>
class SDKChoiceListC : public SDKChoiceBaseC {
 public:
  long GetCount() const override { return static_cast<long>(items_.size()); }
  uint32_t GetKind() const override { return SDK_CHOICE_LIST; }

 protected:
  SDKChoiceListC(std::span<const T> items, const T& defaultValue) : items_(items), default_(defaultValue) {}
  SDKChoiceListC(std::vector<T> owned, const T& defaultValue)
      : owned_(std::move(owned)), items_(owned_), default_(defaultValue) {}

  const T& Item(long i) const { return items_[static_cast<size_t>(ItemPosition(i, GetCount()))]; }
  // Keeps the items that the value lists keep, in order; none kept: the
  // middle item alone. A default that is not kept becomes the first kept
  // item. `AsListValue` gives an item as the value lists hold it.
  template <class Lists, class AsListValue>
  void Restrict(const Lists* lists, AsListValue asListValue);

  std::vector<T> owned_;
  std::span<const T> items_;
  T default_;
};

class SDKChoiceListLongC : public SDKChoiceListC<SDKLongC> {
 public:
  SDKChoiceListLongC(std::span<const SDKLongC> items, long defaultValue, const SDKNumberListsC* lists);
  long GetLong(long i) const override { return Item(i); }
  long GetDefaultLong(long) const override { return default_; }
};

class SDKChoiceListRatC : public SDKChoiceListC<SDKRatC> {
 public:
  // The default is normalised.
  SDKChoiceListRatC(std::span<const SDKRatC> items, long defaultNumerator, long defaultDenominator,
                    const SDKNumberListsC* lists);
  // Owns the items; not narrowed (a narrowed range's list).
  SDKChoiceListRatC(std::vector<SDKRatC> items, const SDKRatC& defaultValue);
  SDKRatC GetRat(long i) const override { return Item(i); }
  SDKRatC GetDefaultRat(long) const override { return default_; }
};

class SDKChoiceListAsciiC : public SDKChoiceListC<SDKAsciiChoiceItemC> {
 public:
  // The default item's text is the default text in use.
  SDKChoiceListAsciiC(std::span<const SDKAsciiChoiceItemC> items, const SDKAsciiChoiceItemC& defaultItem,
                      const SDKTextListsC* lists);
  const char* GetText(long i) const override { return Item(i).Text(); }
  // The text's length without its terminator; plain indices only.
  long GetTextLength(long i) const override;
  const char* GetDefaultText() const override { return default_.Text(); }
  long GetDefaultCount() const override;
  long FindText(const char* text, long* second) const override;
};

// A range from a minimum to a maximum by a step; a step of 0 spreads 1201
// items evenly over the range. Narrowed, a range answers as the list of the
// values it kept (kind list, no step) and stays a range by IsRange. Whole
// numbers of a range are its rationals truncated, narrowed or not.
class SDKChoiceRangeC : public SDKChoiceBaseC {
 public:
  SDKChoiceRangeC(const SDKRatC& minimum, const SDKRatC& maximum, const SDKRatC& step, const SDKRatC& defaultValue,
                  long defaultCount, const SDKNumberListsC* lists);
  long GetCount() const override;
  uint32_t GetKind() const override { return narrowed_ ? narrowed_->GetKind() : SDK_CHOICE_RANGE; }
  long GetLong(long i) const override { return GetRat(i).ToLong(); }
  SDKRatC GetRat(long i) const override;
  long GetDefaultLong(long k) const override { return GetDefaultRat(k).ToLong(); }
  SDKRatC GetDefaultRat(long k) const override { return narrowed_ ? narrowed_->GetDefaultRat(k) : default_; }
  long GetDefaultCount() const override { return narrowed_ ? narrowed_->GetDefaultCount() : defaultCount_; }
  bool IsRange() const override { return true; }

 private:
  // The k-th value of the range, 0 <= k.
  SDKRatC ValueAt(long k) const;
  void Restrict(const SDKNumberListsC* lists);

  SDKRatC minimum_;
  SDKRatC maximum_;
  SDKRatC step_;
  SDKRatC default_;
  long defaultCount_;
  std::unique_ptr<SDKChoiceListRatC> narrowed_;
};

// A single value: what a tag offers while it is disabled.
template <class T>
class SDKChoiceOneBaseC : public SDKChoiceBaseC {
 public:
  long GetCount() const override { return 1; }
  uint32_t GetKind() const override { return SDK_CHOICE_LIST; }

 protected:
  explicit SDKChoiceOneBaseC(T value) : value_(value) {}
  T value_;
};

class SDKChoiceOneLongC : public SDKChoiceOneBaseC<SDKLongC> {
 public:
  explicit SDKChoiceOneLongC(long value) : SDKChoiceOneBaseC(value) {}
  long GetLong(long) const override { return value_; }
  long GetDefaultLong(long) const override { return value_; }
};

class SDKChoiceOneRatC : public SDKChoiceOneBaseC<SDKRatC> {
 public:
  explicit SDKChoiceOneRatC(const SDKRatC& value) : SDKChoiceOneBaseC(value) {}
  SDKRatC GetRat(long) const override { return value_; }
  SDKRatC GetDefaultRat(long) const override { return value_; }
};

// The text is not copied: it must outlive the choice.
class SDKChoiceOneAsciiC : public SDKChoiceOneBaseC<const char*> {
 public:
  explicit SDKChoiceOneAsciiC(const char* text) : SDKChoiceOneBaseC(text ? text : "") {}
  const char* GetText(long) const override { return value_; }
  const char* GetDefaultText() const override { return value_; }
  long GetDefaultCount() const override;
};
