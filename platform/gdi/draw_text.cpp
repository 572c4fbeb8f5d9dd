// DrawTextA: lines broken at newlines or words, "&" prefixes, ellipses,
// and the placement of each line in the rectangle.
#include <string>
#include <vector>

#include "gdi/text.h"
#include "win32/error.h"

namespace zefwin {
namespace {

struct Line {
  std::string text;
  size_t underlined = std::string::npos;
};

// Takes out the "&" prefixes: "&&" is one "&", "&x" underlines x.
Line StripPrefixes(const std::string& raw, bool prefixes) {
  Line line;
  for (size_t i = 0; i < raw.size(); ++i) {
    // A "&" at the very end has no character to mark and is kept as text.
    if (prefixes && raw[i] == '&' && i + 1 < raw.size()) {
      ++i;
      // The index counts in the stripped text, and the last mark wins: "&a&b" becomes "ab" with
      // index 1.
      if (raw[i] != '&') line.underlined = line.text.size();
    }
    line.text += raw[i];
  }
  return line;
}

std::vector<std::string> SplitLines(std::string_view text, UINT format) {
  std::vector<std::string> lines(1);
  for (char c : text) {
    if (c == '\r') continue;
    if (c == '\n' && !(format & DT_SINGLELINE)) {
      lines.emplace_back();
    } else if (c == '\t' && (format & DT_EXPANDTABS)) {
      // Pads to the next multiple of 8 characters: 6 spaces after "ab", and a full 8 when already
      // at a multiple.
      lines.back() += std::string(8 - lines.back().size() % 8, ' ');
    } else {
      lines.back() += c == '\n' ? ' ' : c;
    }
  }
  return lines;
}

// Breaks a line at spaces so that each part fits `width`; a word wider
// than the width stays whole on its own line.
void WrapWords(const std::string& line, int width, const Face& face, std::vector<std::string>& out) {
  std::string current;
  size_t at = 0;
  // The `<=` gives the empty word after a trailing space its turn, so "a " keeps its space when
  // that fits.
  while (at <= line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string::npos) end = line.size();
    const std::string word = line.substr(at, end - at);
    const std::string joined = current.empty() ? word : current + ' ' + word;
    // At 6 pixels a character and width 30, "ab cd ef" breaks after "ab cd", which is exactly 30
    // wide and still fits.
    if (!current.empty() && face.Width(joined) > width) {
      out.push_back(current);
      current = word;
    } else {
      current = joined;
    }
    at = end + 1;
  }
  out.push_back(current);
}

// Cuts the line so that it and "..." fit `width`.
void EndEllipsis(Line& line, int width, const Face& face) {
  if (face.Width(line.text) <= width) return;
  // Three cells are kept for the dots: width 60 with 6 pixel cells leaves 7 characters. Below
  // three cells the count stops at 0 and the dots alone remain, wider than the rectangle.
  const int cells = std::max(0, width / face.CellWidth() - 3);
  line.text = line.text.substr(0, std::min<size_t>(cells, line.text.size())) + "...";
  // The marked character was cut away, so its underline must not land on the dots.
  if (line.underlined != std::string::npos && line.underlined >= static_cast<size_t>(cells)) {
    line.underlined = std::string::npos;
  }
}

}  // namespace
}  // namespace zefwin

int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found || !rect || (!text && length != 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  // A negative length means the text ends at its terminating null. A null text gets here only with
  // length 0 and still yields one empty line.
  const std::string_view whole = !text ? std::string_view() : length < 0 ? std::string_view(text)
                                                                          : std::string_view(text, length);
  const zefwin::Face face(found->state.font->font);
  const int width = rect->right - rect->left;
  std::vector<std::string> raw;
  for (const std::string& line : zefwin::SplitLines(whole, format)) {
    if (format & DT_WORDBREAK) {
      zefwin::WrapWords(line, width, face, raw);
    } else {
      raw.push_back(line);
    }
  }
  std::vector<zefwin::Line> lines;
  int widest = 0;
  for (const std::string& line : raw) {
    // Marks come out before the ellipsis and the final measuring, so a prefix "&" takes no room in
    // either.
    lines.push_back(zefwin::StripPrefixes(line, !(format & DT_NOPREFIX)));
    if (format & DT_END_ELLIPSIS) zefwin::EndEllipsis(lines.back(), width, face);
    widest = std::max(widest, face.Width(lines.back().text));
  }
  const int height = face.Height() * static_cast<int>(lines.size());
  if (format & DT_CALCRECT) {
    rect->right = rect->left + widest;
    rect->bottom = rect->top + height;
    return height;
  }
  int top = rect->top;
  if (format & DT_SINGLELINE) {
    if (format & DT_VCENTER) top = rect->top + (rect->bottom - rect->top - height) / 2;
    // Tested last, so DT_BOTTOM wins over DT_VCENTER.
    if (format & DT_BOTTOM) top = rect->bottom - height;
  }
  zefwin::Canvas canvas(found->state);
  // This narrows only the canvas; the DC's own clip stays as it was.
  if (!(format & DT_NOCLIP)) canvas.ClipTo(canvas.DeviceRect(*rect));
  for (const zefwin::Line& line : lines) {
    const int lineWidth = face.Width(line.text);
    const int left = format & DT_CENTER  ? rect->left + (width - lineWidth) / 2
                     : format & DT_RIGHT ? rect->right - lineWidth
                                         : rect->left;
    zefwin::DrawLine(canvas, face, left, top, line.text, line.underlined);
    top += face.Height();
  }
  return height;
}
