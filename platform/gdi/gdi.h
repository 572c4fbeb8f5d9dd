// Drawing on memory bitmaps: device contexts, pens, brushes, fonts,
// bitmaps, rectangle regions, shapes, blits and text, and pictures of
// windows as PNG files.
//
// Every surface is a bitmap in memory. A window draws into a 32-bit surface
// of its own, the size of its client area (GetDC, BeginPaint), kept until
// the window is gone; the screen (GetDC of null) is one more surface of the
// screen's size. Colours are COLORREF (0x00BBGGRR); 32-bit pixels are kept
// as a DIB keeps them (blue, green, red, alpha in memory).
//
// Text is one built-in bitmap font of 6 by 13 pixel cells (printable ASCII;
// other bytes show as a box). A font's height picks a whole multiple of the
// cell; a weight of FW_BOLD or more draws each column twice.
//
// Objects and device contexts may be made on any thread; one device
// context is drawn on by one thread at a time, as on Windows.
#pragma once

#include "win32/types.h"
#include "winui/user_types.h"

ZEFWIN_DECLARE_HANDLE(HPEN);
ZEFWIN_DECLARE_HANDLE(HRGN);
ZEFWIN_DECLARE_HANDLE(HPALETTE);
typedef HANDLE HGDIOBJ;

#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | ((WORD)((BYTE)(g)) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFul
#define GDI_ERROR 0xFFFFFFFFul
#define HGDI_ERROR ((HANDLE)(LONG_PTR)-1)

// Object types (GetObjectType).
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_DC 3
#define OBJ_FONT 6
#define OBJ_BITMAP 7
#define OBJ_REGION 8
#define OBJ_MEMDC 10

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define OEM_FIXED_FONT 10
#define ANSI_FIXED_FONT 11
#define ANSI_VAR_FONT 12
#define SYSTEM_FONT 13
#define DEVICE_DEFAULT_FONT 14
#define SYSTEM_FIXED_FONT 16
#define DEFAULT_GUI_FONT 17

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// GetDeviceCaps.
#define TECHNOLOGY 2
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define NUMCOLORS 24
#define LOGPIXELSX 88
#define LOGPIXELSY 90
#define DT_RASDISPLAY 1

// Regions.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3
#define RGN_AND 1
#define RGN_OR 2
#define RGN_XOR 3
#define RGN_DIFF 4
#define RGN_COPY 5

// Raster operations of the blits: the result of pattern, source and
// destination as a truth table in bits 16-23.
#define SRCCOPY 0x00CC0020ul
#define SRCPAINT 0x00EE0086ul
#define SRCAND 0x008800C6ul
#define SRCINVERT 0x00660046ul
#define SRCERASE 0x00440328ul
#define NOTSRCCOPY 0x00330008ul
#define MERGECOPY 0x00C000CAul
#define PATCOPY 0x00F00021ul
#define PATINVERT 0x005A0049ul
#define DSTINVERT 0x00550009ul
#define BLACKNESS 0x00000042ul
#define WHITENESS 0x00FF0062ul

// Pens and brushes.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_DOT 2
#define PS_DASHDOT 3
#define PS_DASHDOTDOT 4
#define PS_NULL 5
#define PS_INSIDEFRAME 6
#define BS_SOLID 0
#define BS_NULL 1
#define BS_HOLLOW BS_NULL
#define BS_HATCHED 2
#define HS_HORIZONTAL 0
#define HS_VERTICAL 1
#define HS_FDIAGONAL 2
#define HS_BDIAGONAL 3
#define HS_CROSS 4
#define HS_DIAGCROSS 5
#define ALTERNATE 1
#define WINDING 2

// Bitmaps.
#define BI_RGB 0
#define DIB_RGB_COLORS 0
#define DIB_PAL_COLORS 1

// Fonts and text.
#define FW_DONTCARE 0
#define FW_NORMAL 400
#define FW_BOLD 700
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define LF_FACESIZE 32
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u
#define DT_END_ELLIPSIS 0x00008000u

