// The kit runtime "LK1.dll": memory blocks, localised texts and error texts,
// the default handling of some host messages, image objects and image
// modules. Each operation is a C function named after what it does; the
// ordinal by which the module imports it is given beside it, and
// LkOrdinalTable() maps every ordinal to its function.
#pragma once

#include <cstdint>

#include "win32/types.h"

#define LK1_API extern "C" ZEFWIN_EXPORT

// A module record: entry function, a word, context, a word (16 bytes). The
// entry is called (context, code, p1, p2) like a host entry point.
typedef long (*LkEntryFunc)(void* context, long code, long p1, void* p2);
struct LkModuleRecord {
  LkEntryFunc entry;
  long word1;
  void* context;
  long word2;
};
static_assert(sizeof(LkModuleRecord) == 16, "module records cross the host boundary");

// Life of the runtime in a process.
LK1_API void LkAttach(void);  // 73
LK1_API void LkDetach(void);  // 74

// Host messages.
LK1_API long LkDefaultMessage(void* block, long code, long p1, void* p2);  // 23
// The text of an error code or, for the request word 0xFF800000 | id, the
// name of a module; 0 when there is none.
LK1_API long LkMessageText(long zero, void* block, long code, char* buffer, long size);  // 28

// Localisation. The translation of a text is its pair: 264 answers a handle
// (null when there is none) and sets *length to the byte count to copy, the
// terminator included, in both cases; 267 copies that many bytes of the
// translation. Without a handle the caller copies the text itself.
LK1_API long LkUiLanguage(void);                                   // 261
LK1_API void LkLoadLocalisation(const char* fileName);             // 262
LK1_API void* LkLookupTranslation(const char* text, long* length);  // 264
LK1_API char* LkCopyTranslation(char* destination, void* translation, long length);  // 267
LK1_API void LkTranslateDialog(HWND dialog);                        // 268
LK1_API void LkSelectResourceModule(const char* moduleBaseName);    // 276
// Translates the texts and the font of a dialog template (classic or
// extended) into a new template: writes it to destination when it fits in
// capacity and answers its size, or a negative code (-4501 for a template
// that cannot be read). No ordinal: dialog code that builds a window from a
// template calls it by name.
LK1_API long LkTranslateDialogTemplate(const void* source, long size, void* destination, long capacity);

// Memory and files.
LK1_API void* LkAllocBlock(long size, long flag);   // 1
LK1_API void* LkAllocBuffer(long size, long flag);  // 2
LK1_API void LkFreeBlock(void* block);              // 3
LK1_API void LkFreeBuffer(void* buffer);            // 4
LK1_API long LkFileClose(long handle);              // 8
LK1_API long LkFileOpenRead(const char* path, long a, long b, long c, long d);  // 10
LK1_API long LkFileRead(long handle, void* buffer, long count);                // 11
LK1_API void LkInvertBytes(void* destination, const void* source, long count);  // 53

