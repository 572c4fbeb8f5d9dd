// How every setting of the driver is built: one class template over the
// kit's setting class of its value type, or over the kit's standard setting
// that it takes, whose number, name, persistence, index tags, fixed
// behaviour and (unless a rule builds it) choice come from the setting's
// row of the catalogue. Settings with rules derive from it again, in one
// file per family.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <utility>

#include "device/krv400catalogue.h"
#include "framework/sdkdevlist.h"
#include "include/sdkchoic.h"
#include "include/sdktags.h"

class KRV400DriverC;

// The driver a setting of this driver belongs to.
KRV400DriverC& KRV400Device(SDKTagBaseC& tag);

// The choice a catalogue row declares, for a setting of the row's type;
// null for a row whose choice a rule builds. `translated` keeps a
// translated one-text item for as long as the setting lives.
std::unique_ptr<SDKChoiceBaseC> KRV400RowChoice(SDKTagBaseC& tag, const KRV400TagRowC& row, std::string& translated);
// The names of the index tags of a row.
std::span<const char* const> KRV400RowIndexTags(const KRV400TagRowC& row);

template <class Base>
class KRV400TagC : public Base {
 public:
  template <class... Args>
  KRV400TagC(SDKDriverBaseC& driver, const KRV400TagRowC& row, Args&&... args)
      : Base(driver, std::forward<Args>(args)...), row_(row) {}

  uint16_t GetNumber() override { return Has(KRV400FlagC::NumberByKit) ? Base::GetNumber() : row_.number; }
  uint32_t GetInternalNumber() override {
    return row_.internalNumber ? row_.internalNumber : Base::GetInternalNumber();
  }
  bool IsPersistent() override { return row_.persistent; }
  bool AcceptsTagMessage() override { return !Has(KRV400FlagC::NoPipelineValues); }
  bool IsReadOnly() override { return !Has(KRV400FlagC::NeverReadOnly) && Base::IsReadOnly(); }
  bool IsAvailable() override { return !Has(KRV400FlagC::NeverAvailable) && Base::IsAvailable(); }
  std::span<const char* const> GetIndexTags() override { return KRV400RowIndexTags(row_); }
  long GetLinkedItem(long i) override { return i == 0 ? row_.linkedItem : 0; }
  const char* GetName() override { return row_.name; }
  const KRV400TagRowC& GetRow() const { return row_; }

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override {
    if (row_.choice.kind == KRV400ChoiceKindC::Rule ||
        (row_.choice.kind == KRV400ChoiceKindC::Any && row_.choice.text == nullptr))
      return Base::CreateOwnChoice();
    return KRV400RowChoice(*this, row_, translated_);
  }

 private:
  bool Has(uint8_t flag) const { return (row_.flags & flag) != 0; }

  const KRV400TagRowC& row_;
  std::string translated_;
};

// Settings whose whole behaviour is their row.
using KRV400LongTagC = KRV400TagC<SDKCheckedTagLongC>;
using KRV400RatTagC = KRV400TagC<SDKCheckedTagRatC>;

// A text setting reads its row's default text while it is disabled.
class KRV400TextTagC : public KRV400TagC<SDKCheckedTagAsciiC> {
 public:
  using KRV400TagC::KRV400TagC;
  const char* GetDisabledValue() override;
};

// A field of the network scanner entry being added: the computer name is
// used while the server is named by name (server type 0), the address, the
// port and their labels while it is named by address.
template <class Base>
class KRV400ServerFieldTagC : public Base {
 public:
  template <class... Args>
  KRV400ServerFieldTagC(SDKTagBaseC& serverType, bool byName, Args&&... args)
      : Base(std::forward<Args>(args)...), serverType_(serverType), byName_(byName) {}
  bool IsEnabled() override { return (serverType_.GetLong(0) == 0) == byName_; }

 private:
  SDKTagBaseC& serverType_;
  bool byName_;
};

// The device list: the scanner's own network link lists its addresses
// under every model, as the network devices are.
class KRV400Config1TagC : public KRV400TagC<ConfigListTagBaseC> {
 public:
  using KRV400TagC::KRV400TagC;

 protected:
  bool IsListedWithoutInquiry(const std::string& device) override;
};
