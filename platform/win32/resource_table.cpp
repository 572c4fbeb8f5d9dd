/*
 * Writes and reads the binary container that holds a module's resources, and searches it by type,
 * name and language. WriteResourceTable lays out a header, fixed-size entries, name texts and then
 * data; Parse checks the same layout and builds entries that point into the bytes the table keeps.
 * Find compares names as ResourceName holds them, so arguments pass through FromArgument or Text
 * first, and then works through the order from LanguageOrder. Entry addresses double as handles,
 * which Owns can verify.
 */
#include "win32/resource_table.h"

#include <algorithm>
#include <cctype>

#include "win32/bytes.h"
#include "win32/resource.h"

namespace zefwin {
namespace {

constexpr char kMagic[4] = {'Z', 'R', 'S', 'C'};
constexpr uint16_t kFormat = 1;
// Magic (4 bytes), format (2), a zero field (2), entry count (4) and total size (4).
constexpr size_t kHeaderSize = 16;
// Type (4), name (4), language (2), a zero field (2), data offset (4) and data size (4).
constexpr size_t kEntrySize = 20;
// Marks a type or name field as the offset of a text. Ids stop at 0xFFFF, so the top bit is free
// for this.
constexpr uint32_t kTextFlag = 0x80000000u;
// The user's language, the first fallback of a language-neutral request.
constexpr uint16_t kUserLanguage = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Lists the languages to try, best first. A request for 0x0407 tries 0x0407, then 0x0007, then
// neutral. In the neutral list a language may appear twice, which only repeats a search that has
// already failed.
std::vector<uint16_t> LanguageOrder(uint16_t language) {
  if (PRIMARYLANGID(language) != LANG_NEUTRAL) {
    return {language, static_cast<uint16_t>(MAKELANGID(PRIMARYLANGID(language), SUBLANG_NEUTRAL)),
            static_cast<uint16_t>(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL))};
  }
  return {language,
          kUserLanguage,
          static_cast<uint16_t>(MAKELANGID(PRIMARYLANGID(kUserLanguage), SUBLANG_NEUTRAL)),
          static_cast<uint16_t>(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL)),
          static_cast<uint16_t>(MAKELANGID(LANG_NEUTRAL, SUBLANG_DEFAULT)),
          static_cast<uint16_t>(MAKELANGID(LANG_NEUTRAL, SUBLANG_SYS_DEFAULT))};
}

// Reads a type or name field; false when it is neither a valid id nor the
// offset of a NUL-terminated, non-empty text inside the container.
bool ReadName(const ByteReader& reader, uint32_t field, ResourceName& name) {
  if (!(field & kTextFlag)) {
    if (field == 0 || field > 0xFFFF) return false;
    name = ResourceName::Id(static_cast<uint16_t>(field));
    return true;
  }
  const size_t offset = field & ~kTextFlag;
  if (!reader.Has(offset, 1)) return false;
  const auto* first = reinterpret_cast<const char*>(reader.Data() + offset);
  // The search for the zero stops at the end of the container, so a text that is not closed is
  // refused instead of being read beyond it.
  const auto* end = static_cast<const char*>(std::memchr(first, 0, reader.Size() - offset));
  if (!end || end == first) return false;
  name.id = 0;
  name.text.assign(first, end);
  return true;
}

}  // namespace

ResourceName ResourceName::Id(uint16_t id) {
  ResourceName name;
  name.id = id;
  return name;
}

ResourceName ResourceName::Text(std::string_view text) {
  // "#101" means the id 101. The length limit leaves at most five digits, so stoul cannot
  // overflow; "#0" and "#70000" are out of range and stay texts.
  if (text.size() > 1 && text.size() <= 6 && text[0] == '#' &&
      std::all_of(text.begin() + 1, text.end(), [](char c) { return std::isdigit(static_cast<unsigned char>(c)); })) {
    const unsigned long value = std::stoul(std::string(text.substr(1)));
    if (value >= 1 && value <= 0xFFFF) return Id(static_cast<uint16_t>(value));
  }
  ResourceName name;
  name.text.reserve(text.size());
  // Upper case gives "Icon" and "ICON" the same text. ReadName does not convert the texts it
  // reads. The cast matters because toupper is undefined for negative char values.
  for (char c : text) name.text.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
  return name;
}

bool ResourceName::FromArgument(LPCSTR argument, ResourceName& name) {
  // A null argument counts as id 0 and is refused here, so the test for an empty text below never
  // reads through null. `name` is left as it was on failure.
  if (IS_INTRESOURCE(argument)) {
    const auto id = static_cast<uint16_t>(reinterpret_cast<ULONG_PTR>(argument));
    if (id == 0) return false;
    name = Id(id);
    return true;
  }
  if (!*argument) return false;
  name = Text(argument);
  return true;
}

ResourceName ResourceName::Of(LPCSTR argument) {
  ResourceName name;
  FromArgument(argument, name);
  return name;
}

