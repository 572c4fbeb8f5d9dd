// The outside image-processing component: COM classes that clean up and
// search scanned pages. Its objects are made with CoCreateInstance by the
// class identifiers below and reached through interfaces whose method
// positions are fixed (0 to 2 are IUnknown's); the positions the module
// does not use are kept by unused slots that answer E_NOTIMPL.
//
// What the stand-in's classes do (plain and deterministic, all on 8-bit
// samples internally; 0 is black):
// - An image source wraps an image object of the kit runtime (LK1.dll, which
//   must be loaded in the process: without it no class is registered). A
//   pipe image is an image with the detections found on it; its kit module
//   record is a kit source element ("FROMZEFM") on a kit image of its own.
// - A filter chain runs its filters in order on a copy of the image. Its
//   settings text lists the filters, "|" between them, each as its name with
//   its own settings text in parentheses: "Deskew(fill=16777215;direction=2)|Invert()".
// - Filters take settings texts of "key=value" pairs separated by ";";
//   unknown keys are kept and given back. Their names are the FILTER_NAME_
//   texts below.
//   Deskew: measures the slant of the top edge of the dark content (a least
//     squares line through each column's first dark pixel) and turns the
//     page about its centre so that the edge is level; "fill" (RGB) fills
//     the corners; "direction" 1 only lifts a right end that sags, 3 only
//     lowers one that rises, 2 corrects both.
//   BlackOverscanRemoval: trims each border while its outermost row or column
//     is dark: more than threshold percent of its pixels below contrast
//     percent of mid grey (the grey threshold and contrast for one sample,
//     the colour ones for three; a pixel's value is the mean of its samples).
//   Invert, Despeckle (one-sample images): swap black and white; clear every
//     black pixel without a black neighbour among its four.
//   Bar-code detection: finds the stand-in's own test code on the middle row
//     of the image: dark bars, the narrowest one unit wide, a bar of two
//     units or more being a 1 and a narrower one a 0, eight bars (most
//     significant first) to a character. Eight or more bars make one result
//     "Barcode", an IBarcodeResult: the text, the type bits (the lowest bit
//     of the filter's type mask, 0x20 without a mask) and the bars' box
//     left, top, right, bottom (the middle row for top and bottom).
//   Patch-code detection: a middle row of two, three or four dark bars, and
//     nothing else dark on it, makes one result "Patchcode" whose value is
//     the text "2", "3" or "T".
// - The filter configurator shows no window: it answers as the test scripted
//   (ZefComScriptConfigurator), by default as a user who pressed Cancel.
#pragma once

#include "com/com.h"

#define ZEF_COM_UNUSED_SLOT(n) \
  virtual HRESULT WINAPI Unused##n() { return E_NOTIMPL; }

ZEF_COM_INTERFACES_BEGIN

// Positions 3 to 6 of every interface of the component.
struct IImagingObject : IUnknown {
  ZEF_COM_UNUSED_SLOT(3)
  ZEF_COM_UNUSED_SLOT(4)
  ZEF_COM_UNUSED_SLOT(5)
  ZEF_COM_UNUSED_SLOT(6)
};

struct IImageFilter : IImagingObject {
  virtual HRESULT WINAPI GetName(BSTR* name) = 0;                       // 7
  virtual HRESULT WINAPI Copy(IImageFilter** filter) = 0;               // 8
  virtual HRESULT WINAPI GetSettings(BSTR* text) = 0;                   // 9
  virtual HRESULT WINAPI SetSettings(BSTR text) = 0;                    // 10
};

struct IPipeImage;

struct IImageFilterChain : IImagingObject {
  ZEF_COM_UNUSED_SLOT(7)
  virtual HRESULT WINAPI Item(LONG position, IImageFilter** filter) = 0;  // 8, from 1
  ZEF_COM_UNUSED_SLOT(9)
  virtual HRESULT WINAPI Count(LONG* count) = 0;                                // 10
  virtual HRESULT WINAPI Insert(IImageFilter* filter, LONG position) = 0;      // 11, count + 1 appends
  virtual HRESULT WINAPI Remove(VARIANT position) = 0;                         // 12, VT_I4 from 1
  virtual HRESULT WINAPI RemoveAll() = 0;                                      // 13
  ZEF_COM_UNUSED_SLOT(14)
  ZEF_COM_UNUSED_SLOT(15)
  virtual HRESULT WINAPI GetSettings(BSTR* text) = 0;                          // 16
  virtual HRESULT WINAPI SetSettings(BSTR text) = 0;                           // 17
  virtual HRESULT WINAPI Process(IPipeImage* image, IPipeImage** result) = 0;  // 18
};

struct IImageSource : IImagingObject {
  virtual HRESULT WINAPI Attach(void* kitImage) = 0;  // 7
};

