// Windows draw on surfaces of their client size through GetDC and
// BeginPaint, and a picture of a window shows it with its children.
#include <gtest/gtest.h>
#include <png.h>

#include <vector>

#include "gdi/gdi.h"
#include "support/temp_root.h"
#include "winui/winui.h"

namespace {

// Tests drawing on windows of one class that SetUp registers and TearDown unregisters. Make
// creates a visible window and remembers its handle, and Fill colours its client area through a DC
// of its own. The tests then read the pixels back through another DC, or from a PNG that
// SaveWindowPicture wrote, so a pass means the drawing outlived the DC that made it. Procedure
// answers each erase message from a counter shared by all tests.
class WindowSurfaces : public zeftest::RootTest {
 protected:
  static constexpr const char* kClass = "ZefGdiWindow";

  void SetUp() override {
    WNDCLASSA info{};
    info.lpfnWndProc = Procedure;
    info.hInstance = Instance();
    info.lpszClassName = kClass;
    ASSERT_NE(RegisterClassA(&info), 0);
  }
  void TearDown() override {
    // Windows go before the class, because a class with live windows cannot be unregistered.
    // IsWindow skips handles that are already gone, such as children destroyed together with their
    // parent.
    for (HWND window : made_) {
      if (IsWindow(window)) DestroyWindow(window);
    }
    EXPECT_TRUE(UnregisterClassA(kClass, Instance()));
  }
  static HINSTANCE Instance() { return reinterpret_cast<HINSTANCE>(0x5100); }

  // Without a parent the window is a borderless popup, so its client area is the full width by
  // height that the tests count pixels in. With a parent, x and y are relative to the parent's
  // client area.
  HWND Make(HWND parent, int x, int y, int width, int height) {
    const DWORD style = (parent ? WS_CHILD : WS_POPUP) | WS_VISIBLE;
    const HWND window = CreateWindowExA(0, kClass, "", style, x, y, width, height, parent, nullptr, Instance(), nullptr);
    EXPECT_NE(window, nullptr);
    made_.push_back(window);
    return window;
  }
  void Fill(HWND window, COLORREF color) {
    const HDC dc = GetDC(window);
    RECT client{};
    GetClientRect(window, &client);
    const HBRUSH brush = CreateSolidBrush(color);
    FillRect(dc, &client, brush);
    DeleteObject(brush);
    EXPECT_EQ(ReleaseDC(window, dc), 1);
  }

  static LRESULT CALLBACK Procedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // Zero says the background was not erased, and BeginPaint passes that on as a TRUE fErase.
    if (message == WM_ERASEBKGND) return erases_++ % 2;  // answers 0, then 1, ...
    return DefWindowProcA(window, message, wParam, lParam);
  }

  // Static because the window procedure has no fixture object to reach. It keeps its value between
  // tests, so a test that depends on the order of answers sets it to 0 first.
  static inline int erases_ = 0;
  std::vector<HWND> made_;
};

TEST_F(WindowSurfaces, DrawingStaysOnTheWindowAcrossDcs) {
  const HWND window = Make(nullptr, 0, 0, 8, 6);
  Fill(window, RGB(10, 20, 30));
  const HDC again = GetDC(window);
  EXPECT_EQ(GetPixel(again, 7, 5), RGB(10, 20, 30));
  EXPECT_EQ(GetPixel(again, 8, 5), CLR_INVALID);  // the client area ends there
  EXPECT_EQ(GetDeviceCaps(again, BITSPIXEL), 32);
  // A window DC takes no bitmap.
  const HBITMAP bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(again, bitmap), nullptr);
  EXPECT_EQ(ReleaseDC(nullptr, again), 0);  // not the screen's
  // The refused release above must leave the DC valid, or this one could not succeed.
  EXPECT_EQ(ReleaseDC(window, again), 1);
  DeleteObject(bitmap);
}

TEST_F(WindowSurfaces, TheScreenIsOneSurfaceOfTheScreensSize) {
  const HDC dc = GetDC(nullptr);
  ASSERT_NE(dc, nullptr);
  const int width = GetDeviceCaps(dc, HORZRES);
  const int height = GetDeviceCaps(dc, VERTRES);
  // The last valid pixel is one less than the size in each direction; x equal to width is already
  // outside.
  SetPixel(dc, width - 1, height - 1, RGB(1, 2, 3));
  EXPECT_EQ(GetPixel(dc, width, height - 1), CLR_INVALID);
  EXPECT_EQ(ReleaseDC(nullptr, dc), 1);
  const HDC again = GetDC(nullptr);
  EXPECT_EQ(GetPixel(again, width - 1, height - 1), RGB(1, 2, 3));
  ReleaseDC(nullptr, again);
}