// Image modules and transfers. module.h tells how the runtime's modules
// work, elements.h which there are. Every operation answers 0 (or a count)
// or a negative code: -4501 for an unknown handle or record, a missing
// argument or what the runtime cannot do, -4500 when memory runs out.
//
// 29 opens a kit element by name with flag 0 (the entry is not used), or
// with flag 1 and no name makes the entry a callback module; 71 opens an
// element as 29 does with flag 0. The record is filled on success and
// cleared otherwise. 30 closes a module of either kind, 72 only a callback
// module; both clear the record. 70 connects an element to an image or pipe
// (an image object), or hands a callback module its target.
LK1_API long LkOpenModule(LkEntryFunc entry, const char* name, LkModuleRecord* record, long flag);  // 29
LK1_API long LkCloseModule(LkModuleRecord* record);                                              // 30
LK1_API long LkConnectModule(LkModuleRecord* record, long zero, void* target);                   // 70
LK1_API long LkOpenSecondModule(long zero, const char* name, LkModuleRecord* record, long flag);  // 71
LK1_API long LkCloseCallbackModule(LkModuleRecord* record);                                      // 72
// A transfer: the runtime plays the host of a chain. Through the record it
// is given (a kit element, or a driver's own chain record, whose routing
// function reaches the driver's entry) it opens a stack, a page and a zone
// (ZEF_DRV_NSTACK, _NPAGE, _NZONE), sends ZEF_DRV_FORWARD, reads the window
// with ZEF_DRV_DATA into the buffer until the first module has no more
// (-4522, plain or as a status, or 0 bytes), and ends the levels it opened
// (ZEF_DRV_EZONE, _EPAGE, _ESTACK). What the modules pass on reaches the
// next module of each as host messages; a byte read stays in the buffer only
// until the next read. Answers 0, or the first failure: a module's answer as
// it was given, or -4501 for a missing record or buffer or a size outside 1
// to 65535 (the byte count of ZEF_DRV_DATA is 16 bits).
LK1_API long LkRunTransfer(void* chainRecord, void* buffer, long size);  // 35
// A reader reads the output of a source element as the source's attributes
// ask for it when the reader opens. A read (the mode word is always 42)
// answers the byte count, at most size, or a status with the code in the
// high 16 bits and the source's id in the low 16 bits: -4522 past the last
// byte, -4501 for an unknown reader or a buffer of no bytes.
LK1_API long LkOpenReader(LkModuleRecord* record, void** reader);       // 88
LK1_API long LkRead(void* reader, void* buffer, long size, long mode);  // 89
LK1_API long LkCloseReader(void* reader);                               // 90
// Hands the preview image over to the runtime (preview_handover.h).
LK1_API void LkPreviewCallback(void* instance, void* function, void* image);  // 129
// The preparation before a group of filter threads starts (282) and the
// bracket of a thread's kit image work (305 begin, 304 end). Every object of
// the runtime carries its own state and its tables are locked, so a thread
// needs nothing set up before it uses them, nor taken down after.
LK1_API void LkPrepareThreads(void);   // 282
LK1_API void LkEndThreadWork(void);    // 304
LK1_API void LkBeginThreadWork(void);  // 305

// Image objects (image_object.h). An image keeps 32-bit attributes by TIFF
// tag (a resolution packed with its numerator in the low 16 bits and its
// denominator in the high 16 bits, and so 313 answers it) and its data,
// appended by 314 or 319; after 315 no more is appended. 313 answers -4502
// for an attribute the image does not have.
LK1_API long LkCreateImage(void** image);                                    // 310
LK1_API void LkReleaseImage(void* image);                                    // 311
LK1_API void LkSetImageAttribute(void* image, long tag, long value);         // 312
LK1_API long LkGetImageAttribute(void* image, long tag, long* value);        // 313
LK1_API void LkAppendImageData(void* image, const void* bytes, long count);  // 314
LK1_API void LkFinishImage(void* image);                                     // 315
LK1_API long LkWriteImageBytes(void* image, const void* bytes, long count);  // 319
// Views: the keys by which an image is to be drawn (kind 1 only; keys 1 to
// 65535, such as the orientation 274 and the target size 4096 and 4097).
LK1_API long LkCreateView(void** view, long kind);                                  // 320
LK1_API void LkReleaseView(void* view);                                             // 321
LK1_API long LkSetViewKey(void* view, long key, long zero, long flag, long value);  // 322
// Draws an image through a view into a device context (dc) within the
// destination rectangle, clipped to clip (both RECT: left, top, right,
// bottom); 0 when drawn. Drawing needs the Windows stand-in's GDI, which
// does not exist yet: until then the device context and the rectangles stay
// untyped and nothing is drawn (-4501), and the callers fill the area gray.
LK1_API long LkDrawImage(HWND window, void* dc, void* image, void* view, long flags, const void* destination,
                         const void* clip, long zero1, long zero2, long mode, long zero3, long zero4);  // 342

// A control of the stand-in (no ordinal): the name of a module id, which the
// message-table text answers for 0xFF800000 | id; a null name forgets it.
// The host names the ids it gives the modules of its chain; a test its own.
LK1_API void LkSetModuleName(long id, const char* name);

// The ordinal table: every ordinal the module imports and its function.
struct LkOrdinal {
  int ordinal;
  const char* name;
  void* function;
};
LK1_API const LkOrdinal* LkOrdinalTable(int* count);