struct IDetectionResults;

struct IPipeImage : IImagingObject {
  ZEF_COM_UNUSED_SLOT(7)
  ZEF_COM_UNUSED_SLOT(8)
  ZEF_COM_UNUSED_SLOT(9)
  ZEF_COM_UNUSED_SLOT(10)
  ZEF_COM_UNUSED_SLOT(11)
  ZEF_COM_UNUSED_SLOT(12)
  ZEF_COM_UNUSED_SLOT(13)
  // The 16-byte kit module record of the image: entry in its first word,
  // context in its third; it lives as long as the pipe image.
  virtual HRESULT WINAPI GetModuleRecord(void** record) = 0;              // 14
  virtual HRESULT WINAPI GetDetectionResults(IDetectionResults** results) = 0;  // 15
};

struct IDetectionResult : IImagingObject {
  virtual HRESULT WINAPI GetName(BSTR* name) = 0;  // 7
  ZEF_COM_UNUSED_SLOT(8)
  virtual HRESULT WINAPI GetValue(VARIANT* value) = 0;  // 9
};

struct IDetectionResults : IImagingObject {
  ZEF_COM_UNUSED_SLOT(7)
  virtual HRESULT WINAPI Item(LONG position, IDetectionResult** result) = 0;  // 8, from 1
  virtual HRESULT WINAPI Count(LONG* count) = 0;                               // 9
};

struct IBarcodeResult : IImagingObject {
  virtual HRESULT WINAPI GetText(BSTR* text) = 0;      // 7
  virtual HRESULT WINAPI GetTypeBits(LONG* bits) = 0;  // 8
  virtual HRESULT WINAPI GetLeft(LONG* value) = 0;     // 9
  virtual HRESULT WINAPI GetTop(LONG* value) = 0;      // 10
  virtual HRESULT WINAPI GetRight(LONG* value) = 0;    // 11
  virtual HRESULT WINAPI GetBottom(LONG* value) = 0;   // 12
};

// Positions 11 to 19, kept free by the filters with settings of their own.
struct IImageFilterEx : IImageFilter {
  ZEF_COM_UNUSED_SLOT(11)
  ZEF_COM_UNUSED_SLOT(12)
  ZEF_COM_UNUSED_SLOT(13)
  ZEF_COM_UNUSED_SLOT(14)
  ZEF_COM_UNUSED_SLOT(15)
  ZEF_COM_UNUSED_SLOT(16)
  ZEF_COM_UNUSED_SLOT(17)
  ZEF_COM_UNUSED_SLOT(18)
  ZEF_COM_UNUSED_SLOT(19)
};

struct IBarcodeDetection : IImageFilterEx {
  virtual HRESULT WINAPI SetTypeMask(LONG mask) = 0;   // 20
  virtual HRESULT WINAPI GetTypeMask(LONG* mask) = 0;  // 21
};
// The second version keeps the layout of the first.
struct IBarcodeDetection2 : IBarcodeDetection {};

struct IPatchcodeDetection : IImageFilter {};

struct IDeskewFilter : IImageFilterEx {
  ZEF_COM_UNUSED_SLOT(20)
  ZEF_COM_UNUSED_SLOT(21)
  virtual HRESULT WINAPI SetMode(LONG mode) = 0;  // 22
  ZEF_COM_UNUSED_SLOT(23)
  ZEF_COM_UNUSED_SLOT(24)
  ZEF_COM_UNUSED_SLOT(25)
  ZEF_COM_UNUSED_SLOT(26)
  virtual HRESULT WINAPI SetFillColor(LONG rgb) = 0;    // 27
  virtual HRESULT WINAPI GetFillColor(LONG* rgb) = 0;   // 28
  virtual HRESULT WINAPI SetDirection(LONG code) = 0;   // 29
  virtual HRESULT WINAPI GetDirection(LONG* code) = 0;  // 30
};

struct IOverscanRemoval : IImageFilterEx {
  ZEF_COM_UNUSED_SLOT(20)
  ZEF_COM_UNUSED_SLOT(21)
  ZEF_COM_UNUSED_SLOT(22)
  virtual HRESULT WINAPI SetMode(SHORT mode) = 0;  // 23
  ZEF_COM_UNUSED_SLOT(24)
  virtual HRESULT WINAPI SetColourThreshold(SHORT value) = 0;   // 25
  virtual HRESULT WINAPI GetColourThreshold(SHORT* value) = 0;  // 26
  virtual HRESULT WINAPI SetGreyThreshold(SHORT value) = 0;     // 27
  virtual HRESULT WINAPI GetGreyThreshold(SHORT* value) = 0;    // 28
  virtual HRESULT WINAPI SetColourContrast(SHORT value) = 0;    // 29
  virtual HRESULT WINAPI GetColourContrast(SHORT* value) = 0;   // 30
  virtual HRESULT WINAPI SetGreyContrast(SHORT value) = 0;      // 31
  virtual HRESULT WINAPI GetGreyContrast(SHORT* value) = 0;     // 32
};

