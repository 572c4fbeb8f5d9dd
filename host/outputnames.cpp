/*
 * Parses the output pattern once into pieces of text, page number and side, and joins those pieces
 * again for each name asked for. The constructor refuses a pattern it cannot split, or one without
 * exactly one page and one side, so building a name later has no error to report.
 */
#include "host/outputnames.h"

#include <cctype>

#include "host/modulehost.h"

namespace zefhost {

namespace {

// Wider page numbers than this are no file name anyone wants.
constexpr int kMaxWidth = 9;

[[noreturn]] void Refuse(std::string_view pattern, const std::string& why) {
  throw HostError("the output pattern " + std::string(pattern) + " " + why);
}

}  // namespace

const char* NameOf(Side side) { return side == Side::Front ? "front" : "back"; }

OutputNames::OutputNames(std::string_view pattern) {
  int pages = 0;
  int sides = 0;
  std::string text;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] != '%') {
      text.push_back(pattern[i]);
      continue;
    }
    if (++i == pattern.size()) Refuse(pattern, "ends in '%'");
    if (pattern[i] == '%') {
      text.push_back('%');
      continue;
    }
    Piece piece{Piece::Kind::Page, {}, false, 0};
    if (pattern[i] == '0') {
      piece.zeroPad = true;
      ++i;
    }
    // The limit is tested after each digit, so a long run of digits is refused before the width
    // can overflow. "%04d" gives zeroPad and width 4.
    for (; i < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i])); ++i) {
      piece.width = piece.width * 10 + (pattern[i] - '0');
      if (piece.width > kMaxWidth) Refuse(pattern, "has a page number wider than 9 digits");
    }
    if (i == pattern.size()) Refuse(pattern, "ends inside a '%' field");
    // The side takes neither flag nor width: "%5s" and "%0s" fall through to the refusal.
    if (pattern[i] == 's' && !piece.zeroPad && piece.width == 0) {
      piece.kind = Piece::Kind::Side;
      ++sides;
    } else if (pattern[i] == 'd') {
      ++pages;
    } else {
      Refuse(pattern, "may hold only %d (with a width, such as %04d), %s and %%");
    }
    if (!text.empty()) pieces_.push_back({Piece::Kind::Text, std::move(text)});
    text.clear();
    pieces_.push_back(piece);
  }
  if (!text.empty()) pieces_.push_back({Piece::Kind::Text, std::move(text)});
  if (pages != 1 || sides != 1) Refuse(pattern, "needs one page number (%d) and one side (%s)");
}

std::string OutputNames::For(uint32_t page, Side side) const {
  std::string name;
  for (const Piece& piece : pieces_) {
    switch (piece.kind) {
      case Piece::Kind::Text:
        name += piece.text;
        break;
      case Piece::Kind::Side:
        name += NameOf(side);
        break;
      case Piece::Kind::Page: {
        const std::string digits = std::to_string(page);
        // A number is padded but not cut: with "%04d" page 7 gives "0007" and page 12345 stays
        // "12345".
        if (static_cast<int>(digits.size()) < piece.width) {
          name.append(static_cast<size_t>(piece.width) - digits.size(), piece.zeroPad ? '0' : ' ');
        }
        name += digits;
        break;
      }
    }
  }
  return name;
}

}  // namespace zefhost
