// The host message dispatcher: the host's state word, the decode table of
// the messages this module handles, the forwarding of every other code, and
// the conversion of raised errors into the host's status. Runs on the
// calling host thread, one message at a time.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>

#include "framework/readgd.h"
#include "framework/sdkcount.h"
#include "framework/sdkdevlist.h"
#include "framework/sdkdrvr.h"
#include "framework/sdkkit.h"
#include "framework/sdkpreset.h"
#include "transport/sdknetscanner.h"
#include "transport/sdkshare.h"
#include "win32/clock.h"

namespace {

// The messages a refusing host still lets through.
constexpr uint16_t kExemptFromRefusal[] = {
    ZEF_DRV_EDRIVER,     ZEF_DRV_GET_STRING,  SDK_MSG_GET_INSTANCE, ZEF_DRV_EXTRADRIVER,
    ZEF_DRV_EXTRASTACK, ZEF_DRV_EXTRAPAGE, ZEF_DRV_EXTRAZONE,
};

// The host messages that show the device-list setting's list rather than
// its free text.
constexpr uint16_t kDeviceListReads[] = {
    ZEF_TAG_GET_ASCII,    ZEF_TAG_GET_LENGTH,   ZEF_TAG_GET_ASCII_DEF,   ZEF_TAG_GET_LENGTH_DEF, ZEF_TAG_SET_ASCII,
    ZEF_CHOICE_GET_COUNT, ZEF_CHOICE_GET_ASCII, ZEF_CHOICE_GET_ASCII_LEN, ZEF_TAG_SET_DEFAULT,
};

// The setting that the dialogs hold at 0 while they run.
constexpr uint16_t kUseOldAffectsTag = 0x14FE;

// A page start clears the end-of-side setting of a driver that has one.
void ClearSideEnd(SDKDriverBaseC& driver) {
  if (SDKTagBaseC* sideEnd = driver.FindTag(SDK_TAG_SIDE_END)) sideEnd->SetLong(0, 0);
}

// Writes a result where the host's p2 points; a host that gives no place
// for it is refused.
template <class T>
void Store(const SDKHostMessage& m, const T& value) {
  // The value is an argument, so the getter has already run when this check is made: an error
  // raised by the getter comes before this refusal.
  if (!m.p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  // Copying bytes puts no alignment demand on the host's pointer, but the place must hold the full
  // size of T.
  memcpy(m.p2, &value, sizeof value);
}

// The network manager's operations, in classes of their own over the
// driver. Bit 0 of the flags asks for message boxes.
uint32_t FlagsOf(const SDKHostMessage& m) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.p2)); }

// The sharing object lives for this one message only; whatever must outlast the message has to be
// kept elsewhere. The same holds for the three handlers below.
long OnShareScanner(SDKDriverBaseC& driver, const SDKHostMessage& m) {
  return SDKScannerSharingC(driver).ShareScanner(FlagsOf(m));
}

long OnUnshareScanner(SDKDriverBaseC& driver, const SDKHostMessage& m) {
  // Here p1 is a pointer to text and p2 is not read, unlike the share message, which takes its
  // flags from p2.
  return SDKScannerSharingC(driver).UnshareScanner(reinterpret_cast<const char*>(m.p1));
}

long OnAddNetworkScanner(SDKDriverBaseC& driver, const SDKHostMessage& m) {
  return SDKNetworkScannersC(driver).AddNetworkScanner(FlagsOf(m));
}

long OnRemoveNetworkScanner(SDKDriverBaseC& driver, const SDKHostMessage&) {
  return SDKNetworkScannersC(driver).RemoveNetworkScanner();
}

}  // namespace

// Call this only from inside a catch block: it throws the current exception again to sort it by
// type, and with no exception in flight the bare throw ends the process.
long SDKCaughtCode() {
  try {
    throw;
  } catch (const SDKErrorC& e) {
    return e.code;
  } catch (const std::bad_alloc&) {
    return SDK_ERR_OUT_OF_MEMORY;
  } catch (...) {
    // Anything that is neither the framework's own error nor a failed allocation ends up as this
    // one code, so its details are lost to the host.
    return SDK_ERR_OUT_OF_ORDER;
  }
}

