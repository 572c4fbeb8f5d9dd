// Drawing objects (pens, brushes, fonts, bitmaps, regions) and the table
// of their handles. A handle is the object's address; the table holds a
// shared reference and so does every DC state that selects the object, so
// that an object in use cannot be deleted from under a DC.
#pragma once

#include <memory>
#include <vector>

#include "gdi/gdi.h"
#include "gdi/image.h"
#include "gdi/region.h"

namespace zefwin {

struct GdiObject {
  explicit GdiObject(DWORD objectType) : type(objectType) {}
  virtual ~GdiObject() = default;
  GdiObject(const GdiObject&) = delete;
  GdiObject& operator=(const GdiObject&) = delete;

  const DWORD type;
  bool stock = false;
};

struct Pen : GdiObject {
  explicit Pen(const LOGPEN& logical) : GdiObject(OBJ_PEN), pen(logical) {}
  LOGPEN pen;
};

struct Brush : GdiObject {
  explicit Brush(const LOGBRUSH& logical) : GdiObject(OBJ_BRUSH), brush(logical) {}
  LOGBRUSH brush;
};

struct Font : GdiObject {
  explicit Font(const LOGFONTA& logical) : GdiObject(OBJ_FONT), font(logical) {}
  LOGFONTA font;
};

struct Bitmap : GdiObject {
  // Zeroed pixels; throws std::bad_alloc when they do not fit in memory.
  Bitmap(int width, int height, int bitsPerPixel, bool isDib);
  ImageView view;
  bool dib;  // a DIB section: its palette gives the colours, also at 1 bit
  std::vector<uint8_t> storage;
  bool Monochrome() const { return !dib && view.bitsPerPixel == 1; }
};

struct Region : GdiObject {
  Region() : GdiObject(OBJ_REGION) {}
  RectList rects;
};

// Adds the object to the table; its handle.
HGDIOBJ AddObject(std::shared_ptr<GdiObject> object);
// The object of a handle if it has that type (0: any type); null otherwise.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, DWORD type = 0);
template <class T>
std::shared_ptr<T> Find(HGDIOBJ handle, DWORD type) {
  return std::static_pointer_cast<T>(FindObject(handle, type));
}
inline HGDIOBJ HandleOf(const GdiObject* object) { return const_cast<GdiObject*>(object); }
// A stock object, made once.
std::shared_ptr<GdiObject> Stock(int index);
// The monochrome 1 by 1 bitmap that every memory DC starts with.
std::shared_ptr<Bitmap> DefaultBitmap();

}  // namespace zefwin