// Edges.
#define BDR_RAISEDOUTER 0x0001u
#define BDR_SUNKENOUTER 0x0002u
#define BDR_RAISEDINNER 0x0004u
#define BDR_SUNKENINNER 0x0008u
#define EDGE_RAISED (BDR_RAISEDOUTER | BDR_RAISEDINNER)
#define EDGE_SUNKEN (BDR_SUNKENOUTER | BDR_SUNKENINNER)
#define EDGE_ETCHED (BDR_SUNKENOUTER | BDR_RAISEDINNER)
#define EDGE_BUMP (BDR_RAISEDOUTER | BDR_SUNKENINNER)
#define BF_LEFT 0x0001u
#define BF_TOP 0x0002u
#define BF_RIGHT 0x0004u
#define BF_BOTTOM 0x0008u
#define BF_RECT (BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM)
#define BF_MIDDLE 0x0800u
#define BF_ADJUST 0x2000u
#define BF_FLAT 0x4000u
#define BF_MONO 0x8000u

// System colours.
#define COLOR_SCROLLBAR 0
#define COLOR_BACKGROUND 1
#define COLOR_ACTIVECAPTION 2
#define COLOR_INACTIVECAPTION 3
#define COLOR_MENU 4
#define COLOR_WINDOW 5
#define COLOR_WINDOWFRAME 6
#define COLOR_MENUTEXT 7
#define COLOR_WINDOWTEXT 8
#define COLOR_CAPTIONTEXT 9
#define COLOR_ACTIVEBORDER 10
#define COLOR_INACTIVEBORDER 11
#define COLOR_APPWORKSPACE 12
#define COLOR_HIGHLIGHT 13
#define COLOR_HIGHLIGHTTEXT 14
#define COLOR_BTNFACE 15
#define COLOR_BTNSHADOW 16
#define COLOR_GRAYTEXT 17
#define COLOR_BTNTEXT 18
#define COLOR_INACTIVECAPTIONTEXT 19
#define COLOR_BTNHIGHLIGHT 20
#define COLOR_3DDKSHADOW 21
#define COLOR_3DLIGHT 22
#define COLOR_INFOTEXT 23
#define COLOR_INFOBK 24
#define COLOR_HOTLIGHT 26
#define COLOR_3DFACE COLOR_BTNFACE
#define COLOR_3DSHADOW COLOR_BTNSHADOW
#define COLOR_3DHIGHLIGHT COLOR_BTNHIGHLIGHT

typedef struct tagLOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;
  COLORREF lopnColor;
} LOGPEN;
static_assert(sizeof(LOGPEN) == 16, "LOGPEN keeps its layout");

typedef struct tagLOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
} LOGBRUSH;
static_assert(sizeof(LOGBRUSH) == 12, "LOGBRUSH keeps its layout");

typedef struct tagLOGFONTA {
  LONG lfHeight;
  LONG lfWidth;
  LONG lfEscapement;
  LONG lfOrientation;
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  CHAR lfFaceName[LF_FACESIZE];
} LOGFONTA, *LPLOGFONTA;
static_assert(sizeof(LOGFONTA) == 60, "LOGFONTA keeps its layout");

typedef struct tagTEXTMETRICA {
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
} TEXTMETRICA, *LPTEXTMETRICA;
static_assert(sizeof(TEXTMETRICA) == 56, "TEXTMETRICA keeps its layout");

typedef struct tagBITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;
} BITMAP;
static_assert(sizeof(BITMAP) == 24, "BITMAP keeps its layout");

typedef struct tagRGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
} RGBQUAD;

typedef struct tagBITMAPINFOHEADER {
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;
  WORD biPlanes;
  WORD biBitCount;
  DWORD biCompression;
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
} BITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40, "BITMAPINFOHEADER keeps its layout");

typedef struct tagBITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
} BITMAPINFO;

typedef struct tagDIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
} DIBSECTION;
static_assert(sizeof(DIBSECTION) == 84, "DIBSECTION keeps its layout");

typedef struct _BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
} BLENDFUNCTION;
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01

typedef struct tagPAINTSTRUCT {
  HDC hdc;
  BOOL fErase;
  RECT rcPaint;
  BOOL fRestore;
  BOOL fIncUpdate;
  BYTE rgbReserved[32];
} PAINTSTRUCT, *LPPAINTSTRUCT;
static_assert(sizeof(PAINTSTRUCT) == 64, "PAINTSTRUCT keeps its layout");

