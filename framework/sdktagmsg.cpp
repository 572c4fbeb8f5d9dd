// The handlers of the host's tag and choice messages: reads, writes,
// defaults, the save stacks, the choices and their narrowing, by tag number.
#include <strings.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "framework/sdkdrvr.h"
#include "include/sdktiff.h"

namespace {

// Carries out host requests by finding the tag with the given number and passing the work to it.
// Value writes look the tag up with FindTag and ignore an unknown number, while reads go through
// GetTag and use its answer directly. Number 0 stands for every tag in the default and save stack
// handlers, and for the list of numbered tags in GetLong and GetLength. Host writes of values pass
// through WriteForHost, which may repeat them for the back window. Choice reads ask for a fresh
// choice on each call, and the Modify handlers edit the tag's value lists instead.
constexpr long kFirstFrontWindow = 1;
constexpr long kFirstBackWindow = -1;

// The image tags whose choices follow other image tags.
struct DependentTags {
  uint16_t tag;
  // How many slots of `dependents` are in use; it must match the list written in the table.
  uint16_t count;
  std::array<uint16_t, 3> dependents;
};

// Slots not named in a row are 0. A row can hold three dependents at most, the size of the array.
constexpr DependentTags kDependentTags[] = {
    {SDK_TAG_BITS_PER_SAMPLE, 2, {SDK_TAG_PHOTOMETRIC, SDK_TAG_COMPRESSION}},
    {SDK_TAG_COMPRESSION, 1, {SDK_TAG_PHOTOMETRIC}},
    {SDK_TAG_SAMPLES_PER_PIXEL, 3, {SDK_TAG_COMPRESSION, SDK_TAG_PHOTOMETRIC, SDK_TAG_BITS_PER_SAMPLE}},
};

const DependentTags* FindDependents(uint16_t tag) {
  const auto found = std::find_if(std::begin(kDependentTags), std::end(kDependentTags),
                                  [tag](const DependentTags& d) { return d.tag == tag; });
  // A null answer means that no other tag depends on this one.
  return found == std::end(kDependentTags) ? nullptr : found;
}

// A host's text copy of a tag's value: at most size - 1 characters.
void CopyForHost(const char* text, uint16_t size, char* buffer) {
  // With no room asked for, a null buffer is accepted too, so this test comes before the buffer's.
  if (size == 0) return;
  if (!buffer) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  CopyStringBounded(buffer, text, size);
}

// The list item of a text tag whose text is the default's, by `same`; the
// default text itself when no item is.
template <class Same>
const char* DefaultText(SDKTagBaseC& tag, std::string& defaultText, Same same) {
  const std::unique_ptr<SDKChoiceBaseC> choice = tag.FreshChoice();
  // The local choice is gone on return, so the default is copied into the caller's string, which
  // must outlive the returned pointer. For the same reason a matching item is fetched through the
  // tag rather than returned from the choice.
  defaultText = choice->GetDefaultText();
  if (choice->GetKind() & SDK_CHOICE_LIST) {
    for (long k = 0; k < choice->GetCount(); ++k)
      if (same(choice->GetText(k), defaultText.c_str())) return tag.GetChoiceText(k, 0);
  }
  return defaultText.c_str();
}

// One value-list operation; `value` gives the operation's value and is
// asked only by the operations that take one.
template <class T, class Value>
void ApplyListOperation(SDKValueListsC<T>& lists, uint16_t operation, Value value) {
  // As `value` is called only in the add and remove cases, a clear works even when the host passes
  // no value. An unknown operation changes nothing.
  switch (operation) {
    case SDK_LIST_ADD_EXCLUDED:
      lists.AddExcludedValue(value());
      break;
    case SDK_LIST_REMOVE_EXCLUDED:
      lists.RemoveExcludedValue(value());
      break;
    case SDK_LIST_CLEAR_EXCLUDED:
      lists.ClearExcludedValues();
      break;
    case SDK_LIST_ADD_ALLOWED:
      lists.AddAllowedValue(value());
      break;
    case SDK_LIST_REMOVE_ALLOWED:
      lists.RemoveAllowedValue(value());
      break;
    case SDK_LIST_CLEAR_ALLOWED:
      lists.ClearAllowedValues();
      break;
    default:
      break;
  }
}

bool IsWholeNumberType(uint32_t type) { return type == 1 || type == 3 || type == SDK_TYPE_LONG; }

// Runs `op` on every tag; an error of one tag does not stop the others.
template <class Op>
void ForEachTagOnItsOwn(const std::vector<SDKTagEntry>& tags, Op op) {
  for (const SDKTagEntry& entry : tags) {
    // Only SDKErrorC is held back here; any other exception still ends the walk. The caller is not
    // told which tags were passed over.
    try {
      op(*entry.tag);
    } catch (const SDKErrorC&) {
      // That tag had nothing to act on (an empty save stack); the next follows.
    }
  }
}

}  // namespace

