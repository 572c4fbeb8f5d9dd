// The settings that say which scanner the driver talks to: its maker and
// its model.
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
