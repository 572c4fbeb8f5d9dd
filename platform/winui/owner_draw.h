// Owner-drawn controls: the parent is asked for an item's height with
// WM_MEASUREITEM (wParam: the control's id). The stand-in draws nothing, so
// no WM_DRAWITEM comes from the lists.
#pragma once

#include "winui/user_types.h"

#define WM_MEASUREITEM 0x002Cu

#define ODT_MENU 1u
#define ODT_LISTBOX 2u
#define ODT_COMBOBOX 3u
#define ODT_BUTTON 4u
#define ODT_STATIC 5u

typedef struct tagMEASUREITEMSTRUCT {
  UINT CtlType;
  UINT CtlID;
  UINT itemID;
  UINT itemWidth;
  UINT itemHeight;
  ULONG_PTR itemData;
} MEASUREITEMSTRUCT, *LPMEASUREITEMSTRUCT;
static_assert(sizeof(MEASUREITEMSTRUCT) == 24, "MEASUREITEMSTRUCT keeps its layout");
