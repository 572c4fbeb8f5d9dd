// The items of a list box, and of the list of a combo box: a text (or, for
// an owner-drawn list without strings, only the value it was given), a
// value for the program, a height and a selected mark. Indices from the
// caller are checked by each operation; kNoItem is the answer for one that
// does not exist.
#pragma once

#include <string>
#include <vector>

#include "winui/user_types.h"

namespace zefwin {

constexpr int kNoItem = -1;

struct ListItem {
  std::string text;
  ULONG_PTR data = 0;
  UINT height = 0;
  bool selected = false;
};

class ListItems {
 public:
  // `sorted` puts added items in order of their texts, without regard to
  // case; without strings an item is its value and is never sorted.
  void Configure(bool sorted, bool hasStrings);
  bool HasStrings() const { return hasStrings_; }

  int Count() const { return static_cast<int>(items_.size()); }
  bool Valid(int index) const { return index >= 0 && index < Count(); }
  ListItem& At(int index) { return items_[static_cast<size_t>(index)]; }
  const ListItem& At(int index) const { return items_[static_cast<size_t>(index)]; }

  // `value` is the LPARAM of the add or insert message: a text, or the
  // item's value without strings. Answers the new index; kNoItem for an
  // index past the end (-1 inserts at the end).
  int Add(LPARAM value);
  int Insert(int index, LPARAM value);
  // Answers the count left, kNoItem for a bad index.
  int Erase(int index);
  void Clear() { items_.clear(); }

  // The first item after `start` (-1 or an index out of range: from the
  // first), going round to the start, whose text begins with (or, exact,
  // equals) `key` without regard to case; its value without strings.
  int Find(int start, LPARAM key, bool exact) const;

  // The item's value; kNoItem for a bad index (and 0 for a good one from
  // SetData).
  LRESULT Data(int index) const { return Valid(index) ? static_cast<LRESULT>(At(index).data) : kNoItem; }
  LRESULT SetData(int index, LPARAM data);

  // The text's length, or the value's size without strings; kNoItem for a
  // bad index.
  int TextLength(int index) const;
  // Copies the text and its terminator (the value without strings) to a
  // buffer the caller made TextLength + 1 bytes long, as the message
  // defines; answers the length, kNoItem for a bad index or no buffer.
  int CopyText(int index, char* buffer) const;

 private:
  ListItem Make(LPARAM value) const;

  std::vector<ListItem> items_;
  bool sorted_ = false;
  bool hasStrings_ = true;
};

}  // namespace zefwin
