/*
 * Keeps the process-wide table that maps handles to drawing objects, and implements the API calls
 * that create, query, combine and delete them. A create call checks its arguments, builds a typed
 * object and passes it to AddObject, which files it under its own address; queries go back through
 * FindObject, which hands out a shared reference. The stock objects are built on first use and
 * entered in the same table, so lookups treat them like the rest. Building them takes the table
 * lock, so StockObjects must run before a caller locks the table itself. Deletion depends on the
 * reference count: an object that somebody besides the table still holds stays.
 */
#include "gdi/gdi_object.h"

#include <array>
#include <cstring>
#include <map>
#include <mutex>

#include "win32/error.h"

namespace zefwin {
namespace {

// The handle table; locked, as any thread may make and delete objects.
struct ObjectTable {
  std::mutex lock;
  std::map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
};

ObjectTable& Table() {
  static ObjectTable* table = new ObjectTable;  // never destroyed: stock objects outlive static destructors
  return *table;
}

template <class T, class... Args>
std::shared_ptr<GdiObject> MakeStock(Args&&... args) {
  auto object = std::make_shared<T>(std::forward<Args>(args)...);
  // DeleteObject tests this flag: it reports success for a stock object but leaves it in the
  // table, so one caller cannot take it from the others.
  object->stock = true;
  return object;
}

std::shared_ptr<GdiObject> MakeStockFont(LONG weight) {
  LOGFONTA font{};
  font.lfWeight = weight;
  std::strcpy(font.lfFaceName, "System");
  return MakeStock<Font>(font);
}

// The stock constants index the array directly and DEFAULT_GUI_FONT is the highest one filled, 17,
// which gives 18 slots. Slots without an object, such as DEFAULT_PALETTE, stay null, and larger
// indexes are refused by Stock.
constexpr int kStockCount = DEFAULT_GUI_FONT + 1;

std::array<std::shared_ptr<GdiObject>, kStockCount> MakeStockObjects() {
  std::array<std::shared_ptr<GdiObject>, kStockCount> stock{};
  stock[WHITE_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0});
  stock[LTGRAY_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_SOLID, RGB(192, 192, 192), 0});
  stock[GRAY_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_SOLID, RGB(128, 128, 128), 0});
  stock[DKGRAY_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_SOLID, RGB(64, 64, 64), 0});
  stock[BLACK_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_SOLID, RGB(0, 0, 0), 0});
  stock[NULL_BRUSH] = MakeStock<Brush>(LOGBRUSH{BS_NULL, 0, 0});
  stock[WHITE_PEN] = MakeStock<Pen>(LOGPEN{PS_SOLID, {1, 0}, RGB(255, 255, 255)});
  stock[BLACK_PEN] = MakeStock<Pen>(LOGPEN{PS_SOLID, {1, 0}, RGB(0, 0, 0)});
  stock[NULL_PEN] = MakeStock<Pen>(LOGPEN{PS_NULL, {1, 0}, 0});
  // Each index gets a font object of its own although the contents are equal, so the seven handles
  // differ.
  for (int index : {OEM_FIXED_FONT, ANSI_FIXED_FONT, ANSI_VAR_FONT, SYSTEM_FONT, DEVICE_DEFAULT_FONT,
                    SYSTEM_FIXED_FONT, DEFAULT_GUI_FONT}) {
    stock[index] = MakeStockFont(FW_NORMAL);
  }
  // The entries are made by hand rather than through AddObject, because AddObject calls
  // StockObjects, whose static is still being initialised at this point; entering it again from
  // the same thread is undefined behaviour.
  ObjectTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  for (const auto& object : stock) {
    if (object) table.objects[HandleOf(object.get())] = object;
  }
  return stock;
}

const std::array<std::shared_ptr<GdiObject>, kStockCount>& StockObjects() {
  static const auto stock = MakeStockObjects();  // made once, thread-safe
  return stock;
}

// Shared end of the GetObjectA cases. A null buffer asks for the record's full size; otherwise the
// record is cut to the caller's size, and the result is the number of bytes written. With a
// 16-byte record, a size of 10 copies 10 bytes and returns 10, a size of 100 copies 16, and zero
// or a negative size copies nothing.
template <class T>
int CopyOut(const T& record, int size, LPVOID buffer) {
  if (!buffer) return sizeof(T);
  const int copied = std::min<int>(size, sizeof(T));
  if (copied <= 0) return 0;
  std::memcpy(buffer, &record, copied);
  return copied;
}

