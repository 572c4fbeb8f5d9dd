/*
 * Stores list items and does the adding, searching and copying for them. Configure decides whether
 * an item is a text or a bare value, and Make, Find, TextLength and CopyText all follow that
 * choice, so it has to be set before items are added. Indices are checked with Valid before At,
 * which checks nothing itself.
 */
#include "winui/list_items.h"

#include <strings.h>

#include <algorithm>
#include <cstring>

namespace zefwin {

void ListItems::Configure(bool sorted, bool hasStrings) {
  hasStrings_ = hasStrings;
  sorted_ = sorted && hasStrings;
}

ListItem ListItems::Make(LPARAM value) const {
  ListItem item;
  if (hasStrings_) {
    const auto* text = reinterpret_cast<LPCSTR>(value);
    item.text = text ? text : "";
  } else {
    item.data = static_cast<ULONG_PTR>(value);
  }
  return item;
}

int ListItems::Add(LPARAM value) {
  ListItem item = Make(value);
  auto place = items_.end();
  if (sorted_) {
    // upper_bound puts a new text after those equal to it, so duplicates keep the order they were
    // added in: "b" added to "a", "B", "c" gets index 2.
    place = std::upper_bound(items_.begin(), items_.end(), item, [](const ListItem& a, const ListItem& b) {
      return strcasecmp(a.text.c_str(), b.text.c_str()) < 0;
    });
  }
  // Worked out before the insertion, which invalidates the iterator.
  const auto index = static_cast<int>(place - items_.begin());
  items_.insert(place, std::move(item));
  return index;
}

// Puts the item where the caller asks, even in a sorted list.
int ListItems::Insert(int index, LPARAM value) {
  if (index == -1) index = Count();
  if (index < 0 || index > Count()) return kNoItem;
  items_.insert(items_.begin() + index, Make(value));
  return index;
}

int ListItems::Erase(int index) {
  if (!Valid(index)) return kNoItem;
  items_.erase(items_.begin() + index);
  return Count();
}

int ListItems::Find(int start, LPARAM key, bool exact) const {
  const int count = Count();
  if (!Valid(start)) start = -1;
  const auto* text = reinterpret_cast<LPCSTR>(key);
  const size_t keyLength = hasStrings_ && text ? std::strlen(text) : 0;
  // The start item is tried last: from 1 in a list of three the order is 2, 0, 1. In an empty list
  // the loop never runs, so there is no division by zero.
  for (int step = 1; step <= count; ++step) {
    const int index = (start + step) % count;
    const ListItem& item = At(index);
    const bool found = !hasStrings_ ? item.data == static_cast<ULONG_PTR>(key)
                       : exact      ? strcasecmp(item.text.c_str(), text ? text : "") == 0
                                    : strncasecmp(item.text.c_str(), text ? text : "", keyLength) == 0;
    if (found) return index;
  }
  return kNoItem;
}

LRESULT ListItems::SetData(int index, LPARAM data) {
  if (!Valid(index)) return kNoItem;
  At(index).data = static_cast<ULONG_PTR>(data);
  return 0;
}

int ListItems::TextLength(int index) const {
  if (!Valid(index)) return kNoItem;
  return hasStrings_ ? static_cast<int>(At(index).text.size()) : static_cast<int>(sizeof(ULONG_PTR));
}

int ListItems::CopyText(int index, char* buffer) const {
  if (!Valid(index) || !buffer) return kNoItem;
  const ListItem& item = At(index);
  if (!hasStrings_) {
    std::memcpy(buffer, &item.data, sizeof item.data);
    return static_cast<int>(sizeof item.data);
  }
  std::memcpy(buffer, item.text.c_str(), item.text.size() + 1);
  return static_cast<int>(item.text.size());
}

}  // namespace zefwin
