// Choices: the values a tag accepts. Every question about a tag's accepted
// values builds a fresh choice that the asker owns and destroys.
//
// A choice is of kind any value, list (also every single-value choice) or
// range. Item indices besides 0 to count-1: SDK_ITEM_FIRST asks for the
// first item (the minimum of a range), SDK_ITEM_LAST for the last (the
// maximum), SDK_ITEM_STEP for the step of a range; each in its 32-bit
// (-1, -2, -3) or 16-bit (0xFFFF, 0xFFFE, 0xFFFD) form. An operation that a
// form does not support fails with -4501.
#pragma once

#include <cstdint>

#include "include/sdktype.h"

class SDKTagBaseC;

constexpr uint32_t SDK_CHOICE_ANY = 0x80000;
constexpr uint32_t SDK_CHOICE_LIST = 0x40000;
constexpr uint32_t SDK_CHOICE_RANGE = 0x20000;

constexpr long SDK_ITEM_FIRST = 0xFFFF;
constexpr long SDK_ITEM_LAST = 0xFFFE;
constexpr long SDK_ITEM_STEP = 0xFFFD;

class SDKChoiceBaseC {
 public:
  virtual ~SDKChoiceBaseC() = default;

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
  virtual bool IsRange() const { return false; }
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