// Fills the short BITMAP record or the longer DIBSECTION. Only a DIB section with a buffer large
// enough for the whole DIBSECTION gets the long form; a null buffer therefore reports the size of
// BITMAP, even for a DIB section.
int BitmapRecord(const Bitmap& bitmap, int size, LPVOID buffer) {
  const ImageView& view = bitmap.view;
  // The pixel address is given out for DIB sections only; other bitmaps report null.
  BITMAP bm{0, view.width, view.height, view.stride, 1, static_cast<WORD>(view.bitsPerPixel),
            bitmap.dib ? view.bits : nullptr};
  if (!bitmap.dib || !buffer || size < static_cast<int>(sizeof(DIBSECTION))) return CopyOut(bm, size, buffer);
  DIBSECTION section{};
  section.dsBm = bm;
  // The sign of the height carries the row order: positive for bottom-up rows, negative for
  // top-down ones.
  section.dsBmih = {sizeof(BITMAPINFOHEADER),
                    view.width,
                    view.bottomUp ? view.height : -view.height,
                    1,
                    static_cast<WORD>(view.bitsPerPixel),
                    BI_RGB,
                    static_cast<DWORD>(view.stride) * view.height,
                    0,
                    0,
                    static_cast<DWORD>(view.palette.size()),
                    0};
  return CopyOut(section, size, buffer);
}

}  // namespace

Bitmap::Bitmap(int width, int height, int bitsPerPixel, bool isDib) : GdiObject(OBJ_BITMAP), dib(isDib) {
  view.width = width;
  view.height = height;
  view.bitsPerPixel = bitsPerPixel;
  view.stride = ImageView::DibStride(width, bitsPerPixel);
  // A stride of 0 is DibStride's overflow signal. The product is taken in 64 bits so that it
  // cannot wrap before it is compared with the limit of 2^30 bytes.
  if (view.stride == 0 || static_cast<int64_t>(view.stride) * height > (int64_t{1} << 30)) throw std::bad_alloc();
  storage.assign(static_cast<size_t>(view.stride) * height, 0);
  // The view points into storage without owning it, so storage must not be resized afterwards, and
  // a copy of the view is good only while the bitmap lives.
  view.bits = storage.data();
  // Index 0 is black and 1 is white. Other depths start with an empty palette, and until one is
  // filled in, pixels of 4 or 8 bits read as black.
  if (bitsPerPixel == 1) view.palette = {{0, 0, 0, 0}, {255, 255, 255, 0}};
}

HGDIOBJ AddObject(std::shared_ptr<GdiObject> object) {
  // Must come before the lock: the first call builds the stock objects and locks the same mutex,
  // which is not recursive, so the thread would block itself.
  StockObjects();
  ObjectTable& table = Table();
  // Taken before the move below, which leaves the pointer empty.
  const HGDIOBJ handle = HandleOf(object.get());
  std::lock_guard<std::mutex> guard(table.lock);
  table.objects[handle] = std::move(object);
  return handle;
}

// The reference returned keeps the object alive after the lock is released, even if its handle is
// removed meanwhile. While it is held, the count is above one and DeleteObject refuses the object.
std::shared_ptr<GdiObject> FindObject(HGDIOBJ handle, DWORD type) {
  StockObjects();
  ObjectTable& table = Table();
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.objects.find(handle);
  if (found == table.objects.end() || (type != 0 && found->second->type != type)) return nullptr;
  return found->second;
}

std::shared_ptr<GdiObject> Stock(int index) {
  if (index < 0 || index >= kStockCount) return nullptr;
  return StockObjects()[index];
}

// Built apart from the stock array and not entered in the table here; every caller shares the one
// bitmap.
std::shared_ptr<Bitmap> DefaultBitmap() {
  static const auto bitmap = [] {
    auto made = std::make_shared<Bitmap>(1, 1, 1, false);
    made->stock = true;
    return made;
  }();
  return bitmap;
}

}  // namespace zefwin

using zefwin::AddObject;
using zefwin::Find;
using zefwin::FindObject;

