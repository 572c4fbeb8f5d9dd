// Settings of the driver whose whole behaviour is data: a host number, a
// name, whether they are saved, and a list, range or any-text choice with
// its default. Each reads and writes through the kit's validated access.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

#include "include/sdkchoic.h"
#include "include/sdktags.h"

struct KRV400TagDeclC {
  uint16_t number;
  const char* name;
  bool persistent;
};

template <class Checked>
class KRV400DeclaredTagC : public Checked {
 public:
  KRV400DeclaredTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl) : Checked(driver), decl_(decl) {}
  uint16_t GetNumber() override { return decl_.number; }
  const char* GetName() override { return decl_.name; }
  bool IsPersistent() override { return decl_.persistent; }

 private:
  KRV400TagDeclC decl_;
};

// A whole number from a fixed list; the items outlive the tag.
class KRV400LongListTagC : public KRV400DeclaredTagC<SDKCheckedTagLongC> {
 public:
  KRV400LongListTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, std::span<const SDKLongC> items,
                     long defaultValue)
      : KRV400DeclaredTagC(driver, decl), items_(items), default_(defaultValue) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  std::span<const SDKLongC> items_;
  long default_;
};

// A whole number from a minimum to a maximum by a step.
class KRV400LongRangeTagC : public KRV400DeclaredTagC<SDKCheckedTagLongC> {
 public:
  KRV400LongRangeTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, long minimum, long maximum, long step,
                      long defaultValue)
      : KRV400DeclaredTagC(driver, decl), minimum_(minimum), maximum_(maximum), step_(step), default_(defaultValue) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  long minimum_;
  long maximum_;
  long step_;
  long default_;
};

// Any text, with a default text that outlives the tag.
class KRV400TextTagC : public KRV400DeclaredTagC<SDKCheckedTagAsciiC> {
 public:
  KRV400TextTagC(SDKDriverBaseC& driver, const KRV400TagDeclC& decl, const char* defaultText)
      : KRV400DeclaredTagC(driver, decl), default_(defaultText) {}

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  const char* default_;
};
