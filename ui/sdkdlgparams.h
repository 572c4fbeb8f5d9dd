// What a running dialog carries: the parameter block its dialog procedure
// receives, the host's record of a modeless dialog, and the flag word of a
// dialog request.
#pragma once

#include <cstdint>
#include <string>

#include "winui/dialog.h"

class SDKDriverBaseC;

// The flags of a dialog request (SDKDialogFlags) that the runner reads.
constexpr uint32_t SDK_DLG_CANCEL_ANSWERS = 0x0004;  // Cancel answers -4526, not 0
constexpr uint32_t SDK_DLG_NO_SNAPSHOT = 0x0020;     // tag values neither saved nor put back
constexpr uint32_t SDK_DLG_EDITABLE = 0x0040;
constexpr uint32_t SDK_DLG_SHEET = 0x0080;
constexpr uint32_t SDK_DLG_PRESET_TRANSACTION = 0x0800;

struct SDKModelessDialogRecord;
// The host's callbacks of a modeless dialog: they take the record and the
// callee removes it.
typedef long(WINAPI* SDKModelessCallback)(SDKModelessDialogRecord* record);

// Owned by the host; every field is a 32-bit word.
struct SDKModelessDialogRecord {
  HWND window;                  // the dialog's window; 0 once it is gone
  uint32_t closeOnOk;           // a modeless sheet closes after OK
  uint32_t flags;               // the request's dialog flags
  SDKModelessCallback apply;    // after OK kept the values: negative undoes
  SDKModelessCallback cancel;   // on Cancel: non-zero keeps the dialog open
};
static_assert(sizeof(SDKModelessDialogRecord) == 20, "the record crosses the host boundary");

// One running dialog's parameter block, given to its dialog procedure.
class SDKDlgParamsC {
 public:
  SDKDlgParamsC(SDKDriverBaseC* owner, std::string dialog) : driver(owner), name(std::move(dialog)) {}
  virtual ~SDKDlgParamsC() = default;
  SDKDlgParamsC(const SDKDlgParamsC&) = delete;
  SDKDlgParamsC& operator=(const SDKDlgParamsC&) = delete;
  virtual bool IsModeless() const { return false; }

  SDKDriverBaseC* driver;
  std::string name;  // as requested
  int width = 0;     // the window's size after the set-up
  int height = 0;
  int windowSnapshot = 0;  // 1: "Window" and "SubWindow" were pushed at the set-up
};

class SDKModelessDlgParamsC : public SDKDlgParamsC {
 public:
  explicit SDKModelessDlgParamsC(SDKDriverBaseC* owner) : SDKDlgParamsC(owner, {}) {}
  bool IsModeless() const override { return true; }

  SDKModelessDialogRecord* record = nullptr;  // the host's, never freed here
  DLGPROC procedure = nullptr;
  int allValuesSnapshots = 0;  // 0 or 1: a snapshot of every tag is open
  int windowSnapshots = 0;     // 0 or 1: the window tags are pushed
  int initialWidth = 0;
  int initialHeight = 0;  // the smallest height the user can drag it to
  HWND window = nullptr;  // while it lives
  bool addedNesting = false;  // it opened the driver's first dialog
};

// The modal and modeless dialog procedures; each finds its parameter block
// in the window's user data once WM_INITDIALOG stored it there.
INT_PTR CALLBACK SDKDialogFunc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
INT_PTR CALLBACK SDKModelessDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