// An entry sets exactly one of the two pointers. Decode takes handleWith whenever handle is null,
// so an entry with neither would call through a null pointer.
struct SDKDriverBaseC::Route {
  uint16_t code;
  long (SDKDriverBaseC::*handle)(const SDKHostMessage&);
  // For operations that live outside the driver class, in place of handle.
  long (*handleWith)(SDKDriverBaseC&, const SDKHostMessage&) = nullptr;
};

// Every code not listed here is passed on to the next module.
const SDKDriverBaseC::Route SDKDriverBaseC::kRoutes[] = {
    {ZEF_DRV_PERMS, &SDKDriverBaseC::OnPerms},
    {ZEF_DRV_SETNEXT, &SDKDriverBaseC::OnSetNext},
    {SDK_MSG_GET_NEXT, &SDKDriverBaseC::OnGetNext},
    {ZEF_DRV_SET_DIALOG, &SDKDriverBaseC::OnSettingsDialog},
    {0x121, &SDKDriverBaseC::OnAboutDialog},
    {ZEF_DRV_CONFIGURE, &SDKDriverBaseC::OnConfigure},
    {ZEF_DRV_SET_MORE, &SDKDriverBaseC::OnMoreDialog},
    {0x124, &SDKDriverBaseC::OnAreaDialog},
    {0x125, &SDKDriverBaseC::OnExtendedDialog},
    {SDK_MSG_SET_CALLBACK, &SDKDriverBaseC::OnSetCallback},
    {0x129, &SDKDriverBaseC::OnWiaDialog},
    {ZEF_DRV_SET_ERROR, &SDKDriverBaseC::OnSetError},
    {ZEF_DRV_GET_STRING, &SDKDriverBaseC::OnGetString},
    {ZEF_DRV_GET_EXTENDED_ERROR_LENGTH, &SDKDriverBaseC::OnGetExtendedErrorLengthMessage},
    {ZEF_DRV_GET_EXTENDED_ERROR, &SDKDriverBaseC::OnGetExtendedErrorMessage},
    {ZEF_TAG_GET_LONG, &SDKDriverBaseC::OnTagGetLong},
    {ZEF_TAG_GET_RATIONAL, &SDKDriverBaseC::OnTagGetRational},
    {ZEF_TAG_GET_LENGTH, &SDKDriverBaseC::OnTagGetLength},
    {ZEF_TAG_SET_LONG, &SDKDriverBaseC::OnTagSetLong},
    {ZEF_TAG_SET_RATIONAL, &SDKDriverBaseC::OnTagSetRational},
    {ZEF_TAG_SET_LENGTH, &SDKDriverBaseC::OnTagSetLength},
    {ZEF_TAG_GET_LONG_DEF, &SDKDriverBaseC::OnTagGetLongDef},
    {ZEF_TAG_GET_RATIONAL_DEF, &SDKDriverBaseC::OnTagGetRationalDef},
    {ZEF_TAG_SET_DEFAULT, &SDKDriverBaseC::OnTagSetDefault},
    {ZEF_TAG_GET_TYPE, &SDKDriverBaseC::OnTagGetType},
    {ZEF_TAG_SAVE_VALUE, &SDKDriverBaseC::OnTagSaveValue},
    {ZEF_TAG_FLUSH_VALUE, &SDKDriverBaseC::OnTagFlushValue},
    {ZEF_TAG_RESTORE_VALUE, &SDKDriverBaseC::OnTagRestoreValue},
    {ZEF_TAG_SAVE_FILE, &SDKDriverBaseC::OnTagSaveFile},
    {ZEF_TAG_RESTORE_FILE, &SDKDriverBaseC::OnTagRestoreFile},
    {ZEF_TAG_SAVE_FILEEX, &SDKDriverBaseC::OnTagSaveFileEx},
    {ZEF_TAG_RESTORE_FILEEX, &SDKDriverBaseC::OnTagRestoreFileEx},
    {ZEF_TAG_GET_ASCII, &SDKDriverBaseC::OnTagGetAscii},
    {SDK_MSG_GET_EXTRA_INFO, &SDKDriverBaseC::OnTagGetExtraInfo},
    {ZEF_TAG_SET_ASCII, &SDKDriverBaseC::OnTagSetAscii},
    {ZEF_TAG_GET_ASCII_DEF, &SDKDriverBaseC::OnTagGetAsciiDef},
    {ZEF_TAG_GET_LENGTH_DEF, &SDKDriverBaseC::OnTagGetLengthDef},
    {SDK_MSG_GET_DEPENDENT_COUNT, &SDKDriverBaseC::OnTagGetDependentCount},
    {SDK_MSG_GET_DEPENDENT_TAG, &SDKDriverBaseC::OnTagGetDependent},
    {ZEF_CHOICE_GET_COUNT, &SDKDriverBaseC::OnChoiceGetCount},
    {ZEF_CHOICE_GET_LONG, &SDKDriverBaseC::OnChoiceGetLong},
    {ZEF_CHOICE_GET_RATIONAL, &SDKDriverBaseC::OnChoiceGetRational},
    {ZEF_CHOICE_GET_ASCII, &SDKDriverBaseC::OnChoiceGetAscii},
    {ZEF_CHOICE_GET_ASCII_LEN, &SDKDriverBaseC::OnChoiceGetAsciiLength},
    {ZEF_CHOICE_GET_FLAGS, &SDKDriverBaseC::OnChoiceGetFlags},
    {ZEF_CHOICE_MODIFY_LONG, &SDKDriverBaseC::OnChoiceModifyLong},
    {ZEF_CHOICE_MODIFY_RATIONAL, &SDKDriverBaseC::OnChoiceModifyRational},
    {ZEF_CHOICE_MODIFY_ASCII, &SDKDriverBaseC::OnChoiceModifyAscii},
    // Counters, gamma and dither tables, presets.
    {ZEF_DRV_SENDGAMMA, &SDKDriverBaseC::OnSendGamma},
    {ZEF_DRV_SENDDITHER, &SDKDriverBaseC::OnSendDither},
    {ZEF_DRV_READGAMMAFILE, &SDKDriverBaseC::OnReadGammaFile},
    {ZEF_DRV_READDITHERFILE, &SDKDriverBaseC::OnReadDitherFile},
    {SDK_MSG_GET_COUNTER_TEXT, &SDKDriverBaseC::OnGetCounterText},
    {SDK_MSG_SET_COUNTER_TEXT, &SDKDriverBaseC::OnSetCounterText},
    {SDK_MSG_SAVE_PRESET, &SDKDriverBaseC::OnSavePreset},
    {SDK_MSG_DELETE_PRESET, &SDKDriverBaseC::OnDeletePreset},
    {SDK_MSG_IMPORT_PRESET, &SDKDriverBaseC::OnImportPreset},
    {ZEF_DRV_NDRIVER, &SDKDriverBaseC::OnNewDriverMessage},
    {ZEF_DRV_SDRIVER, &SDKDriverBaseC::OnStartDriverMessage},
    {ZEF_DRV_SSTACK, &SDKDriverBaseC::OnNothing},
    {ZEF_DRV_SZONE, &SDKDriverBaseC::OnNothing},
    {ZEF_DRV_EDRIVER, &SDKDriverBaseC::OnEndDriverMessage},
    {ZEF_DRV_NSTACK, &SDKDriverBaseC::OnNewLevelMessage},
    {ZEF_DRV_NPAGE, &SDKDriverBaseC::OnNewLevelMessage},
    {ZEF_DRV_NZONE, &SDKDriverBaseC::OnNewLevelMessage},
    {ZEF_DRV_ESTACK, &SDKDriverBaseC::OnEndLevelMessage},
    {ZEF_DRV_EPAGE, &SDKDriverBaseC::OnEndLevelMessage},
    {ZEF_DRV_EZONE, &SDKDriverBaseC::OnEndLevelMessage},
    {ZEF_DRV_NDATA, &SDKDriverBaseC::OnNewDataMessage},
    {ZEF_DRV_SPAGE, &SDKDriverBaseC::OnStartPageMessage},
    {ZEF_DRV_STACK, &SDKDriverBaseC::OnStackMessage},
    {ZEF_DRV_FORWARD, &SDKDriverBaseC::OnForwardMessage},
    {ZEF_DRV_DATA, &SDKDriverBaseC::OnDataMessage},
    {ZEF_DRV_SCANAHEADCLEAR, &SDKDriverBaseC::OnScanAheadClearMessage},

    {ZEF_DRV_NETWORK_RESPOND, &SDKDriverBaseC::OnNetworkRespond},
    {ZEF_DRV_NETWORK_OPEN, &SDKDriverBaseC::OnNetworkOpen},
    {ZEF_DRV_NETWORK_OPENDIALOG, &SDKDriverBaseC::OnNetworkOpenDialog},
    {SDK_MSG_SHARE_SCANNER, nullptr, &OnShareScanner},
    {SDK_MSG_UNSHARE_SCANNER, nullptr, &OnUnshareScanner},
    {SDK_MSG_ADD_NETWORK_SCANNER, nullptr, &OnAddNetworkScanner},
    {SDK_MSG_REMOVE_NETWORK_SCANNER, nullptr, &OnRemoveNetworkScanner},
};

