// Settings saved to and restored from a settings file section, or through
// the host's callbacks, and the host messages that ask for it. Host thread
// only.
#include <cstring>
#include <string>

#include "framework/sdkdrvr.h"
#include "framework/sdkridevar.h"

namespace {

// A text that a settings file cannot hold as written: the line would end
// early, and what follows would read as a key of its own.
bool HasLineBreak(const char* text) { return text && strpbrk(text, "\r\n") != nullptr; }

// A section name that a settings file can hold: not empty, on one line,
// without the "]" that would end its header.
bool IsSectionName(const std::string& section) {
  return !section.empty() && section.find_first_of("\r\n]") == std::string::npos;
}

// The driver's own callbacks: the first argument is the driver while its
// file operations run.
long WriterAdapter(void* first, const char* key, const char* value, const char* userData) {
  auto* driver = static_cast<SDKDriverBaseC*>(first);
  return driver ? driver->WriteSettingValue(key, value, userData) : 0;
}

long ReaderAdapter(void* first, const char* key, const char* defaultText, char* out, long size,
                   const char* userData) {
  auto* driver = static_cast<SDKDriverBaseC*>(first);
  return driver ? driver->ReadSettingValue(key, defaultText, out, size, userData) : 0;
}

// Passes every read on, noting whether the reader itself failed: such a
// failure ends the restore, a value that a setting refuses does not.
struct RelayC {
  SDKTagReaderFunc reader;
  void* context;
  bool failed = false;

  static long Read(void* relay, const char* key, const char* defaultText, char* out, long size,
                   const char* userData) {
    RelayC& r = *static_cast<RelayC*>(relay);
    const long answer = r.reader(r.context, key, defaultText, out, size, userData);
    if (answer < 0) r.failed = true;
    return answer;
  }
};

// The driver's file operation runs for the life of a scope.
class TagFileScopeC {
 public:
  explicit TagFileScopeC(bool& running) : running_(running) { running_ = true; }
  ~TagFileScopeC() { running_ = false; }
  TagFileScopeC(const TagFileScopeC&) = delete;
  TagFileScopeC& operator=(const TagFileScopeC&) = delete;

 private:
  bool& running_;
};

}  // namespace

void* SDKDriverBaseC::TagFileContext(const std::string& section) {
  if (tagFile_) return this;
  return const_cast<char*>(section.c_str());
}

long SDKDriverBaseC::WriteSettingValue(const char* key, const char* value, const char*) {
  if (HasLineBreak(key) || HasLineBreak(value)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  return settingsWriter_.Add(key, value);
}

long SDKDriverBaseC::ReadSettingValue(const char* key, const char* defaultText, char* out, long size,
                                      const char*) {
  return settingsReader_.GetString(key, defaultText, out, size);
}

void SDKDriverBaseC::SaveTagsEx(SDKTagWriterFunc writer, const char* userData) {
  if (!writer) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const std::string section = GetSettingsSection();
  void* context = TagFileContext(section);
  const SDKAllValuesScopeC allValues(*this);
  for (const SDKTagEntry& entry : tags_)
    if (entry.tag->IsPersistent()) entry.tag->Save(writer, context, userData);
}

void SDKDriverBaseC::RestoreTagsEx(SDKTagReaderFunc reader, const char* userData) {
  if (!reader) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const std::string section = GetSettingsSection();
  RelayC relay{reader, TagFileContext(section)};
  const SDKAllValuesScopeC allValues(*this);
  bool refused = false;
  for (const SDKTagEntry& entry : tags_) {
    if (!entry.tag->IsPersistent()) continue;
    try {
      entry.tag->Load(&RelayC::Read, &relay, userData);
    } catch (const SDKErrorC& e) {
      if (relay.failed || e.code != SDK_ERR_NOT_SUPPORTED) throw;
      // A value that the setting cannot take leaves it as it was; the other
      // settings are still restored.
      refused = true;
    }
  }
  if (refused) SDKThrow(SDK_ERR_NOT_SUPPORTED);
}

long SDKDriverBaseC::SaveTagsToFile(const char* section, const char* file) {
  const std::string name = section ? section : GetSettingsSection();
  const std::string path = file ? file : GetUserRidevarPath();
  if (!IsSectionName(name)) SDKThrow(SDK_ERR_NOT_SUPPORTED);
  const TagFileScopeC running(tagFile_);
  // Lines a failed save left behind belong to no section.
  settingsWriter_.Clear();
  SaveTagsEx(&WriterAdapter, path.c_str());
  const long written = settingsWriter_.Write(name.c_str(), path.c_str());
  if (written < 0) SDKThrow(written);
  return written;
}

long SDKDriverBaseC::RestoreTagsFromFile(const char* section, const char* file) {
  const std::string name = section ? section : GetSettingsSection();
  const std::string path = file ? file : GetUserRidevarPath();
  const TagFileScopeC running(tagFile_);
  settingsReader_.Load(name.c_str(), path.c_str());
  RestoreTagsEx(&ReaderAdapter, path.c_str());
  return 0;
}

// ---- Host messages ----

long SDKDriverBaseC::OnTagSaveFile(const SDKHostMessage& m) {
  if (!IsScanning()) SaveTagsToFile(reinterpret_cast<const char*>(m.p1), static_cast<const char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnTagRestoreFile(const SDKHostMessage& m) {
  if (!IsScanning()) RestoreTagsFromFile(reinterpret_cast<const char*>(m.p1), static_cast<const char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnTagSaveFileEx(const SDKHostMessage& m) {
  if (!IsScanning()) SaveTagsEx(reinterpret_cast<SDKTagWriterFunc>(m.p1), static_cast<const char*>(m.p2));
  return 0;
}

long SDKDriverBaseC::OnTagRestoreFileEx(const SDKHostMessage& m) {
  if (!IsScanning()) RestoreTagsEx(reinterpret_cast<SDKTagReaderFunc>(m.p1), static_cast<const char*>(m.p2));
  return 0;
}
