// The localisation file of a module (its base name with ".loc", such as
// "KRV400.loc"): the translations of the texts that the module shows.
//
// Format: UTF-8 text (a leading byte-order mark is allowed), one translated
// text per line, lines ended by LF or CR LF:
//
//     original<TAB>translation
//
// Both sides are compared and stored as Windows-1252, the code page of the
// module's texts. Within a side, "\t", "\n", "\r" and "\\" stand for a tab,
// a line feed, a carriage return and a backslash; "\#" stands for "#". Empty
// lines and lines that begin with "#" are comments. A line that is not of
// this form is skipped: no tab or more than one, an empty side, an unknown
// escape, bytes that are not UTF-8, a character outside Windows-1252, or a
// translation longer than kMaxTranslation bytes. When one original appears
// on several lines, the first counts.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace lk {

// Translations are copied into 1024-byte buffers by every caller.
constexpr size_t kMaxTranslation = 1023;

struct LocEntry {
  std::string original;
  std::string translation;
};

// The entries of a file's contents, in file order, without duplicates.
std::vector<LocEntry> ParseLocFile(std::string_view contents);

}  // namespace lk