namespace {

// A new object's handle, or null with ERROR_NOT_ENOUGH_MEMORY.
template <class Handle, class T, class... Args>
Handle Make(Args&&... args) {
  // The try covers both allocations, that of the object and that of its table entry.
  try {
    return static_cast<Handle>(AddObject(std::make_shared<T>(std::forward<Args>(args)...)));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

}  // namespace

HGDIOBJ WINAPI GetStockObject(int index) {
  const auto object = zefwin::Stock(index);
  return object ? zefwin::HandleOf(object.get()) : nullptr;
}

BOOL WINAPI DeleteObject(HGDIOBJ handle) {
  zefwin::ObjectTable& table = zefwin::Table();
  std::shared_ptr<zefwin::GdiObject> gone;  // destroyed after the lock is let go
  std::lock_guard<std::mutex> guard(table.lock);
  const auto found = table.objects.find(handle);
  if (found == table.objects.end()) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  if (found->second->stock) return TRUE;
  // The table's own reference counts as one. The lock is held, so no new reference can be handed
  // out by FindObject between this test and the erase.
  if (found->second.use_count() > 1) return FALSE;  // still selected into a DC
  gone = std::move(found->second);
  table.objects.erase(found);
  return TRUE;
}

DWORD WINAPI GetObjectType(HGDIOBJ handle) {
  const auto object = FindObject(handle);
  return object ? object->type : 0;
}

// The type tag, fixed when the object is constructed, is what makes each downcast valid. Regions
// have no record to copy and end in the default case as an invalid handle.
int WINAPI GetObjectA(HGDIOBJ handle, int size, LPVOID buffer) {
  const auto object = FindObject(handle);
  if (!object) {
    SetLastError(ERROR_INVALID_HANDLE);
    return 0;
  }
  switch (object->type) {
    case OBJ_PEN:
      return zefwin::CopyOut(static_cast<zefwin::Pen&>(*object).pen, size, buffer);
    case OBJ_BRUSH:
      return zefwin::CopyOut(static_cast<zefwin::Brush&>(*object).brush, size, buffer);
    case OBJ_FONT:
      return zefwin::CopyOut(static_cast<zefwin::Font&>(*object).font, size, buffer);
    case OBJ_BITMAP:
      return zefwin::BitmapRecord(static_cast<zefwin::Bitmap&>(*object), size, buffer);
    default:
      SetLastError(ERROR_INVALID_HANDLE);
      return 0;
  }
}

HPEN WINAPI CreatePen(int style, int width, COLORREF color) {
  if (style < PS_SOLID || style > PS_INSIDEFRAME) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  // Widths below 1 are raised to 1, so a pen of width 0 is stored as one pixel wide. The width
  // sits in the x member of a POINT; y stays 0.
  return Make<HPEN, zefwin::Pen>(LOGPEN{static_cast<UINT>(style), {std::max(width, 1), 0}, color});
}

HBRUSH WINAPI CreateSolidBrush(COLORREF color) {
  return Make<HBRUSH, zefwin::Brush>(LOGBRUSH{BS_SOLID, color, 0});
}

HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color) {
  if (hatch < HS_HORIZONTAL || hatch > HS_DIAGCROSS) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  return Make<HBRUSH, zefwin::Brush>(LOGBRUSH{BS_HATCHED, color, static_cast<ULONG_PTR>(hatch)});
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
  if (!font) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  LOGFONTA copy = *font;
  // The caller's name may fill the array with no terminator. Ending the copy here keeps at most
  // LF_FACESIZE - 1 characters, and the caller's record is left as it was.
  copy.lfFaceName[LF_FACESIZE - 1] = '\0';
  return Make<HFONT, zefwin::Font>(copy);
}

HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                         DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                         DWORD quality, DWORD pitchAndFamily, LPCSTR faceName) {
  LOGFONTA font{height,
                width,
                escapement,
                orientation,
                weight,
                static_cast<BYTE>(italic),
                static_cast<BYTE>(underline),
                static_cast<BYTE>(strikeOut),
                static_cast<BYTE>(charSet),
                static_cast<BYTE>(outPrecision),
                static_cast<BYTE>(clipPrecision),
                static_cast<BYTE>(quality),
                static_cast<BYTE>(pitchAndFamily),
                {}};
  // The array starts zeroed and the last byte is never written, so a long name is cut but still
  // terminated. A null name leaves the face empty.
  if (faceName) std::strncpy(font.lfFaceName, faceName, LF_FACESIZE - 1);
  return CreateFontIndirectA(&font);
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
  auto region = std::make_shared<zefwin::Region>();
  // Corners may come in any order: (10, 10, 0, 0) becomes {0, 0, 10, 10}. An empty rectangle is
  // not stored, since an empty list is how a region says that it covers nothing.
  const RECT rect{std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom)};
  if (!zefwin::RectEmpty(rect)) region->rects.push_back(rect);
  try {
    return static_cast<HRGN>(AddObject(std::move(region)));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect) {
  return rect ? CreateRectRgn(rect->left, rect->top, rect->right, rect->bottom) : nullptr;
}

int WINAPI CombineRgn(HRGN target, HRGN first, HRGN second, int mode) {
  const auto to = Find<zefwin::Region>(target, OBJ_REGION);
  const auto a = Find<zefwin::Region>(first, OBJ_REGION);
  // A copy has no use for the second region, so the first stands in for it and the null check
  // below passes whatever handle was given.
  const auto b = mode == RGN_COPY ? a : Find<zefwin::Region>(second, OBJ_REGION);
  if (!to || !a || !b || mode < RGN_AND || mode > RGN_COPY) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return ERROR;
  }
  // The target may also be one of the sources: Combine builds a new list and only then is the old
  // one replaced.
  to->rects = mode == RGN_COPY ? a->rects : zefwin::Combine(a->rects, b->rects, mode);
  return zefwin::Complexity(to->rects);
}

BOOL WINAPI PtInRegion(HRGN region, int x, int y) {
  const auto found = Find<zefwin::Region>(region, OBJ_REGION);
  return found && zefwin::Contains(found->rects, x, y);
}

// The result is the region's complexity, not a success flag; an empty region gives a zero box and
// NULLREGION, while a bad handle or null box gives ERROR.
int WINAPI GetRgnBox(HRGN region, LPRECT box) {
  const auto found = Find<zefwin::Region>(region, OBJ_REGION);
  if (!found || !box) return ERROR;
  *box = zefwin::Box(found->rects);
  return zefwin::Complexity(found->rects);
}
