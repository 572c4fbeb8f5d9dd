// The settings that say which scanner the driver talks to: its maker, its
// model and whether it answers.
#pragma once

#include "device/krv400tags.h"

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