// Device contexts. A memory DC starts with a 1 by 1 monochrome bitmap, the
// black pen, the white brush and the system font.
ZEFWIN_API HDC WINAPI CreateCompatibleDC(HDC dc);
ZEFWIN_API BOOL WINAPI DeleteDC(HDC dc);
// The window's own surface (null: the screen), resized to the client area
// when that changed (what was drawn stays at the top left).
ZEFWIN_API HDC WINAPI GetDC(HWND window);
ZEFWIN_API int WINAPI ReleaseDC(HWND window, HDC dc);
// The whole client area is painted each time (there is no update region):
// sends WM_ERASEBKGND, whose answer 0 sets fErase.
ZEFWIN_API HDC WINAPI BeginPaint(HWND window, LPPAINTSTRUCT paint);
ZEFWIN_API BOOL WINAPI EndPaint(HWND window, const PAINTSTRUCT* paint);
ZEFWIN_API int WINAPI SaveDC(HDC dc);
// A positive level, or a negative one counted back from the last saved.
ZEFWIN_API BOOL WINAPI RestoreDC(HDC dc, int saved);
ZEFWIN_API int WINAPI GetDeviceCaps(HDC dc, int index);

// Objects. An object selected into a DC (or kept in one of its saved
// states) is not deleted: DeleteObject answers FALSE. Stock objects are
// never deleted and DeleteObject of one answers TRUE.
ZEFWIN_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
ZEFWIN_API BOOL WINAPI DeleteObject(HGDIOBJ object);
ZEFWIN_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
ZEFWIN_API DWORD WINAPI GetObjectType(HGDIOBJ object);
ZEFWIN_API HGDIOBJ WINAPI GetStockObject(int index);
ZEFWIN_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);

ZEFWIN_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF color);
ZEFWIN_API COLORREF WINAPI GetTextColor(HDC dc);
ZEFWIN_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF color);
ZEFWIN_API COLORREF WINAPI GetBkColor(HDC dc);
ZEFWIN_API int WINAPI SetBkMode(HDC dc, int mode);
ZEFWIN_API int WINAPI GetBkMode(HDC dc);
ZEFWIN_API int WINAPI SetPolyFillMode(HDC dc, int mode);
ZEFWIN_API BOOL WINAPI SetViewportOrgEx(HDC dc, int x, int y, LPPOINT old);
ZEFWIN_API BOOL WINAPI OffsetViewportOrgEx(HDC dc, int dx, int dy, LPPOINT old);
ZEFWIN_API BOOL WINAPI GetViewportOrgEx(HDC dc, LPPOINT origin);

// Regions of rectangles, in device coordinates.
ZEFWIN_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
ZEFWIN_API HRGN WINAPI CreateRectRgnIndirect(LPCRECT rect);
ZEFWIN_API int WINAPI CombineRgn(HRGN target, HRGN first, HRGN second, int mode);
ZEFWIN_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
ZEFWIN_API int WINAPI GetRgnBox(HRGN region, LPRECT box);
// A copy of the region becomes the clip; null removes the clip.
ZEFWIN_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
ZEFWIN_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
ZEFWIN_API int WINAPI ExcludeClipRect(HDC dc, int left, int top, int right, int bottom);
ZEFWIN_API int WINAPI GetClipBox(HDC dc, LPRECT box);

// Bitmaps. CreateCompatibleBitmap of a memory DC that holds a monochrome
// bitmap is monochrome, as on Windows; otherwise 32 bits.
ZEFWIN_API HBITMAP WINAPI CreateCompatibleBitmap(HDC dc, int width, int height);
ZEFWIN_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
// 1, 4, 8, 24 and 32 bits, BI_RGB, DIB_RGB_COLORS; a negative height is
// top-down. The bits are the bitmap's own, zeroed.
ZEFWIN_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section,
                                           DWORD offset);
// The source's origin is its bottom-left corner for a bottom-up DIB.
ZEFWIN_API int WINAPI SetDIBitsToDevice(HDC dc, int x, int y, DWORD width, DWORD height, int sourceX, int sourceY,
                                        UINT startScan, UINT lines, const void* bits, const BITMAPINFO* info,
                                        UINT usage);
