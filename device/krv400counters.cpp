// The consumable counters, the About page's rows and the roller warning's
// arithmetic.
#include "device/krv400counters.h"

#include <algorithm>
#include <limits>

#include "device/krv400.h"
#include "device/krv400tokens.h"
#include "framework/sdkdevlist.h"

namespace {

// The typed value behind the first `token` of the reply; 0 when missing.
long CounterAfter(std::string_view reply, std::string_view token) {
  const size_t at = reply.find(token);
  if (at == std::string_view::npos) return 0;
  return DeviceTypedValue(reply, at + token.size(), KRV_WIDE_VALUE_DIGITS);
}

// Every decimal digit of the text in order, up to what 64 bits hold.
int64_t DigitsOf(const std::string& text) {
  int64_t value = 0;
  for (char c : text) {
    // Signs, blanks and separators are skipped rather than ending the number, so "12/3" gives 123
    // and an empty text gives 0.
    if (c < '0' || c > '9') continue;
    // Stopping here leaves room for one more digit: a value that passes can be multiplied by 10
    // and take a 9 without overflowing. Digits after the stop are dropped.
    if (value > (std::numeric_limits<int64_t>::max() - 9) / 10) break;
    value = value * 10 + (c - '0');
  }
  return value;
}

}  // namespace

KRV400CounterTextsC KRV400ParseCounters(std::string_view reply) {
  KRV400CounterTextsC counters;
  counters.glass = std::to_string(CounterAfter(reply, KRV_TOKEN_GLASS_COUNT));
  int64_t feeder = 0;
  // The token is looked for separately because CounterAfter returns 0 both for a missing token and
  // for a count of 0. Widening the first count makes the sum 64-bit, as long has only 32 bits on
  // Windows.
  if (reply.find(KRV_TOKEN_SIMPLEX_COUNT) != std::string_view::npos)
    feeder = int64_t{CounterAfter(reply, KRV_TOKEN_SIMPLEX_COUNT)} + CounterAfter(reply, KRV_TOKEN_DUPLEX_COUNT);
  counters.feeder = std::to_string(feeder);
  counters.roller = std::to_string(CounterAfter(reply, KRV_TOKEN_ROLLER_COUNT));
  counters.lifecycle = std::to_string(KRV_ROLLER_LIFECYCLE);
  return counters;
}

KRV400CounterTextsC KRV400ReadCounters(KRV400DriverC& driver) {
  std::string reply;
  // On success Exchange leaves the session open and the scanner held, since only KRV_CMD_FIN ends
  // them; the caller has to send it afterwards. On failure Exchange drops the hold itself.
  driver.Exchange(KRV_SESSION_MAINTENANCE, KRV_CMD_RESA, reply,
                  std::vector<uint8_t>(KRV_COUNTER_REQUEST.begin(), KRV_COUNTER_REQUEST.end()));
  return KRV400ParseCounters(reply);
}

void KRV400ClearRollerCounter(KRV400DriverC& driver) {
  std::string reply;
  // The reply's content is not used: a refusal arrives as an exception from Exchange. As with
  // reading the counters, the session stays open until KRV_CMD_FIN.
  driver.Exchange(KRV_SESSION_MAINTENANCE, KRV_CMD_PARA, reply,
                  std::vector<uint8_t>(KRV_ROLLER_RESET.begin(), KRV_ROLLER_RESET.end()));
}

std::vector<KRV400AboutRowC> KRV400AboutRows(const std::string& model, const std::string& firmware,
                                             const KRV400CounterTextsC& counters) {
  return {
      {"Scanner", std::nullopt},
      {" + Model:", model},
      {" + FW:", firmware},
      {"Consumable", std::nullopt},
      {" + Total Number of Scans (glass):", counters.glass},
      {" + Total Number of Scans (ADF):", counters.feeder},
      {KRV_ROLLER_ROW, counters.roller + "/" + counters.lifecycle},
  };
}

std::vector<KRV400AboutRowC> KRV400AboutRowsNotStarted() { return {{KRV_NOT_AVAILABLE, std::nullopt}}; }

std::string KRV400ScannerSection() {
  const std::string module = GetModuleBaseName();
  SDKDeviceTextC configured = SDKReadConfiguredDevice(module);
  // The cut comes before the name is joined, so the connection is kept whole however long the
  // model is.
  if (configured.model.size() > KRV_SNOOZE_MODEL_LENGTH) configured.model.resize(KRV_SNOOZE_MODEL_LENGTH);
  if (configured.model.empty() && configured.connection.empty()) return module;
  return configured.model.empty() ? configured.connection : configured.model + " " + configured.connection;
}

bool KRV400IsRollerWarningDue(const KRV400CounterTextsC& counters, long snoozes) {
  int64_t roller = DigitsOf(counters.roller);
  const int64_t step = KRV_ROLLER_SNOOZE_PAGES * std::max(snoozes, 0L);
  // With one snooze, 100500 pages count as 100000, which is not over the lifecycle of 100000;
  // 100501 count as 100001 and the warning is due.
  if (step != 0 && roller > step) roller -= step;
  // Counters that were never read are empty texts, so this compares 0 with 0 and no warning is
  // due.
  return roller > DigitsOf(counters.lifecycle);
}
