// The settings that say which scanner the driver talks to: its maker, its
// model, whether it answers, and the scanner's own network addresses.
#pragma once

#include <array>
#include <memory>

#include "device/krv400tags.h"
#include "include/sdkchoic.h"

// Always the scanner's maker; what is written to it is never read.
class KRV400ManufacturerTagC : public KRV400TextTagC {
 public:
  using KRV400TextTagC::KRV400TextTagC;
  const char* GetAsciiValue() override { return "Tovak"; }
};

// The model of the selected scanner, as ScannerID names it.
class KRV400ScannerModelTagC : public KRV400TextTagC {
 public:
  using KRV400TextTagC::KRV400TextTagC;
  const char* GetAsciiValue() override;
};

// 1 while the scanner answers its status check, 0 when the check fails;
// asked on every read. A running scan holds the device: its state answers
// without a command. The check's session is ended with "FIN ". Host thread.
class KRV400ScannerConnectedTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  long GetValue(long i) override;
};

// The scanner's own network addresses: the stored address list, at most 32
// of them (one empty item when there is none), read again on every choice
// build; the first is the default.
class KRV400NetworkAddressesTagC : public KRV400TextTagC {
 public:
  using KRV400TextTagC::KRV400TextTagC;

 protected:
  std::unique_ptr<SDKChoiceBaseC> CreateOwnChoice() override;

 private:
  std::array<SDKAsciiChoiceItemC, 32> items_;
};

// Enabled while an address is chosen.
class KRV400NetworkAddressChosenTagC : public KRV400LongTagC {
 public:
  using KRV400LongTagC::KRV400LongTagC;
  bool IsEnabled() override;
};
