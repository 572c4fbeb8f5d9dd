// Icons: the system icons and a module's own (RT_GROUP_ICON and its
// RT_ICON images), and LoadImageA for icons.
//
// An icon is the image of its group that fits the size asked for best (the
// one nearest in width, then the one with more bits per pixel); nothing is
// decoded, as nothing is drawn yet. LoadIconA, and LoadImageA with
// LR_SHARED, give one handle per module and name, which DestroyIcon leaves
// alone; other icons of LoadImageA are the caller's to destroy.
#pragma once

#include "win32/types.h"
#include "winui/user_types.h"

#define IDI_APPLICATION MAKEINTRESOURCEA(32512)
#define IDI_HAND MAKEINTRESOURCEA(32513)
#define IDI_QUESTION MAKEINTRESOURCEA(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCEA(32515)
#define IDI_ASTERISK MAKEINTRESOURCEA(32516)
#define IDI_WINLOGO MAKEINTRESOURCEA(32517)
#define IDI_ERROR IDI_HAND
#define IDI_WARNING IDI_EXCLAMATION
#define IDI_INFORMATION IDI_ASTERISK

#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define IMAGE_CURSOR 2

#define LR_DEFAULTCOLOR 0x00000000u
#define LR_LOADTRANSPARENT 0x00000020u
#define LR_DEFAULTSIZE 0x00000040u
#define LR_LOADMAP3DCOLORS 0x00001000u
#define LR_SHARED 0x00008000u

// A null module gives the system icons (IDI_ names); otherwise the
// module's icon group of that name, at the system's icon size. Null with
// the resource lookup's error, or ERROR_INVALID_DATA for a damaged group.
ZEFWIN_API HICON WINAPI LoadIconA(HINSTANCE module, LPCSTR name);
// IMAGE_ICON only: the module's icon nearest to cx by cy (0 and 0: the
// largest image, LR_DEFAULTSIZE: the system's icon size); other image types
// fail with ERROR_CALL_NOT_IMPLEMENTED until drawing comes.
ZEFWIN_API HANDLE WINAPI LoadImageA(HINSTANCE module, LPCSTR name, UINT type, int cx, int cy, UINT flags);
// FALSE with ERROR_INVALID_ICON_HANDLE for a handle that is no icon (or no
// longer one).
ZEFWIN_API BOOL WINAPI DestroyIcon(HICON icon);

namespace zefwin {

constexpr int kSystemIconSize = 32;

// The size of the image an icon stands for; false for no icon.
ZEFWIN_EXPORT bool IconImageSize(HICON icon, SIZE& size);

}  // namespace zefwin
