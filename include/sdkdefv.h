// The capability table: what each scanner model can do, as one writable
// table of {key, value} pairs that the device driver supplies, one section
// per model. SDKDefValuesC reads and writes one model's section; it is made
// on the stack by each reader and owns nothing.
//
//   key 0        end of the table (its value is not read)
//   key -1       section marker: the pairs up to the next marker belong to
//                the section whose number (the model number) is the value
//   key -2       free pair: SetLong with claim may take it for a key that
//                its section lacks
//   bit 31 clear a number: the value is a signed 32-bit number
//   bit 31 set   a text for the key in the low 31 bits: the value word holds
//                a pointer to a constant zero-ended text
//
// The table starts with a section marker; a key stands at most once in a
// section, and the first occurrence wins.
#pragma once

#include <cstdint>

struct SDKDefPair {
  int32_t key;
  int32_t value;
};
static_assert(sizeof(SDKDefPair) == 8, "a pair is two 32-bit words");
static_assert(sizeof(const char*) == sizeof(int32_t), "a text pointer fits the value word");

constexpr int32_t SDK_DEF_END = 0;
constexpr int32_t SDK_DEF_SECTION = -1;
constexpr int32_t SDK_DEF_FREE = -2;
constexpr uint32_t SDK_DEF_TEXT = 0x80000000u;

// The pair of a text entry for `key` (bit 31 clear).
SDKDefPair SDKDefText(int32_t key, const char* text);

class SDKDefValuesC {
 public:
  SDKDefValuesC(SDKDefPair* table, long section) : section_(section), table_(table) {}

  // The number of the key in the bound section, or the default.
  long GetLong(long key, long defaultValue) const;
  // The text of the key (looked up with bit 31 set) in the bound section,
  // or the default; a text entry that holds no pointer reads as the default.
  const char* GetString(long key, const char* defaultText) const;
  // Overwrites the value of the key in the bound section; with claim, a key
  // that the section lacks takes the section's first free pair. A key with
  // bit 31 set takes a text pointer as its value. Nothing happens when no
  // pair is found. Answers the value.
  long SetLong(long key, long value, bool claim);
  // The pair of the key in the section, or null; with claim, the section's
  // first free pair, now holding the key, when the key is missing. The
  // walk never passes the end pair, and the marker keys (0, -1, -2) name no
  // entry.
  SDKDefPair* Find(long section, long key, bool claim) const;

 private:
  long section_;
  SDKDefPair* table_;
};
