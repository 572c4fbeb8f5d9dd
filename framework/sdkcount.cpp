// Counters: the host reads and sets up to four device counters as one text
// of comma-separated numbers. The counters are settings of the device; a
// mode setting says whether a read answers the values the last scan
// reported or the settings themselves. Host thread only.
#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdio>
#include <cstring>
#include <string>

#include "framework/sdkcount.h"
#include "framework/sdkdrvr.h"
#include "win32/clock.h"

namespace {

constexpr long kModeKeptValues = 1;
// How long the counters wait for a running scan: this many checks, this
// far apart.
constexpr int kScanChecks = 10;
constexpr DWORD kScanCheckMs = 500;

// What a host text holds at `place`: a whole number after blanks, with an
// optional sign, read up to the first other character; 0 when there is
// none. Values past the 32-bit range stop at its ends.
long NumberAt(const char* place) {
  while (isspace(static_cast<unsigned char>(*place))) ++place;
  const bool negative = *place == '-';
  if (*place == '-' || *place == '+') ++place;
  long long value = 0;
  for (; *place >= '0' && *place <= '9'; ++place) {
    value = value * 10 + (*place - '0');
    if (value > static_cast<long long>(LONG_MAX) + 1) value = static_cast<long long>(LONG_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > LONG_MAX) value = LONG_MAX;
  return static_cast<long>(value);
}

// Kept values are reported by the scanner as they stand; some are shown
// one higher. Wraps rather than overflows.
long PlusOne(long value) { return static_cast<long>(static_cast<uint32_t>(value) + 1u); }

// The counters are the scanner's: a running scan is given five seconds to
// end first. Whether it still runs is the answer.
bool WaitWhileScanning(SDKDriverBaseC& driver) {
  for (int check = 0; check < kScanChecks && driver.IsScanning(); ++check) Sleep(kScanCheckMs);
  return driver.IsScanning();
}

}  // namespace

bool SDKDriverBaseC::IsCounterModeOff() {
  SDKTagBaseC* mode = FindTag(SDK_TAG_COUNTER_MODE);
  return mode && mode->GetLong(0) == 0;
}

void SDKDriverBaseC::KeepCounterValue(uint16_t tag, long value) {
  for (size_t i = 0; i < keptCounters_.size(); ++i)
    if (SDK_TAG_REPORTED_COUNTERS[i] == tag) keptCounters_[i] = value;
}

void SDKDriverBaseC::GetCounterText(int16_t size, char* buffer) {
  SDKTagBaseC* mode = FindTag(SDK_TAG_COUNTER_MODE);
  if (!mode) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  SDKTagBaseC* counters[4];
  for (size_t i = 0; i < 4; ++i) counters[i] = FindTag(SDK_TAG_COUNTERS[i]);
  std::string text;
  const auto append = [&text](long value) { text += std::to_string(value) + ","; };
  if (mode->GetLong(0) == kModeKeptValues) {
    if (counters[0]) append(PlusOne(keptCounters_[0]));
    if (counters[1]) {
      append(PlusOne(keptCounters_[1]));
      append(keptCounters_[2]);
      append(keptCounters_[3]);
    }
  } else {
    WaitWhileScanning(*this);
    if (counters[0]) append(counters[0]->GetLong(0));
    // Counters 3 and 4 come with counter 2; one the device lacks is left out.
    if (counters[1])
      for (size_t i = 1; i < 4; ++i)
        if (counters[i]) append(counters[i]->GetLong(0));
  }
  if (!text.empty()) text.pop_back();
  if (size <= 0) return;
  if (!buffer) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const size_t room = static_cast<size_t>(size);
  memcpy(buffer, text.data(), std::min(text.size(), room));
  if (text.size() < room) buffer[text.size()] = '\0';
}

void SDKDriverBaseC::SetCounterText(const char* text) {
  SDKTagBaseC* mode = FindTag(SDK_TAG_COUNTER_MODE);
  if (!mode) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  if (WaitWhileScanning(*this)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  if (mode->GetLong(0) == 0 || !text) return;
  const char* place = text;
  // Sets the counter from the number at the place and moves past the next
  // ","; false once no text remains.
  const auto take = [&place](SDKTagBaseC& counter) {
    if (!*place) return false;
    counter.SetLong(0, NumberAt(place));
    const char* comma = strchr(place, ',');
    place = comma ? comma + 1 : place + strlen(place);
    return true;
  };
  if (SDKTagBaseC* first = FindTag(SDK_TAG_COUNTERS[0])) take(*first);
  if (!FindTag(SDK_TAG_COUNTERS[1])) return;
  // A counter the device lacks takes no number.
  for (size_t i = 1; i < 4; ++i)
    if (SDKTagBaseC* counter = FindTag(SDK_TAG_COUNTERS[i]); counter && !take(*counter)) return;
}

long SDKDriverBaseC::OnGetCounterText(const SDKHostMessage& m) {
  if (IsCounterModeOff()) return 0;
  GetCounterText(static_cast<int16_t>(m.p1 & 0xFFFF), static_cast<char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnSetCounterText(const SDKHostMessage& m) {
  if (IsCounterModeOff()) return 0;
  SetCounterText(static_cast<const char*>(m.p2));
  return 0;
}