ZEFWIN_API int WINAPI StretchDIBits(HDC dc, int x, int y, int width, int height, int sourceX, int sourceY,
                                    int sourceWidth, int sourceHeight, const void* bits, const BITMAPINFO* info,
                                    UINT usage, DWORD rop);
ZEFWIN_API BOOL WINAPI BitBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                              DWORD rop);
// Nearest pixel; a negative width or height mirrors.
ZEFWIN_API BOOL WINAPI StretchBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                                  int sourceWidth, int sourceHeight, DWORD rop);
ZEFWIN_API BOOL WINAPI PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
ZEFWIN_API BOOL WINAPI TransparentBlt(HDC dc, int x, int y, int width, int height, HDC source, int sourceX,
                                      int sourceY, int sourceWidth, int sourceHeight, UINT transparent);
ZEFWIN_API BOOL WINAPI AlphaBlend(HDC dc, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                                  int sourceWidth, int sourceHeight, BLENDFUNCTION blend);
// CLR_INVALID outside the bitmap or the clip.
ZEFWIN_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
ZEFWIN_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF color);
// A BITMAP resource of the module, as a DIB section.
ZEFWIN_API HBITMAP WINAPI LoadBitmapA(HINSTANCE module, LPCSTR name);

// Pens, brushes and shapes. Shapes exclude their right and bottom edges;
// a line does not draw its last point. Dashed and dotted pens are one
// pixel wide; their gaps take the background colour in OPAQUE mode.
ZEFWIN_API HPEN WINAPI CreatePen(int style, int width, COLORREF color);
ZEFWIN_API HBRUSH WINAPI CreateSolidBrush(COLORREF color);
ZEFWIN_API HBRUSH WINAPI CreateHatchBrush(int hatch, COLORREF color);
ZEFWIN_API DWORD WINAPI GetSysColor(int index);
// One brush per system colour, never deleted.
ZEFWIN_API HBRUSH WINAPI GetSysColorBrush(int index);
ZEFWIN_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT old);
ZEFWIN_API BOOL WINAPI LineTo(HDC dc, int x, int y);
ZEFWIN_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
ZEFWIN_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
ZEFWIN_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
ZEFWIN_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
// A brush, or a system colour index plus one.
ZEFWIN_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
ZEFWIN_API int WINAPI FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
ZEFWIN_API BOOL WINAPI InvertRect(HDC dc, const RECT* rect);
ZEFWIN_API BOOL WINAPI DrawEdge(HDC dc, LPRECT rect, UINT edge, UINT flags);
// Every other pixel of the border inverted; a second call undoes it.
ZEFWIN_API BOOL WINAPI DrawFocusRect(HDC dc, const RECT* rect);

// Fonts and text.
ZEFWIN_API HFONT WINAPI CreateFontA(int height, int width, int escapement, int orientation, int weight,
                                    DWORD italic, DWORD underline, DWORD strikeOut, DWORD charSet,
                                    DWORD outPrecision, DWORD clipPrecision, DWORD quality, DWORD pitchAndFamily,
                                    LPCSTR faceName);
ZEFWIN_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);
ZEFWIN_API BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
ZEFWIN_API BOOL WINAPI GetTextMetricsA(HDC dc, LPTEXTMETRICA metrics);
ZEFWIN_API BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
ZEFWIN_API BOOL WINAPI ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length,
                                   const INT* advances);
// "&" underlines the next character unless DT_NOPREFIX ("&&" is one "&").
// Answers the height of the text; DT_CALCRECT only measures.
ZEFWIN_API int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

namespace zefwin {

// Drops a window's surface; for the window core when a window is destroyed.
ZEFWIN_EXPORT void DropWindowSurface(HWND window);
// A PNG (8-bit RGB) of the window's client area at `path`, a path of the
// host's own file system: its own surface (black where it never drew) with
// its visible children's drawn over it at their places. False with
// ERROR_INVALID_WINDOW_HANDLE for no window, ERROR_WRITE_FAULT when the
// file cannot be written.
ZEFWIN_EXPORT bool SaveWindowPicture(HWND window, const char* path);

}  // namespace zefwin
