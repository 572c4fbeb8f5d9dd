// Text in the built-in font: the face a font selects, measuring, and
// drawing one line of characters.
#pragma once

#include <string_view>

#include "gdi/canvas.h"

namespace zefwin {

// The built-in font at the size and style a font asks for.
struct Face {
  explicit Face(const LOGFONTA& font);
  int scale;  // whole multiples of the cell
  bool bold;
  bool underline;
  int CellWidth() const;
  int Height() const;
  int Width(std::string_view text) const { return CellWidth() * static_cast<int>(text.size()); }
};

// Draws `text` with its cell's top left at the logical point: the
// background filled in OPAQUE mode, the glyphs in the text colour, and the
// character at `underlined` (if any) underlined; `advances` (if given)
// spaces the characters apart instead of their cells.
void DrawLine(Canvas& canvas, const Face& face, int x, int y, std::string_view text,
              size_t underlined = std::string_view::npos, const INT* advances = nullptr);

}  // namespace zefwin