struct IFilterConfigurator : IImagingObject {
  ZEF_COM_UNUSED_SLOT(7)
  // Shows the filter's own settings dialog; *result 1 after OK, 0 after
  // Cancel.
  virtual HRESULT WINAPI Configure(IImageFilter* filter, SHORT flag, LONG* result) = 0;  // 8
};

ZEF_COM_INTERFACES_END
#undef ZEF_COM_UNUSED_SLOT

constexpr IID IID_IUnknown = ZefGuid("00000000-0000-0000-C000-000000000046");
constexpr IID IID_IImageFilterChain = ZefGuid("04E3B08F-82C0-4240-9320-13A789E8AA71");
constexpr IID IID_IImageSource = ZefGuid("62C2F7D0-25E5-4101-A9DF-88C822FF712B");
constexpr IID IID_IPipeImage = ZefGuid("F19989C9-2665-4533-A4BB-E623A8A0393E");
constexpr IID IID_IDetectionResults = ZefGuid("8C5B610D-09AE-413E-8C11-70014A988D44");
constexpr IID IID_IBarcodeResult = ZefGuid("F90F3AB2-63F3-4315-A1AF-FD8851CFF4CB");
constexpr IID IID_IImageFilter = ZefGuid("8709061B-99A4-4DCE-97DB-440548E2BD7E");
constexpr IID IID_IBarcodeDetection = ZefGuid("CD821052-1334-43DF-866C-11A836597182");
constexpr IID IID_IBarcodeDetection2 = ZefGuid("FF816CEC-6EF8-4940-8FF4-B7F743346838");
constexpr IID IID_IPatchcodeDetection = ZefGuid("4BDDD6AA-1D92-4EE6-B9B8-068A9A641C21");
constexpr IID IID_IDeskewFilter = ZefGuid("20FC237A-880B-43E7-8F59-7C05D8A74302");
constexpr IID IID_IOverscanRemoval = ZefGuid("366CB892-0DAC-4BDE-B289-8927A15948AD");
constexpr IID IID_IFilterConfigurator = ZefGuid("A94CF496-8116-4E11-BA04-5482D6174538");

constexpr CLSID CLSID_ImageFilterChain = ZefGuid("69FAB274-9608-4026-9A56-8910401F4A61");
constexpr CLSID CLSID_ImageSource = ZefGuid("7472B8A5-AD0E-45EA-881D-56FCC9657924");
constexpr CLSID CLSID_BarcodeDetection = ZefGuid("A363E080-8C26-4703-8E75-531B2C7BF99B");
constexpr CLSID CLSID_BarcodeDetection2 = ZefGuid("D0E6E695-7728-450F-8A08-F92B310D4C6E");
constexpr CLSID CLSID_PatchcodeDetection = ZefGuid("14293E82-081B-45DF-8F2A-4D764D19041B");
constexpr CLSID CLSID_DeskewFilter = ZefGuid("A41AFC58-D28F-4ABF-BBA4-4BB76426E051");
constexpr CLSID CLSID_OverscanRemoval = ZefGuid("1C48F3E0-CC3C-446F-AB94-F8FD5E7A2618");
constexpr CLSID CLSID_FilterConfigurator = ZefGuid("D1EC8711-B9F2-425F-99BD-4416DB51041A");
// The stand-in's bitonal filters.
constexpr CLSID CLSID_InvertFilter = ZefGuid("5A0E7C11-3B1D-4E0A-9C6B-0D2F6A1E7701");
constexpr CLSID CLSID_DespeckleFilter = ZefGuid("5A0E7C11-3B1D-4E0A-9C6B-0D2F6A1E7702");

#define FILTER_NAME_BARCODE "BinaryBarcodeDetection"
#define FILTER_NAME_BARCODE2 "BinaryBarcodeDetectionV2"
#define FILTER_NAME_PATCHCODE "BinaryPatchcodeDetection"
#define FILTER_NAME_OVERSCAN "BlackOverscanRemoval"
#define FILTER_NAME_DESKEW "Deskew"
#define FILTER_NAME_INVERT "Invert"
#define FILTER_NAME_DESPECKLE "Despeckle"

// A control of the stand-in: what the next configurations answer. A null
// text answers Cancel (result 0, the filter unchanged); otherwise the filter
// takes the text as its settings text and the answer is OK (result 1).
ZEFWIN_API void ZefComScriptConfigurator(const char* settingsText);