// Entry point for a host message: settles the host state first, then decodes. Both the refusal and
// any handler's error are raised inside the try, so they reach the host in the same form, as a
// status from ErrorStatus.
long SDKDriverBaseC::Dispatch(SDKInstanceBlock* block, long code, long p1, void* p2) {
  messageTime_ = GetTickCount();
  const SDKHostMessage m{block, code, p1, p2};
  try {
    if (block) {
      // A host that starts the driver while its state still calls for a scan-ahead clear gets the
      // default handling of that clear first, so that the start is decoded after it.
      if (m.Code() == ZEF_DRV_SDRIVER && block->hostState == SDK_HOST_STATE_CLEAR_AHEAD)
        SDKKitDefaultMessage(block, ZEF_DRV_SCANAHEADCLEAR, 0, nullptr);
      // The state is read afresh here, after the call above. Without an instance block there is no
      // state, and the message goes straight to decoding.
      if (block->hostState == SDK_HOST_STATE_REFUSING && !IsExemptFromRefusal(m.Code()))
        SDKThrow(SDK_ERR_HOST_REFUSED);
    }
    return Decode(m);
  } catch (...) {
    // No exception crosses into the host.
    return ErrorStatus(SDKCaughtCode());
  }
}

// Moves a small negative code into the high word and puts the module id into the low one. With
// module id 0x0012, code -2 is 0xFFFFFFFE, its high word is 0xFFFF, and the result is 0xFFFE0012.
// A code with any other high word, such as 0 or 0xFFFE0012, is returned as it is.
long SDKDriverBaseC::ErrorStatus(long code) const {
  const uint32_t e = static_cast<uint32_t>(code);
  if ((e >> 16) != 0xFFFF) return code;
  return static_cast<long>((e << 16) | moduleId_);
}