long SDKDriverBaseC::GetLong(uint16_t lo, uint16_t index) {
  // Goes with GetLength for number 0: that gives how many numbered tags there are, this the one at
  // `index`.
  if (lo == 0) return GetNumberedTag(index);
  return GetTag(lo)->GetLong(index);
}

SDKRatC SDKDriverBaseC::GetRational(uint16_t lo, uint16_t index) {
  SDKRatC value;
  GetTag(lo)->GetRat(value, index);
  return value;
}

long SDKDriverBaseC::GetLength(uint16_t lo) {
  if (lo == 0) return CountNumberedTags();
  SDKTagBaseC* tag = GetTag(lo);
  // A text's length is measured on the text itself and includes the terminating zero, so "abc"
  // answers 4.
  if (tag->GetType() == SDK_TYPE_ASCII) return static_cast<long>(strlen(tag->GetValueText(0, 0))) + 1;
  return tag->GetCount();
}

uint16_t SDKDriverBaseC::GetType(uint16_t lo) { return static_cast<uint16_t>(GetTag(lo)->GetType()); }

long SDKDriverBaseC::GetLongDef(uint16_t lo, uint16_t k) { return GetTag(lo)->GetDefaultLong(k); }

SDKRatC SDKDriverBaseC::GetRationalDef(uint16_t lo, uint16_t k) {
  SDKRatC value;
  GetTag(lo)->GetDefaultRat(value, k);
  return value;
}

void SDKDriverBaseC::SelectFirstBackWindow() { windowTag_->SetLong(0, kFirstBackWindow); }

void SDKDriverBaseC::SelectFirstFrontWindow() { windowTag_->SetLong(0, kFirstFrontWindow); }

// A value the host sets for the first front window also becomes the value
// of the first back window.
template <class WriteValue>
void SDKDriverBaseC::WriteForHost(SDKTagBaseC& tag, WriteValue write) {
  // The selected window is written first. If that throws, nothing is mirrored.
  write();
  // Only a write made while "Window" is 1 is mirrored; with another window selected, or in a
  // driver without a window tag, the one write is all.
  if (!windowTag_ || windowTag_->GetLong(0) != kFirstFrontWindow) return;
  const std::span<const SDKIndexDescriptor> table = tag.GetIndexTable();
  // The tag must be indexed by "Window" with a range that starts below 0. Otherwise the second
  // write would only repeat the first.
  const bool hasBackWindows = std::any_of(table.begin(), table.end(), [this](const SDKIndexDescriptor& d) {
    return d.tag == windowTag_ && d.first < 0;
  });
  if (!hasBackWindows) return;
  // Moves "Window" from 1 to -1 for the second write and back to 1 afterwards, also on failure, so
  // the host finds its own selection again. If the second write throws, the front window keeps its
  // new value.
  SelectFirstBackWindow();
  try {
    write();
  } catch (...) {
    SelectFirstFrontWindow();
    throw;
  }
  SelectFirstFrontWindow();
}

void SDKDriverBaseC::SetLong(uint16_t lo, uint16_t index, long value) {
  SDKTagBaseC* tag = FindTag(lo);
  if (tag) WriteForHost(*tag, [&] { tag->SetLong(index, value); });
}

