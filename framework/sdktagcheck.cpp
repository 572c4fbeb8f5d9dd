// Validated reads and writes: the disabled value of a disabled tag, both
// sides of a tag indexed by "Window" while "Window" is 0, the scan side's
// cache, and every read forced into the tag's choice. Writes are not
// forced: they store what they are given, and the next read answers the
// nearest value the choice accepts.
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/sdkdrvr.h"
#include "include/sdktags.h"

namespace {

constexpr long kFrontWindow = 1;
constexpr long kBackWindow = -1;
constexpr long kBothSides = 0;

// A read of a tag edited for both sides answers the front window's value;
// "Window" is back at 0 afterwards, also when the read fails.
template <class Read>
auto ReadFrontWindow(SDKTagBaseC& window, Read read) {
  window.SetLong(0, kFrontWindow);
  try {
    auto value = read();
    window.SetLong(0, kBothSides);
    return value;
  } catch (...) {
    window.SetLong(0, kBothSides);
    throw;
  }
}

// A write of a tag edited for both sides goes to the front window, then to
// the back window; when the first fails the second is not made. "Window" is
// back at 0 afterwards in every case.
template <class Write>
void WriteBothSides(SDKTagBaseC& window, Write write) {
  try {
    window.SetLong(0, kFrontWindow);
    write();
    window.SetLong(0, kBackWindow);
    write();
  } catch (...) {
    window.SetLong(0, kBothSides);
    throw;
  }
  window.SetLong(0, kBothSides);
}

template <class Access>
auto ReadShared(SDKTagBaseC& tag, Access access) {
  return tag.IsWindowShared() ? ReadFrontWindow(*tag.GetDriver().GetWindowTag(), access) : access();
}

template <class Access>
void WriteShared(SDKTagBaseC& tag, Access access) {
  if (tag.IsWindowShared())
    WriteBothSides(*tag.GetDriver().GetWindowTag(), access);
  else
    access();
}

// Moves v into a range to the nearest step (halfway moves up), keeps a
// listed value and replaces an unlisted one by the list's default.
long ForceLong(const SDKChoiceBaseC& choice, long v, long i) {
  switch (choice.GetKind()) {
    case SDK_CHOICE_RANGE: {
      const long minimum = choice.GetLong(SDK_ITEM_FIRST);
      if (v <= minimum) return minimum;
      const long maximum = choice.GetLong(SDK_ITEM_LAST);
      if (v >= maximum) return maximum;
      const long step = choice.GetLong(SDK_ITEM_STEP);
      if (step < 2) return v;
      const int64_t steps = (int64_t{v} - minimum + step / 2) / step;
      return static_cast<long>(minimum + steps * step);
    }
    case SDK_CHOICE_LIST:
      for (long k = 0; k < choice.GetCount(); ++k)
        if (choice.GetLong(k) == v) return v;
      return choice.GetDefaultLong(i);
    default:
      return v;
  }
}

SDKRatC ForceRat(const SDKChoiceBaseC& choice, SDKRatC v, long i) {
  // A stored zero denominator reads as 1.
  if (v.denominator == 0) v.denominator = 1;
  switch (choice.GetKind()) {
    case SDK_CHOICE_RANGE: {
      const SDKRatC minimum = choice.GetRat(SDK_ITEM_FIRST);
      if (SDKCompareRat(v, minimum) <= 0) return minimum;
      const SDKRatC maximum = choice.GetRat(SDK_ITEM_LAST);
      if (SDKCompareRat(v, maximum) >= 0) return maximum;
      const SDKRatC step = choice.GetRat(SDK_ITEM_STEP);
      if (step.numerator == 0) return v;
      const SDKRatC q = v.Subtract(minimum).Add(step.Multiply(SDKRatC(1, 2))).Divide(step);
      return SDKRatC(q.ToLong()).Multiply(step).Add(minimum);
    }
    case SDK_CHOICE_LIST:
      for (long k = choice.GetCount(); k-- > 0;)
        if (choice.GetRat(k) == v) return v;
      return choice.GetDefaultRat(i);
    default:
      return v;
  }
}

}  // namespace

long SDKTagLongC::GetLongChecked(long i, bool noCache) {
  if (!noCache && GetDriver().IsScanThreadCurrent()) {
    if (!IsCacheable() || !IsCacheEnabled()) return GetLongNoCache(i);
    // The cache holds the first value read after it was enabled, whatever
    // its index.
    if (!IsCacheValid()) StoreCachedValue(GetLongNoCache(i));
    return GetCachedValue();
  }
  if (IsDisabledNow()) return GetDisabledLong();
  const long v = ReadShared(*this, [&] { return GetValue(i); });
  return ForceLong(*FreshChoice(), v, i);
}

void SDKTagLongC::SetLongChecked(long i, long v) {
  if (IsDisabledNow()) return;
  WriteShared(*this, [&] { SetValue(i, v); });
}

void SDKTagRatC::GetRatChecked(SDKRatC& out, long i, bool noCache) {
  if (!noCache && GetDriver().IsScanThreadCurrent()) {
    GetRatNoCache(out, i);
    return;
  }
  if (IsDisabledNow()) {
    GetDisabledRat(out);
    return;
  }
  const SDKRatC v = ReadShared(*this, [&] {
    SDKRatC stored;
    GetRatValue(stored, i);
    return stored;
  });
  out = ForceRat(*FreshChoice(), v, i);
}

void SDKTagRatC::SetRatChecked(long i, long numerator, long denominator) {
  if (IsDisabledNow()) return;
  // While all values are set, an entry of both sides is written as itself.
  if (GetDriver().IsAllValuesMode())
    SetRatValue(i, numerator, denominator);
  else
    WriteShared(*this, [&] { SetRatValue(i, numerator, denominator); });
}

const char* SDKTagAsciiC::GetAsciiChecked(bool noCache) {
  if (!noCache && GetDriver().IsScanThreadCurrent()) return GetAsciiNoCache();
  if (IsDisabledNow()) return GetDisabledAscii();
  const char* text = IsWindowShared() ? ReadFrontWindow(*GetDriver().GetWindowTag(), [&] { return GetAsciiRaw(); })
                                      : GetAsciiValue();
  if (!text) text = "";
  const std::unique_ptr<SDKChoiceBaseC> choice = FreshChoice();
  if (choice->GetKind() != SDK_CHOICE_LIST) return text;
  for (long k = choice->GetCount(); k-- > 0;)
    if (std::string_view(choice->GetText(k)) == text) return text;
  // The default is copied: the choice goes now. One buffer per thread, as
  // the host thread and the stage threads both read texts.
  thread_local std::string defaultText;
  defaultText = choice->GetDefaultText();
  return defaultText.c_str();
}

void SDKTagAsciiC::SetAsciiChecked(const char* text) {
  if (IsDisabledNow()) return;
  WriteShared(*this, [&] { SetAsciiValue(text); });
}