bool SDKDriverBaseC::IsExemptFromRefusal(uint16_t code) {
  return std::find(std::begin(kExemptFromRefusal), std::end(kExemptFromRefusal), code) !=
         std::end(kExemptFromRefusal);
}

void SDKDriverBaseC::ShowDeviceListTo(const SDKHostMessage& m) {
  // The tag number alone is not enough to decide: other messages may carry the same number in that
  // word with another meaning, hence the test of the code below.
  if (!deviceList_ || m.Lo() != SDK_TAG_CONFIG_1) return;
  const uint16_t code = m.Code();
  if (std::find(std::begin(kDeviceListReads), std::end(kDeviceListReads), code) != std::end(kDeviceListReads))
    deviceList_->ShowDeviceList();
}

long SDKDriverBaseC::Decode(const SDKHostMessage& m) {
  // This has to come before the handler runs, because the device list picks between free text and
  // the enumerated list at the moment its choice is created.
  ShowDeviceListTo(m);
  const uint16_t code = m.Code();
  // The table is searched from the top and the first match wins, so a second entry for the same
  // code would never be reached.
  const Route* route =
      std::find_if(std::begin(kRoutes), std::end(kRoutes), [code](const Route& r) { return r.code == code; });
  if (route == std::end(kRoutes)) return PassOn(m);
  return route->handle ? (this->*route->handle)(m) : route->handleWith(*this, m);
}

