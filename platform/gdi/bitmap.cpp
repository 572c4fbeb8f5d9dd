// Making bitmaps: compatible ones, monochrome and colour ones from bits,
// DIB sections, and a module's BITMAP resources.
#include <cstring>

#include "gdi/device_context.h"
#include "gdi/dib.h"
#include "win32/error.h"
#include "win32/resource.h"

namespace zefwin {
namespace {

HBITMAP Add(std::shared_ptr<Bitmap> bitmap) { return static_cast<HBITMAP>(AddObject(std::move(bitmap))); }

// Sets the last error itself, so callers just return null.
bool ValidSize(int width, int height) {
  if (width > 0 && height > 0) return true;
  SetLastError(ERROR_INVALID_PARAMETER);
  return false;
}

// Copies rows of `from` (DIB rows of the same depth, padded to `rowBytes`)
// into the bitmap from its top row down.
void CopyRows(Bitmap& bitmap, const uint8_t* from, size_t rowBytes) {
  ImageView& view = bitmap.view;
  // The two sides may pad their rows differently, so only the bytes both have are copied; each
  // side then advances by its own row length.
  const size_t used = std::min<size_t>(rowBytes, view.stride);
  for (int y = 0; y < view.height; ++y) {
    std::memcpy(view.bits + static_cast<size_t>(y) * view.stride, from + static_cast<size_t>(y) * rowBytes, used);
  }
}

}  // namespace
}  // namespace zefwin

HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits) {
  if (!zefwin::ValidSize(width, height)) return nullptr;
  // Only monochrome and 32-bit bitmaps are made here; other depths are refused, not converted.
  if (planes != 1 || (bitsPerPixel != 1 && bitsPerPixel != 32)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  try {
    // A bitmap of bits is top-down, its rows padded to two bytes.
    auto bitmap = std::make_shared<zefwin::Bitmap>(width, height, static_cast<int>(bitsPerPixel), false);
    // CopyRows works in memory order, so the first row given is the top one only if the view is
    // marked top-down.
    bitmap->view.bottomUp = false;
    if (bits) {
      // 17 monochrome pixels need (17 + 15) / 16 * 2 = 4 bytes, and 10 need 2.
      const size_t rowBytes = (static_cast<size_t>(width) * bitsPerPixel + 15) / 16 * 2;
      zefwin::CopyRows(*bitmap, static_cast<const uint8_t*>(bits), rowBytes);
    }
    return zefwin::Add(std::move(bitmap));
  } catch (const std::bad_alloc&) {
    // Running out of memory becomes an error code here, so no C++ exception leaves the API
    // function.
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height) {
  zefwin::DeviceContext* found = zefwin::FindDc(dc);
  if (!found) return nullptr;
  // The depth follows the bitmap now selected into the DC, so a DC holding a monochrome bitmap
  // gives another monochrome one.
  return CreateBitmap(width, height, 1, found->state.bitmap->Monochrome() ? 1 : 32, nullptr);
}

HBITMAP WINAPI CreateDIBSection(HDC, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared before the checks, so that a failed call leaves the caller with null and no stale
  // pointer.
  if (bits) *bits = nullptr;
  std::optional<zefwin::ImageView> layout = zefwin::ReadDibLayout(info, usage);
  if (!layout) return nullptr;
  if (section) {
    SetLastError(ERROR_CALL_NOT_IMPLEMENTED);  // no file mappings to place bits in
    return nullptr;
  }
  try {
    auto bitmap = std::make_shared<zefwin::Bitmap>(layout->width, layout->height, layout->bitsPerPixel, true);
    bitmap->view.bottomUp = layout->bottomUp;
    bitmap->view.palette = std::move(layout->palette);
    // Points into the bitmap's own bits: what the caller writes there is the image itself, and the
    // pointer is good only while the bitmap lives.
    if (bits) *bits = bitmap->view.bits;
    return zefwin::Add(std::move(bitmap));
  } catch (const std::bad_alloc&) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
}

HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name) {
  const std::span<const uint8_t> bytes = zefwin::ResourceBytes(module, RT_BITMAP, name);
  if (bytes.empty()) return nullptr;
  const auto* info = reinterpret_cast<const BITMAPINFO*>(bytes.data());
  const std::optional<zefwin::ImageView> layout = zefwin::ReadDibLayout(info, DIB_RGB_COLORS, bytes.size());
  if (!layout) return nullptr;
  const size_t offset = zefwin::DibHeaderBytes(info);
  // The copy below reads stride * height bytes, so a resource cut short is refused before a bitmap
  // is made: 10 rows of 4 bytes need 40 after the header.
  if (bytes.size() - offset < static_cast<size_t>(layout->stride) * layout->height) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  void* bits = nullptr;
  const HBITMAP bitmap = CreateDIBSection(nullptr, info, DIB_RGB_COLORS, &bits, nullptr, 0);
  // The section was made from the same header and has its row order, so the rows go over as one
  // block, with no flipping.
  if (bitmap) std::memcpy(bits, bytes.data() + offset, static_cast<size_t>(layout->stride) * layout->height);
  return bitmap;
}
