/*
 * Draws and measures text with glyph bitmaps of one cell size, enlarged by a whole factor.
 * Measuring and drawing both build a Face from the font selected in the DC, so they agree on the
 * cell. TextOutA passes on to ExtTextOutA, which prepares a canvas, fills and clips as asked, and
 * leaves the characters to DrawLine. There the starting point is mapped to the device once, and
 * everything after is counted in device pixels.
 */
#include "gdi/text.h"

#include <cstdlib>
#include <cstring>

#include "gdi/glyphs.h"
#include "win32/error.h"

namespace zefwin {

// The nearest whole multiple of the cell; 0 asks for the cell itself.
Face::Face(const LOGFONTA& font)
    : scale(std::max(1, static_cast<int>((std::labs(font.lfHeight) + kCellHeight / 2) / kCellHeight))),
      bold(font.lfWeight >= FW_BOLD),
      underline(font.lfUnderline != 0) {}

int Face::CellWidth() const { return kCellWidth * scale; }
int Face::Height() const { return kCellHeight * scale; }

void DrawLine(Canvas& canvas, const Face& face, int x, int y, std::string_view text, size_t underlined,
              const INT* advances) {
  const DcState& state = canvas.State();
  const POINT origin = canvas.Device(x, y);
  if (state.bkMode == OPAQUE) {
    const Brush background(LOGBRUSH{BS_SOLID, state.bkColor, 0});
    canvas.Fill({origin.x, origin.y, origin.x + face.Width(text), origin.y + face.Height()}, background);
  }
  const int s = face.scale;
  // One glyph dot or an underline: width pixels across and s pixels down.
  auto block = [&](int px, int py, int width) {
    for (int dy = 0; dy < s; ++dy) {
      for (int dx = 0; dx < width; ++dx) canvas.Put(px + dx, py + dy, state.textColor);
    }
  };
  int left = origin.x;
  // The step to the next character runs before ++i, so advances[i] belongs to the character just
  // drawn; advances must hold an entry for each character.
  for (size_t i = 0; i < text.size(); left += advances ? advances[i] : face.CellWidth(), ++i) {
    // Without the cast a byte above 0x7F would be negative where char is signed.
    const uint8_t* columns = Glyph(static_cast<unsigned char>(text[i]));
    for (int column = 0; column < kGlyphColumns; ++column) {
      for (int row = 0; row < kGlyphRows; ++row) {
        // Bit 0 is the top row: a column byte of 0x05 sets rows 0 and 2.
        if (!(columns[column] >> row & 1)) continue;
        // Bold draws each column twice, one pixel of the scale to the right.
        block(left + column * s, origin.y + (kGlyphTop + row) * s, face.bold ? s + 1 : s);
      }
    }
    // i stays below text.size(), so the default npos underlines no character.
    if (face.underline || i == underlined) block(left, origin.y + kUnderlineRow * s, face.CellWidth());
  }
}

}  // namespace zefwin

namespace {

std::string_view TextOf(LPCSTR text, int length) {
  if (!text) return {};
  return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<size_t>(length));
}

}  // namespace

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  // Null text passes only with length 0, which measures as width 0 and the height of one cell.
  if (!found || !size || length < 0 || (!text && length > 0)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const zefwin::Face face(found->state.font->font);
  *size = {face.Width(TextOf(text, length)), face.Height()};
  return TRUE;
}

BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found || !metrics) return FALSE;
  const zefwin::Face face(found->state.font->font);
  std::memset(metrics, 0, sizeof(*metrics));
  metrics->tmHeight = face.Height();
  metrics->tmAscent = zefwin::kAscent * face.scale;
  // Taken as the remainder, so ascent and descent add up to the height.
  metrics->tmDescent = face.Height() - metrics->tmAscent;
  metrics->tmAveCharWidth = face.CellWidth();
  metrics->tmMaxCharWidth = face.CellWidth();
  metrics->tmWeight = face.bold ? FW_BOLD : FW_NORMAL;
  metrics->tmDigitizedAspectX = 96;
  metrics->tmDigitizedAspectY = 96;
  metrics->tmFirstChar = 0x20;
  metrics->tmLastChar = 0xFF;
  metrics->tmDefaultChar = 0x7F;
  metrics->tmBreakChar = ' ';
  metrics->tmUnderlined = face.underline;
  metrics->tmCharSet = ANSI_CHARSET;
  return TRUE;
}

BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
  // A negative length draws nothing here rather than being measured to the terminator.
  return ExtTextOutA(dc, x, y, 0, nullptr, text, length < 0 ? 0u : static_cast<UINT>(length), nullptr);
}

BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                        const INT* advances) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found || (!text && length > 0)) return FALSE;
  zefwin::Canvas canvas(found->state);
  // Fills whatever bkMode says, and before the text so that the glyphs land on top.
  if (rect && (options & ETO_OPAQUE)) {
    const zefwin::Brush background(LOGBRUSH{BS_SOLID, found->state.bkColor, 0});
    canvas.Fill(canvas.DeviceRect(*rect), background);
  }
  if (rect && (options & ETO_CLIPPED)) canvas.ClipTo(canvas.DeviceRect(*rect));
  zefwin::DrawLine(canvas, zefwin::Face(found->state.font->font), x, y, TextOf(text, static_cast<int>(length)),
                   std::string_view::npos, advances);
  return TRUE;
}