long SDKDriverBaseC::PassOn(const SDKHostMessage& m) {
  // Only the bits in the mask travel on with the code. OnForwardMessage does not use this path, as
  // it sends the code word unchanged.
  return SendToNext(static_cast<long>(static_cast<uint32_t>(m.code) & ZEF_PASS_ON_MASK), m.p1, m.p2);
}

long SDKDriverBaseC::PassOnUnlessOwn(const SDKHostMessage& m) {
  // Both ends of the range belong to it. A tag inside it stops here with status 0; for any other
  // tag the next module's answer becomes the status of the set message.
  if (m.Lo() >= ZEF_OWN_TAG_FIRST && m.Lo() <= ZEF_OWN_TAG_LAST) return 0;
  return PassOn(m);
}

// ---- Driver and dialog messages ----

long SDKDriverBaseC::OnPerms(const SDKHostMessage& m) {
  RidEvarnerId(reinterpret_cast<const char*>(m.p1));
  return 0;
}

long SDKDriverBaseC::OnSetNext(const SDKHostMessage& m) {
  SetChainRecord(reinterpret_cast<const SDKChainRecord*>(m.p1));
  return 0;
}

long SDKDriverBaseC::OnGetNext(const SDKHostMessage& m) {
  if (!m.p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  GetChainRecord(static_cast<SDKChainRecord*>(m.p2));
  return 0;
}

// Runs a dialog with the setting held at 0 and puts the saved value back on both ways out. The
// result of the dialog is handed through, and an exception travels on to Dispatch after the
// restore.
template <class Run>
long SDKDriverBaseC::InDialogFrame(Run run) {
  // Saved outside the try: if saving itself fails, there is no value to restore.
  SaveValue(kUseOldAffectsTag);
  long result;
  try {
    // Inside the try, so that a failure while setting the 0 also brings the saved value back.
    GetTag(kUseOldAffectsTag)->SetLong(0, 0);
    result = run();
  } catch (...) {
    // The setting comes back even when the dialog fails, so that a failed
    // dialog does not leave it at 0.
    RestoreValue(kUseOldAffectsTag);
    throw;
  }
  RestoreValue(kUseOldAffectsTag);
  return result;
}

long SDKDriverBaseC::OnSettingsDialog(const SDKHostMessage& m) {
  // The sheet ends the host's callback, however it ended.
  struct DropCallback {
    SDKDriverBaseC& driver;
    // Runs after InDialogFrame has restored its setting. A callback therefore serves one sheet,
    // and a host that wants it in the next one must set it again.
    ~DropCallback() {
      driver.callback_ = nullptr;
      driver.callbackContext_ = nullptr;
    }
  } drop{*this};
  return InDialogFrame([&] { return RunSettingsDialog(m.p1, m.p2); });
}

long SDKDriverBaseC::OnAboutDialog(const SDKHostMessage& m) {
  RunAboutDialog(m.p1);
  return 0;
}

long SDKDriverBaseC::OnConfigure(const SDKHostMessage& m) {
  const long r = RunConfigureDialog(reinterpret_cast<HWND>(m.p1));
  // Raising the dialog's code sends it through ErrorStatus, which adds the module id; a plain
  // return would hand it to the host without one.
  if (r != 0) SDKThrow(r);
  // A driver that has not been started has no selection to renew here.
  if (started_) ReselectConfiguredDevice();
  return 0;
}

long SDKDriverBaseC::OnMoreDialog(const SDKHostMessage& m) {
  // The dialog's result is dropped: unless an error is raised, the host gets 0, whereas the
  // settings, extended and WIA dialogs return theirs.
  InDialogFrame([&] { return RunMoreDialog(m.p1); });
  return 0;
}

long SDKDriverBaseC::OnAreaDialog(const SDKHostMessage& m) {
  RunAreaDialog(m.p1, m.p2);
  return 0;
}

long SDKDriverBaseC::OnExtendedDialog(const SDKHostMessage& m) {
  return InDialogFrame([&] { return RunExtendedDialog(m.p1, m.p2); });
}

long SDKDriverBaseC::OnWiaDialog(const SDKHostMessage& m) {
  return InDialogFrame([&] { return RunWiaDialog(m.p1, m.p2); });
}

long SDKDriverBaseC::OnSetCallback(const SDKHostMessage& m) {
  SetHostCallback(reinterpret_cast<SDKHostCallback>(m.p1), m.p2);
  return 0;
}

long SDKDriverBaseC::OnSetError(const SDKHostMessage& m) {
  // From now on ErrorStatus puts this id into the low word of the codes it converts.
  moduleId_ = m.Lo();
  return 0;
}

long SDKDriverBaseC::OnGetString(const SDKHostMessage& m) {
  GetErrorString(m.p1, static_cast<char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnGetExtendedErrorLengthMessage(const SDKHostMessage&) { return GetExtendedErrorLength(); }

long SDKDriverBaseC::OnGetExtendedErrorMessage(const SDKHostMessage& m) {
  return OnGetExtendedError(m.p1, static_cast<char*>(m.p2));
}

// ---- Tag messages ----

long SDKDriverBaseC::OnTagGetLong(const SDKHostMessage& m) {
  // p2 is where the result goes; the return value is only the status. The other getters that use
  // Store work the same way.
  Store(m, GetLong(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnTagGetRational(const SDKHostMessage& m) {
  Store(m, GetRational(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnTagGetLength(const SDKHostMessage& m) {
  Store(m, GetLength(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnTagSetLong(const SDKHostMessage& m) {
  // Here p2 is the value itself, not a pointer to it, so 0 is a valid value and not a missing
  // argument.
  SetLong(m.Lo(), m.Hi(), reinterpret_cast<long>(m.p2));
  // Passed on only after this driver has taken the value; if setting it throws, the next module
  // does not see the message.
  return PassOnUnlessOwn(m);
}

long SDKDriverBaseC::OnTagSetRational(const SDKHostMessage& m) {
  // Unlike the long and length messages, this one has p2 point to the value.
  SetRational(m.Lo(), m.Hi(), static_cast<const long*>(m.p2));
  return PassOnUnlessOwn(m);
}

long SDKDriverBaseC::OnTagSetLength(const SDKHostMessage& m) {
  SetLength(m.Lo(), reinterpret_cast<long>(m.p2));
  return PassOnUnlessOwn(m);
}

long SDKDriverBaseC::OnTagGetLongDef(const SDKHostMessage& m) {
  Store(m, GetLongDef(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnTagGetRationalDef(const SDKHostMessage& m) {
  Store(m, GetRationalDef(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnTagSetDefault(const SDKHostMessage& m) {
  // The default is set in this driver alone: unlike the set messages above, this one is not passed
  // on, and neither are save, flush and restore.
  SetDefault(m.Lo());
  return 0;
}

long SDKDriverBaseC::OnTagGetType(const SDKHostMessage& m) {
  Store(m, GetType(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnTagSaveValue(const SDKHostMessage& m) {
  SaveValue(m.Lo());
  return 0;
}

long SDKDriverBaseC::OnTagFlushValue(const SDKHostMessage& m) {
  FlushValue(m.Lo());
  return 0;
}

long SDKDriverBaseC::OnTagRestoreValue(const SDKHostMessage& m) {
  RestoreValue(m.Lo());
  return 0;
}

long SDKDriverBaseC::OnTagGetAscii(const SDKHostMessage& m) {
  GetAscii(m.Lo(), m.Hi(), static_cast<char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnTagGetExtraInfo(const SDKHostMessage& m) {
  Store(m, GetTagExtraInfo(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnTagSetAscii(const SDKHostMessage& m) {
  SetAscii(m.Lo(), static_cast<const char*>(m.p2));
  return PassOnUnlessOwn(m);
}

long SDKDriverBaseC::OnTagGetAsciiDef(const SDKHostMessage& m) {
  GetAsciiDef(m.Lo(), m.Hi(), static_cast<char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnTagGetLengthDef(const SDKHostMessage& m) {
  Store(m, GetLengthDef(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnTagGetDependentCount(const SDKHostMessage& m) {
  Store(m, GetDependentTagCount(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnTagGetDependent(const SDKHostMessage& m) {
  Store(m, GetDependentTag(m.Lo(), m.Hi()));
  return 0;
}

// ---- Choice messages ----

long SDKDriverBaseC::OnChoiceGetCount(const SDKHostMessage& m) {
  Store(m, ChoiceGetCount(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnChoiceGetFlags(const SDKHostMessage& m) {
  Store(m, ChoiceGetFlags(m.Lo()));
  return 0;
}

long SDKDriverBaseC::OnChoiceGetLong(const SDKHostMessage& m) {
  Store(m, ChoiceGetLong(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnChoiceGetRational(const SDKHostMessage& m) {
  Store(m, ChoiceGetRational(m.Lo(), m.Hi()));
  return 0;
}

// The message gives no size: the host sized its buffer with the length
// message, and the text never runs past the longest text it can answer.
long SDKDriverBaseC::OnChoiceGetAscii(const SDKHostMessage& m) {
  // Fetched before p2 is checked, so an invalid tag or index is reported as such even when the
  // host gave no buffer.
  const std::string_view text = ChoiceGetAscii(m.Lo(), m.Hi());
  if (!m.p2) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  char* out = static_cast<char*>(m.p2);
  memcpy(out, text.data(), text.size());
  // A string_view need not end in a zero, so the terminator is written separately. The host's
  // buffer must hold one character more than the text: "KR-2400" takes 7 + 1 = 8 bytes.
  out[text.size()] = '\0';
  return 0;
}

long SDKDriverBaseC::OnChoiceGetAsciiLength(const SDKHostMessage& m) {
  Store(m, ChoiceGetAsciiLength(m.Lo(), m.Hi()));
  return 0;
}

long SDKDriverBaseC::OnChoiceModifyLong(const SDKHostMessage& m) {
  // As with the set messages, p2 is the number itself here, while the rational and text versions
  // below take a pointer. None of the three is passed on.
  ModifyLongChoice(m.Lo(), m.Hi(), reinterpret_cast<long>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnChoiceModifyRational(const SDKHostMessage& m) {
  ModifyRationalChoice(m.Lo(), m.Hi(), static_cast<const long*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnChoiceModifyAscii(const SDKHostMessage& m) {
  ModifyAsciiChoice(m.Lo(), m.Hi(), static_cast<const SDKAsciiChoiceRecord*>(m.p2));
  return 0;
}

// ---- Life cycle ----

long SDKDriverBaseC::OnNewDriverMessage(const SDKHostMessage&) {
  OnNewDriver();
  return 0;
}

long SDKDriverBaseC::OnStartDriverMessage(const SDKHostMessage&) {
  OnStartDriver();
  // Numbered only once the start has succeeded; a start that throws skips this step.
  NumberAllTags();
  return 0;
}

long SDKDriverBaseC::OnEndDriverMessage(const SDKHostMessage&) {
  OnEndDriver();
  return 0;
}

// ---- Module chain levels ----

long SDKDriverBaseC::OnNewLevelMessage(const SDKHostMessage& m) {
  // One handler serves the stack, page and zone codes, so the code goes along to tell the levels
  // apart. The end message below works alike.
  return OnNewLevel(m.block, m.code, m.p1, static_cast<SDKChainRecord*>(m.p2));
}

long SDKDriverBaseC::OnEndLevelMessage(const SDKHostMessage& m) { return OnEndLevel(m.block, m.code, m.p1, m.p2); }

long SDKDriverBaseC::OnNewDataMessage(const SDKHostMessage& m) { return OnNewData(m.block, m.code, m.p1, m.p2); }

// ---- Pages and data ----

long SDKDriverBaseC::OnStartPageMessage(const SDKHostMessage&) {
  // In the window state the end-of-side setting keeps its value; in any other state it is cleared
  // before the page starts.
  if (GetPageState() != SDK_PAGE_WINDOW) ClearSideEnd(*this);
  StartPage(true);
  return 0;
}

// Reports the next page in two ways: the unshifted result goes to p2 if the host gave a place, and
// the return value is 0 or an error status. The default handling and the clearing of the
// end-of-side setting come before the check.
long SDKDriverBaseC::OnStackMessage(const SDKHostMessage& m) {
  SDKKitDefaultMessage(m.block, m.code, m.p1, m.p2);
  ClearSideEnd(*this);
  long r;
  try {
    r = CheckNextPage(m.p1);
  } catch (const SDKErrorC& e) {
    // Caught here and not in Dispatch, because the code must still reach p2 and must carry the
    // stack's module id instead of this driver's. Other exceptions go on to Dispatch and leave p2
    // unwritten.
    r = e.code;
  }
  // A missing p2 is accepted here, unlike in Store.
  if (m.p2) memcpy(m.p2, &r, sizeof r);
  // Results 0, 1 and 2 all count as success, so a host that needs to tell them apart must read p2.
  if (r >= 0 && r <= 2) return 0;
  // The status carries the stack's module id, which the host keeps in the
  // instance block.
  if (!SDKIsPlainCode(r)) return r;
  const uint16_t id = m.block ? m.block->stackModuleId : 0;
  // With r = -3, a plain code, and stack id 5, 0xFFFFFFFD becomes 0xFFFD0005. Without an instance
  // block the low word is 0.
  return static_cast<long>((static_cast<uint32_t>(r) << 16) | id);
}

long SDKDriverBaseC::OnForwardMessage(const SDKHostMessage& m) {
  // Comes first, so that a failure here keeps the message from the next module.
  BeginImageData(m.p1);
  // The code word goes on unchanged; the next module's answer is not used.
  SendToNext(m.code, m.p1, m.p2);
  return 0;
}

long SDKDriverBaseC::OnDataMessage(const SDKHostMessage& m) {
  // A null buffer is fine as long as no bytes are asked for.
  if (!m.p2 && m.Lo() != 0) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return ReadData(static_cast<uint8_t*>(m.p2), m.Lo());
}

long SDKDriverBaseC::OnScanAheadClearMessage(const SDKHostMessage& m) {
  SDKKitDefaultMessage(m.block, m.code, m.p1, m.p2);
  // The default handling runs first, but its result is not used: the status is that of this
  // driver's own clear.
  return ScanAheadClear();
}

// ---- Sharing: the transport's serving end and network manager ----

long SDKDriverBaseC::OnNetworkRespond(const SDKHostMessage&) { return ServeClient(); }

long SDKDriverBaseC::OnNetworkOpen(const SDKHostMessage&) { return ServeAttach(); }

long SDKDriverBaseC::OnNetworkOpenDialog(const SDKHostMessage& m) {
  // p1 is the window handle and p2 carries the flags as a number, not as a pointer.
  return OpenNetworkDialog(reinterpret_cast<HWND>(m.p1), static_cast<uint32_t>(reinterpret_cast<uintptr_t>(m.p2)));
}