void SDKDriverBaseC::SetRational(uint16_t lo, uint16_t index, const long* pair) {
  SDKTagBaseC* tag = FindTag(lo);
  if (!tag) return;
  // Tested after the lookup, so a null pair is an error only for a tag that exists.
  if (!pair) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Copied once up front, because the write below may run twice.
  const SDKRatC value(pair[0], pair[1]);
  WriteForHost(*tag, [&] { tag->SetRat(index, value.numerator, value.denominator); });
}

void SDKDriverBaseC::SetLength(uint16_t lo, long count) {
  // Goes straight to the tag: unlike a value, a count is not mirrored to the back window.
  if (SDKTagBaseC* tag = FindTag(lo)) tag->SetCount(count);
}

void SDKDriverBaseC::SetDefault(uint16_t lo) {
  if (lo == 0) {
    // Unlike the save stack handlers, an error from one tag ends this loop, and the tags after it
    // keep their values.
    for (const SDKTagEntry& entry : tags_) entry.tag->SetDefault();
  } else if (SDKTagBaseC* tag = FindTag(lo)) {
    tag->SetDefault();
  }
}

void SDKDriverBaseC::SaveValue(uint16_t lo) {
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.SaveValue(); });
  else
    GetTag(lo)->SaveValue();
}

void SDKDriverBaseC::RestoreValue(uint16_t lo) {
  // With number 0, tags whose stack is empty keep their values while the others are restored. For
  // a single tag the same error reaches the caller.
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.RestoreValue(); });
  else
    GetTag(lo)->RestoreValue();
}

void SDKDriverBaseC::FlushValue(uint16_t lo) {
  if (lo == 0)
    ForEachTagOnItsOwn(tags_, [](SDKTagBaseC& tag) { tag.FlushValue(); });
  else
    GetTag(lo)->FlushValue();
}

void SDKDriverBaseC::GetAscii(uint16_t lo, uint16_t size, char* buffer) {
  SDKTagBaseC* tag = GetTag(lo);
  CopyForHost(tag->GetValueText(0, 0), size, buffer);
}

long SDKDriverBaseC::GetTagExtraInfo(uint16_t lo) { return GetTag(lo)->GetExtraInfo(); }

void SDKDriverBaseC::SetAscii(uint16_t lo, const char* text) {
  SDKTagBaseC* tag = FindTag(lo);
  // A null text is written as an empty one.
  if (tag) WriteForHost(*tag, [&] { tag->SetText(text ? text : "", 0); });
}

long SDKDriverBaseC::GetLengthDef(uint16_t lo) {
  SDKTagBaseC* tag = GetTag(lo);
  if (tag->GetType() != SDK_TYPE_ASCII) return tag->GetDefaultCount();
  std::string defaultText;
  // Ignoring case cannot change the answer's length, since texts that differ only in case are
  // equally long.
  const char* shown = DefaultText(*tag, defaultText, [](const char* a, const char* b) { return strcasecmp(a, b) == 0; });
  return static_cast<long>(strlen(shown)) + 1;
}

void SDKDriverBaseC::GetAsciiDef(uint16_t lo, uint16_t size, char* buffer) {
  SDKTagBaseC* tag = GetTag(lo);
  std::string defaultText;
  // The match is exact here because the text itself is handed out: a default that differs from a
  // list item in case is returned in its own spelling.
  const char* shown = DefaultText(*tag, defaultText, [](const char* a, const char* b) { return strcmp(a, b) == 0; });
  CopyForHost(shown, size, buffer);
}

uint16_t SDKDriverBaseC::GetDependentTagCount(uint16_t lo) {
  const DependentTags* d = FindDependents(lo);
  return d ? d->count : 0;
}