std::vector<uint8_t> WriteResourceTable(const std::vector<ResourceItem>& items) {
  // Lay out the name texts first, then the data.
  std::vector<uint32_t> typeFields, nameFields, dataOffsets;
  // Offsets are worked out before anything is written. For one item with type id 10, name "LOGO"
  // and 5 data bytes, the text goes to 16 + 20 = 36 (field 0x80000024) and ends at 41, the data
  // starts at 48 and the total is 53.
  size_t at = kHeaderSize + items.size() * kEntrySize;
  auto placeName = [&at](const ResourceName& name) -> uint32_t {
    if (name.id) return name.id;
    const uint32_t field = kTextFlag | static_cast<uint32_t>(at);
    at += name.text.size() + 1;
    return field;
  };
  for (const ResourceItem& item : items) {
    typeFields.push_back(placeName(item.type));
    nameFields.push_back(placeName(item.name));
  }
  for (const ResourceItem& item : items) {
    at = AlignUp(at, 8);
    dataOffsets.push_back(static_cast<uint32_t>(at));
    at += item.data.size();
  }
  const size_t total = at;

  ByteWriter out;
  out.Bytes(kMagic, sizeof kMagic);
  out.U16(kFormat);
  out.U16(0);
  out.U32(static_cast<uint32_t>(items.size()));
  out.U32(static_cast<uint32_t>(total));
  for (size_t i = 0; i < items.size(); ++i) {
    out.U32(typeFields[i]);
    out.U32(nameFields[i]);
    out.U16(items[i].language);
    out.U16(0);
    out.U32(dataOffsets[i]);
    out.U32(static_cast<uint32_t>(items[i].data.size()));
  }
  // This must follow the order of the placeName calls, type before name for each item, or the
  // offsets already written would point to the wrong texts.
  for (const ResourceItem& item : items) {
    for (const ResourceName* name : {&item.type, &item.name}) {
      if (!name->id) out.Bytes(name->text.c_str(), name->text.size() + 1);
    }
  }
  for (const ResourceItem& item : items) {
    // Repeats the rounding to 8 of the layout pass, so the data lands on the recorded offsets.
    out.Align(8);
    out.Bytes(item.data);
  }
  return out.Take();
}

std::unique_ptr<ResourceTable> ResourceTable::Parse(std::vector<uint8_t> bytes) {
  auto table = std::make_unique<ResourceTable>();
  // The bytes move into the table before any address is taken, because each entry's data points
  // into them.
  table->bytes_ = std::move(bytes);
  const ByteReader whole(table->bytes_.data(), table->bytes_.size());
  uint16_t format = 0;
  uint32_t count = 0, total = 0;
  if (!whole.Has(0, kHeaderSize) || std::memcmp(whole.Data(), kMagic, sizeof kMagic) != 0) return nullptr;
  whole.U16(4, format);
  whole.U32(8, count);
  whole.U32(12, total);
  // The section may be padded after the container; nothing outside it counts.
  if (format != kFormat || total > whole.Size()) return nullptr;
  const ByteReader reader(table->bytes_.data(), total);
  // The first test keeps the subtraction from wrapping, and dividing avoids a product that could
  // overflow. A total of 53 leaves 37 / 20 = 1 entry at most.
  if (total < kHeaderSize || count > (total - kHeaderSize) / kEntrySize) return nullptr;
  table->entries_.reserve(count);
  for (uint32_t i = 0; i < count; ++i) {
    const size_t at = kHeaderSize + i * kEntrySize;
    uint32_t typeField = 0, nameField = 0, offset = 0, size = 0;
    uint16_t language = 0;
    reader.U32(at, typeField);
    reader.U32(at + 4, nameField);
    reader.U16(at + 8, language);
    reader.U32(at + 12, offset);
    reader.U32(at + 16, size);
    Entry entry;
    // One bad entry rejects the whole table.
    if (!ReadName(reader, typeField, entry.type) || !ReadName(reader, nameField, entry.name) ||
        !reader.Has(offset, size)) {
      return nullptr;
    }
    entry.language = language;
    entry.data = reader.Data() + offset;
    entry.size = size;
    table->entries_.push_back(std::move(entry));
  }
  return table;
}

const ResourceTable::Entry* ResourceTable::Find(const ResourceName& type, const ResourceName& name,
                                                uint16_t language, Miss& miss) const {
  std::vector<const Entry*> candidates;
  bool typeSeen = false;
  for (const Entry& entry : entries_) {
    if (!(entry.type == type)) continue;
    typeSeen = true;
    if (entry.name == name) candidates.push_back(&entry);
  }
  if (candidates.empty()) {
    miss = typeSeen ? Miss::kName : Miss::kType;
    return nullptr;
  }
  // The language is the outer loop, so a better language wins over an earlier place in the table.
  for (uint16_t wanted : LanguageOrder(language)) {
    for (const Entry* entry : candidates) {
      if (entry->language == wanted) return entry;
    }
  }
  // A neutral request takes the first match in table order when no listed language fits; with just
  // a 0x0407 entry it gets that one, while a request for 0x040C fails with kLanguage.
  if (PRIMARYLANGID(language) == LANG_NEUTRAL) return candidates.front();
  miss = Miss::kLanguage;
  return nullptr;
}

bool ResourceTable::Owns(const Entry* entry) const {
  // Works on integers because the handle may point anywhere, and C++ does not define an order
  // between unrelated pointers. The remainder test refuses addresses inside an entry, and an empty
  // table owns nothing.
  const auto first = reinterpret_cast<uintptr_t>(entries_.data());
  const auto at = reinterpret_cast<uintptr_t>(entry);
  return at >= first && at < first + entries_.size() * sizeof(Entry) && (at - first) % sizeof(Entry) == 0;
}

}  // namespace zefwin
