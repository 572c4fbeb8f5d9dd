// The scanner's consumable counters: pages scanned on the glass and through
// the feeder, and pages through the paper feed roller and separation pad
// since they were last replaced, read with the maintenance command RESA;
// the About page's rows built from them; the roller check that decides
// whether the roller warning is due, and where the settings file keeps the
// user's snoozes of that warning.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class KRV400DriverC;

// The RESA request: the feeder's and the flatbed's counters.
constexpr std::string_view KRV_COUNTER_REQUEST = "#ADF#FB ";
// The PARA block that sets the roller counter to 0.
constexpr std::string_view KRV_ROLLER_RESET = "#ADFRKITx0000000";
constexpr std::string_view KRV_TOKEN_GLASS_COUNT = "#FB CNT ";
constexpr std::string_view KRV_TOKEN_SIMPLEX_COUNT = "#ADFSCNT";
constexpr std::string_view KRV_TOKEN_DUPLEX_COUNT = "#ADFDCNT";
constexpr std::string_view KRV_TOKEN_ROLLER_COUNT = "#ADFRKIT";
// The roller and pad last this many pages.
constexpr int64_t KRV_ROLLER_LIFECYCLE = 100000;
// Each snooze keeps the warning away for this many more pages.
constexpr int64_t KRV_ROLLER_SNOOZE_PAGES = 500;

// The counters as the About page shows them: decimal texts, empty until
// read.
struct KRV400CounterTextsC {
  std::string glass;
  std::string feeder;
  std::string roller;
  std::string lifecycle;
};

// The counters of a RESA reply's data block; a token that is missing
// counts 0, and the duplex count is added only when the simplex count is
// there.
KRV400CounterTextsC KRV400ParseCounters(std::string_view reply);
// One RESA exchange in the maintenance session. Raises what it raises.
KRV400CounterTextsC KRV400ReadCounters(KRV400DriverC& driver);
// One PARA exchange that sets the roller counter to 0.
void KRV400ClearRollerCounter(KRV400DriverC& driver);

// One row of the About page's list: an item text (translated when shown)
// and its description, none for a heading; an empty description is shown
// as KRV_NOT_AVAILABLE.
struct KRV400AboutRowC {
  std::string item;
  std::optional<std::string> description;
  bool operator==(const KRV400AboutRowC&) const = default;
};
constexpr const char* KRV_NOT_AVAILABLE = "<<Not available>>";
constexpr const char* KRV_ROLLER_ROW = " + Paper Feed Roller, Separation Pad Count / Lifecycle:";

// The rows of a started driver, from its model name, firmware and counters.
std::vector<KRV400AboutRowC> KRV400AboutRows(const std::string& model, const std::string& firmware,
                                             const KRV400CounterTextsC& counters);
// The one row of a driver that has not started.
std::vector<KRV400AboutRowC> KRV400AboutRowsNotStarted();

// The settings file key of the number of times the user asked to be warned
// again only after another KRV_ROLLER_SNOOZE_PAGES pages.
constexpr const char* KRV_KEY_SHOW_AGAIN_LATER = "ShowAgainLater";
// The settings file section of the configured scanner, which keeps the
// snoozes: the configured model (at most KRV_SNOOZE_MODEL_LENGTH
// characters), a blank when there is a model, and the configured
// connection; the module's own section when both are empty.
constexpr size_t KRV_SNOOZE_MODEL_LENGTH = 63;
std::string KRV400ScannerSection();

// Whether the roller warning is due: the roller count, less 500 pages for
// each snooze the user asked for, is over the lifecycle. Both counts are the
// decimal digits of their texts; a snooze count below 0 counts 0.
bool KRV400IsRollerWarningDue(const KRV400CounterTextsC& counters, long snoozes);