// An index outside 1 to the count answers the last dependent.
uint16_t SDKDriverBaseC::GetDependentTag(uint16_t lo, uint16_t index) {
  const DependentTags* d = FindDependents(lo);
  if (!d) return 0;
  // The index counts from 1. For SDK_TAG_BITS_PER_SAMPLE, index 1 gives SDK_TAG_PHOTOMETRIC, and
  // index 2 gives SDK_TAG_COMPRESSION, as do 0 and 9.
  return d->dependents[index >= 1 && index <= d->count ? index - 1 : d->count - 1];
}

// ---- Choices ----

uint16_t SDKDriverBaseC::ChoiceGetCount(uint16_t lo) {
  const long count = GetTag(lo)->FreshChoice()->GetCount();
  // Clamped before the cast, which would otherwise wrap: 70000 items answer 65535 instead of 4464.
  return static_cast<uint16_t>(std::clamp(count, 0L, 0xFFFFL));
}

long SDKDriverBaseC::ChoiceGetFlags(uint16_t lo) {
  return static_cast<long>(GetTag(lo)->FreshChoice()->GetKind());
}

long SDKDriverBaseC::ChoiceGetLong(uint16_t lo, uint16_t item) { return GetTag(lo)->FreshChoice()->GetLong(item); }

SDKRatC SDKDriverBaseC::ChoiceGetRational(uint16_t lo, uint16_t item) {
  return GetTag(lo)->FreshChoice()->GetRat(item);
}

std::string_view SDKDriverBaseC::ChoiceGetAscii(uint16_t lo, uint16_t item) {
  // Asked of the tag and not of a fresh choice, which would be destroyed before the caller could
  // read the view.
  const char* text = GetTag(lo)->GetChoiceText(item, 0);
  if (!text) return std::string_view();
  // The view owns nothing and is cut at SDK_SCRATCH_SIZE - 1 characters, leaving room for a
  // terminating zero in a buffer of that size.
  return std::string_view(text, strnlen(text, SDK_SCRATCH_SIZE - 1));
}

uint16_t SDKDriverBaseC::ChoiceGetAsciiLength(uint16_t lo, uint16_t item) {
  // Adds the terminating zero, so an item without a text answers 1.
  return static_cast<uint16_t>(ChoiceGetAscii(lo, item).size() + 1);
}

void SDKDriverBaseC::ModifyLongChoice(uint16_t lo, uint16_t operation, long value) {
  SDKTagBaseC* tag = GetTag(lo);
  SDKValueListsC<SDKRatC>* lists = tag->GetNumberValueLists();
  // Whole-number and rational tags share one type of list, so the type test keeps this handler off
  // rational tags. A tag that does not fit is left alone without an error.
  if (!lists || !IsWholeNumberType(tag->GetType())) return;
  ApplyListOperation(*lists, operation, [value] { return SDKRatC(value); });
}

void SDKDriverBaseC::ModifyRationalChoice(uint16_t lo, uint16_t operation, const long* pair) {
  SDKTagBaseC* tag = GetTag(lo);
  SDKValueListsC<SDKRatC>* lists = tag->GetNumberValueLists();
  if (!lists || tag->GetType() != SDK_TYPE_RATIONAL) return;
  ApplyListOperation(*lists, operation, [pair] {
    // Runs only for operations that take a value, so clearing a list with a null pair does not
    // throw.
    if (!pair) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    return SDKRatC(pair[0], pair[1]);
  });
}

void SDKDriverBaseC::ModifyAsciiChoice(uint16_t lo, uint16_t operation, const SDKAsciiChoiceRecord* item) {
  SDKTagBaseC* tag = GetTag(lo);
  SDKValueListsC<SDKAsciiChoiceItemC>* lists = tag->GetTextValueLists();
  // Tags of other types, and text tags without lists, are left unchanged without an error.
  if (!lists || tag->GetType() != SDK_TYPE_ASCII) return;
  ApplyListOperation(*lists, operation, [item] {
    // Reached only when an item is to be added or removed; the clear operations accept a null
    // record.
    if (!item) SDKThrow(SDK_ERR_NOT_SUPPORTED);
    return SDKAsciiChoiceItemC(item->text, item->first, item->second);
  });
}
