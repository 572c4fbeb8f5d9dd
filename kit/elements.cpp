/*
 * Turns the name given at a module opening into a new element. The name is split at its first
 * comma, matched against the table and checked for an argument before anything is built, so a
 * refused opening creates no element.
 */
#include "elements.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <cstring>
#include <optional>
#include <string>
#include <strings.h>

#include "failure.h"
#include "sink_element.h"
#include "source_element.h"
#include "turn_element.h"

namespace lk {

namespace {

constexpr ElementName kElementNames[] = {
    {kSourceElementId, "FROMZEFM"},
    {kPackElementId, "ZEFFPACK"},
    {kImageSinkElementId, "ZEFMOVRA"},
    {kTurnElementId, "ZEFROT"},
};

// The longest name an opening reads; a longer one names no element.
constexpr size_t kMaxName = 64;

// A decimal argument from 1 to 65535; none for anything else.
std::optional<long> Argument(const std::string& text) {
  // Five digits at most keep strtol within range; "70000" passes here and fails the limit below.
  if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos) {
    return std::nullopt;
  }
  const long value = std::strtol(text.c_str(), nullptr, 10);
  if (value < 1 || value > 0xFFFF) return std::nullopt;
  return value;
}

}  // namespace

std::span<const ElementName> ElementNames() { return kElementNames; }

std::shared_ptr<Module> MakeElement(const char* name) {
  // The bounded length check reads at most 65 characters, before the name is copied.
  if (!name || strnlen(name, kMaxName + 1) > kMaxName) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const std::string text(name);
  const size_t comma = text.find(',');
  const std::string element = text.substr(0, comma);
  const auto known = std::find_if(std::begin(kElementNames), std::end(kElementNames), [&](const ElementName& entry) {
    return strcasecmp(element.c_str(), entry.name) == 0;
  });
  if (known == std::end(kElementNames)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  std::optional<long> argument;
  if (comma != std::string::npos) {
    argument = Argument(text.substr(comma + 1));
    // A comma demands a valid argument, so "ZEFROT," fails just as "ZEFMOVRA,4" does, while
    // "zefrot,4" passes 4 on.
    if (!argument || known->id != kTurnElementId) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  }
  switch (known->id) {
    case kSourceElementId:
      return std::make_shared<SourceElement>();
    case kTurnElementId:
      return std::make_shared<TurnElement>(argument);
    // Both sink names arrive here; the id tells them apart.
    default:
      return std::make_shared<SinkElement>(known->id);
  }
}

}  // namespace lk
