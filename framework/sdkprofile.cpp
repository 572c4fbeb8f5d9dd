// The profile dialog functions: the buttons and hooks with which the user
// interface creates, deletes and imports presets. Host thread only.
#include "framework/sdkprofile.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "framework/sdkdrvr.h"
#include "framework/sdkfiledlg.h"
#include "framework/sdkkit.h"
#include "framework/sdkpreset.h"
#include "winui/msgbox.h"

namespace {

// Carries out the creation, deletion and import of presets and turns each outcome into a result
// code for the user interface. The exported functions reach the driver's operations through
// AnswerFor, so an operation may report an error by throwing. For a new preset, OnProfileNew puts
// a proposed name into the new-name setting and runs the dialog, OnProfileNewExit checks that name
// and saves, and OnProfileNew then selects it. The name passes between these steps in the
// SDK_PROFILE_NEW_NAME setting.
constexpr const char* kNewPresetDialog = "PROFILE_NEW";
constexpr uint32_t kNewPresetDialogFlags = 0x4;
constexpr const char* kPresetsCaption = "OVRA Driver Presets";
// Holds the folder and the names of a multiple choice, so it is far larger than one path needs.
constexpr uint32_t kImportBufferSize = 8192;
constexpr uint32_t kImportDialogFlags = SDK_OFN_EXPLORER | SDK_OFN_ALLOWMULTISELECT | SDK_OFN_PATHMUSTEXIST |
                                        SDK_OFN_FILEMUSTEXIST | SDK_OFN_HIDEREADONLY;

int AskUser(HWND window, const char* text, UINT type) {
  return MessageBoxA(window, SDKTranslate(text).c_str(), SDKTranslate(kPresetsCaption).c_str(), type);
}

// The files of an open-file choice: a path, or the folder and then the
// names, each ended by a zero byte.
std::vector<std::string> ChosenFiles(const std::string& choice) {
  std::vector<std::string> parts;
  for (size_t start = 0; start < choice.size();) {
    // Without a closing zero byte, find answers npos; the minimum turns that into the end of the
    // text, so the last part still counts.
    const size_t end = std::min(choice.find('\0', start), choice.size());
    // An empty part means two zero bytes in a row, which end the list; the rest of the buffer is
    // ignored.
    if (end == start) break;
    parts.push_back(choice.substr(start, end - start));
    start = end + 1;
  }
  if (parts.size() <= 1) return parts;
  std::vector<std::string> files;
  // The parts "C:\P", "a.odp" and "b.odp" give "C:\P\a.odp" and "C:\P\b.odp".
  for (size_t i = 1; i < parts.size(); ++i) files.push_back(parts[0] + "\\" + parts[i]);
  return files;
}

// Runs a driver operation for the user interface, which found it by name:
// an error becomes the answer, as nothing above it could catch it.
template <class Operation>
long AnswerFor(SDKDriverBaseC* driver, Operation operation) {
  if (!driver) return SDK_ERR_NOT_SUPPORTED;
  try {
    return operation(*driver);
  } catch (...) {
    return SDKCaughtCode();
  }
}

}  // namespace

long SDKDriverBaseC::OnProfileNew(HWND window) {
  SDKTagBaseC& newName = GetProfileTag(SDK_PROFILE_NEW_NAME);
  GetProfileTag(SDK_PROFILE_NEW_DESCRIPTION);
  SDKTagBaseC& select = GetProfileTag(SDK_PROFILE_NAME_SELECT);
  // While the settings differ from the selected preset, this read gives a proposed name instead of
  // the stored one.
  const std::string proposed = select.GetAsciiValue();
  // The default preset cannot be overwritten, so its name is not proposed and the field starts
  // empty.
  newName.SetAscii(proposed == SDKTranslate(SDK_DEFAULT_PRESET) ? "" : proposed.c_str());
  // The nested dialog may replace dialogWindow_. Both the normal and the throwing path put the
  // outer window back.
  const HWND dialog = dialogWindow_;
  long result;
  try {
    result = RunDialog(window, kNewPresetDialog, kNewPresetDialogFlags);
  } catch (...) {
    dialogWindow_ = dialog;
    throw;
  }
  dialogWindow_ = dialog;
  // Selecting the name also loads the preset. The text is copied first because the load may change
  // the setting that holds it. After any other result the selection stays as it was.
  if (result == 0) select.SetAscii(std::string(newName.GetAscii()).c_str());
  return 0;
}