TEST_F(WindowSurfaces, ResizingKeepsWhatWasDrawnAtTheTopLeft) {
  const HWND window = Make(nullptr, 0, 0, 4, 4);
  Fill(window, RGB(0, 0, 0));
  // From 4 by 4 to 6 by 2: (3, 1) lies in both sizes, (5, 1) only in the new one, and (3, 2) only
  // in the old one.
  ASSERT_TRUE(SetWindowPos(window, nullptr, 0, 0, 6, 2, SWP_NOZORDER | SWP_NOMOVE));
  const HDC dc = GetDC(window);
  EXPECT_EQ(GetPixel(dc, 3, 1), RGB(0, 0, 0));
  EXPECT_EQ(GetPixel(dc, 5, 1), RGB(0, 0, 0));  // new pixels start black as well
  EXPECT_EQ(GetPixel(dc, 3, 2), CLR_INVALID);
  ReleaseDC(window, dc);
}

TEST_F(WindowSurfaces, BeginPaintCoversTheClientAndReportsTheErase) {
  const HWND window = Make(nullptr, 0, 0, 5, 3);
  // Reset after Make, since creating the window may already have used up answers. The first pass
  // then gets 0 and the second gets 1.
  erases_ = 0;
  // Nothing invalidates the window between the passes, yet both expect the whole 5 by 3 client and
  // a fresh erase message.
  for (BOOL erased : {TRUE, FALSE}) {
    PAINTSTRUCT paint{};
    const HDC dc = BeginPaint(window, &paint);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(paint.hdc, dc);
    EXPECT_EQ(paint.fErase, erased);
    EXPECT_EQ(paint.rcPaint.right, 5);
    EXPECT_EQ(paint.rcPaint.bottom, 3);
    EXPECT_TRUE(EndPaint(window, &paint));
    EXPECT_EQ(GetPixel(dc, 0, 0), CLR_INVALID);  // the DC is gone
  }
  PAINTSTRUCT paint{};
  EXPECT_EQ(BeginPaint(nullptr, &paint), nullptr);
}

TEST_F(WindowSurfaces, PictureShowsTheWindowWithItsChildren) {
  const HWND parent = Make(nullptr, 0, 0, 6, 4);
  // The child covers columns 2 to 4 and rows 1 to 2 of the parent, so (4, 2) below is its last
  // pixel and (5, 3) is parent again.
  const HWND child = Make(parent, 2, 1, 3, 2);
  const HWND hidden = Make(parent, 0, 0, 1, 1);
  Fill(parent, RGB(255, 0, 0));
  Fill(child, RGB(0, 0, 255));
  Fill(hidden, RGB(0, 255, 0));
  // Hidden only after it was filled, so its green pixel exists and must be left out of the
  // picture.
  ShowWindow(hidden, SW_HIDE);
  const std::string path = root_.Folder() + "/window.png";
  ASSERT_TRUE(zefwin::SaveWindowPicture(parent, path.c_str()));

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  ASSERT_TRUE(png_image_begin_read_from_file(&image, path.c_str()));
  // Set after the header is read and before PNG_IMAGE_SIZE, which works out the buffer from it: 6
  // * 4 * 3 = 72 bytes.
  image.format = PNG_FORMAT_RGB;
  ASSERT_EQ(image.width, 6u);
  ASSERT_EQ(image.height, 4u);
  std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
  ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
  auto at = [&](int x, int y) {
    // Rows are packed without padding: (4, 2) starts at byte (2 * 6 + 4) * 3 = 48.
    const uint8_t* p = &rgb[(y * 6 + x) * 3];
    return RGB(p[0], p[1], p[2]);
  };
  EXPECT_EQ(at(0, 0), RGB(255, 0, 0));  // the hidden child is not shown
  EXPECT_EQ(at(1, 1), RGB(255, 0, 0));
  EXPECT_EQ(at(2, 1), RGB(0, 0, 255));
  EXPECT_EQ(at(4, 2), RGB(0, 0, 255));
  EXPECT_EQ(at(5, 3), RGB(255, 0, 0));

  EXPECT_FALSE(zefwin::SaveWindowPicture(parent, (root_.Folder() + "/no/such/folder/x.png").c_str()));
  DestroyWindow(parent);
  EXPECT_FALSE(zefwin::SaveWindowPicture(parent, path.c_str()));
}

}  // namespace