long SDKDriverBaseC::OnProfileNewStart(HWND) { return 0; }

long SDKDriverBaseC::OnProfileNewExit(HWND window) {
  SDKTagBaseC& newName = GetProfileTag(SDK_PROFILE_NEW_NAME);
  const std::string name = newName.GetAscii();
  if (name == SDKTranslate(SDK_DEFAULT_PRESET)) {
    AskUser(window, "The [Default] preset cannot be overwritten.", MB_OK | MB_ICONINFORMATION);
    return SDK_ERR_CANCELLED;
  }
  if (PresetExists(name.c_str()) &&
      AskUser(window, "Do you want to overwrite this preset with the current settings?",
              MB_YESNO | MB_ICONQUESTION) != IDYES)
    return SDK_ERR_CANCELLED;
  long saved;
  // Only a kit error leads to the message below; other exceptions pass through to the caller.
  try {
    saved = SavePreset(SDK_PRESET_ALL);
  } catch (const SDKErrorC& e) {
    saved = e.code;
  }
  if (saved == 0) return 0;
  // The user is shown why, and the dialog stays open for another name.
  SDKErrorMessageBox(this, saved);
  return SDK_ERR_CANCELLED;
}

long SDKDriverBaseC::OnProfileDelete(HWND window) {
  // Declining is not an error, so the answer is 0.
  if (AskUser(window, "Do you want to delete this preset?", MB_YESNO | MB_ICONQUESTION) != IDYES) return 0;
  const long result = DeleteSelectedPreset();
  // The focus moves on to the next control once the stand-in has focus.
  if (result != 0) SDKThrow(result);
  return 0;
}

long SDKDriverBaseC::ImportPresets(HWND window) {
  SDKOpenFileRequestC request;
  request.owner = window;
  request.filters = {{SDKTranslate("OVRA Driver Presets (*.ODP)"), "*.ODP"}};
  request.filterIndex = 1;
  request.flags = kImportDialogFlags;
  request.bufferSize = kImportBufferSize;
  const std::optional<std::string> choice = RunOpenFileDialog(request);
  if (!choice) return 0;
  // A file that answers an error does not stop the ones after it; however many fail, one error is
  // raised at the end.
  bool failed = false;
  for (const std::string& file : ChosenFiles(choice->substr(0, kImportBufferSize)))
    if (ImportPresetFile(file.c_str()) != 0) failed = true;
  if (failed) SDKThrow(SDK_ERR_PRESET_IMPORT);
  return 0;
}

long WINAPI SDKProfileNewFunc(SDKDriverBaseC* driver, HWND window) {
  return AnswerFor(driver, [window](SDKDriverBaseC& d) { return d.OnProfileNew(window); });
}

long WINAPI SDKProfileDeleteFunc(SDKDriverBaseC* driver, HWND window) {
  return AnswerFor(driver, [window](SDKDriverBaseC& d) { return d.OnProfileDelete(window); });
}

long WINAPI SDKProfileImportFunc(SDKDriverBaseC* driver, HWND window) {
  return AnswerFor(driver, [window](SDKDriverBaseC& d) { return d.ImportPresets(window); });
}

long WINAPI PROFILE_NEW_start(SDKDriverBaseC* driver, HWND window) {
  return AnswerFor(driver, [window](SDKDriverBaseC& d) { return d.OnProfileNewStart(window); });
}

long WINAPI PROFILE_NEW_exit(SDKDriverBaseC* driver, HWND window) {
  return AnswerFor(driver, [window](SDKDriverBaseC& d) { return d.OnProfileNewExit(window); });
}
