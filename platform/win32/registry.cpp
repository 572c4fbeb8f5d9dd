/*
 * Serves the registry calls from one text file that is loaded and parsed again for each query,
 * open, creation or change. A handle stands for a RegistryKey, which holds a path and rights but
 * no values, so SubKeyPath and KeyOf turn handles into paths that are then looked up in a freshly
 * loaded hive. Changes hold the writer lock across LoadHive, the edit and SaveHive; queries and
 * opens work without it. Errors are returned as the call's result.
 */
#include "win32/registry.h"

#include <cstring>
#include <mutex>
#include <string>

#include "win32/error.h"
#include "win32/ini_file.h"
#include "win32/ini_hive.h"
#include "win32/kobject.h"
#include "win32/path.h"

using zefwin::RegistryHive;

namespace {

// An open key: its full path and the rights it was opened with.
class RegistryKey : public zefwin::KernelObject {
 public:
  RegistryKey(std::string path, REGSAM access) : path_(std::move(path)), access_(access) {}
  const std::string& Path() const { return path_; }
  // True when at least one bit of `right` was granted, so it suits single rights. A key opened
  // with KEY_READ (0x20019) allows KEY_QUERY_VALUE (0x0001) but not KEY_SET_VALUE (0x0002).
  bool Allows(REGSAM right) const { return (access_ & right) != 0; }

 private:
  std::string path_;
  REGSAM access_;
};

// Every change of the process holds this lock from its read to its rename.
std::mutex& WriterLock() {
  static std::mutex lock;
  return lock;
}

std::string HivePath() { return zefwin::RootFolder() + "/registry.txt"; }

// A missing file is parsed as an empty text, so the first change can create it. Any other read
// error comes back before `hive` is touched, and callers must stop there, or SaveHive would
// overwrite values that were never loaded.
LONG LoadHive(RegistryHive& hive) {
  std::string text;
  const DWORD error = zefwin::ReadWholeFile(HivePath(), text);
  if (error != ERROR_SUCCESS && error != ERROR_FILE_NOT_FOUND) return static_cast<LONG>(error);
  hive = RegistryHive::Parse(text);
  return ERROR_SUCCESS;
}

LONG SaveHive(const RegistryHive& hive) {
  return static_cast<LONG>(zefwin::ReplaceWholeFile(HivePath(), hive.Serialize()));
}

// The open key a handle names: a predefined root (with every right) or a key
// opened before. Null for any other handle.
std::shared_ptr<RegistryKey> KeyOf(HKEY key) {
  // The predefined roots are fixed numbers outside the handle table, so they are matched before
  // the lookup and get a new object each time.
  if (key == HKEY_LOCAL_MACHINE)
    return std::make_shared<RegistryKey>(std::string(RegistryHive::kLocalMachine), KEY_ALL_ACCESS);
  if (key == HKEY_CURRENT_USER)
    return std::make_shared<RegistryKey>(std::string(RegistryHive::kCurrentUser), KEY_ALL_ACCESS);
  return zefwin::LookupHandleAs<RegistryKey>(key);
}

// The full path of a subkey of an open key; a null or empty subkey is the key
// itself, and one trailing "\" is allowed.
LONG SubKeyPath(HKEY key, LPCSTR subKey, std::string& path) {
  const std::shared_ptr<RegistryKey> base = KeyOf(key);
  if (!base) return ERROR_INVALID_HANDLE;
  std::string relative = subKey ? subKey : "";
  // Only one backslash is dropped: "Software\App\" becomes "Software\App", and "\" alone becomes
  // the key itself. Other odd forms are left for IsValidPath to judge.
  if (!relative.empty() && relative.back() == '\\') relative.pop_back();
  path = relative.empty() ? base->Path() : base->Path() + "\\" + relative;
  return RegistryHive::IsValidPath(path) ? ERROR_SUCCESS : ERROR_BAD_PATHNAME;
}

HKEY OpenHandle(std::string path, REGSAM access) {
  return static_cast<HKEY>(zefwin::InsertHandle(std::make_shared<RegistryKey>(std::move(path), access)));
}

}  // namespace

LONG WINAPI RegOpenKeyExA(HKEY key, LPCSTR subKey, DWORD, REGSAM access, PHKEY result) {
  if (!result) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  RegistryHive hive;
  if (const LONG error = SubKeyPath(key, subKey, path)) return error;
  if (const LONG error = LoadHive(hive)) return error;
  if (!hive.Exists(path)) return ERROR_FILE_NOT_FOUND;
  *result = OpenHandle(std::move(path), access);
  return ERROR_SUCCESS;
}

LONG WINAPI RegCreateKeyExA(HKEY key, LPCSTR subKey, DWORD, LPSTR, DWORD, REGSAM access, LPSECURITY_ATTRIBUTES,
                            PHKEY result, LPDWORD disposition) {
  if (!result || !subKey) return ERROR_INVALID_PARAMETER;
  *result = nullptr;
  std::string path;
  if (const LONG error = SubKeyPath(key, subKey, path)) return error;
  // The lock is taken before the load, so the test for existence and the later save work on the
  // same state and no other writer of the process comes between.
  std::lock_guard<std::mutex> guard(WriterLock());
  RegistryHive hive;
  if (const LONG error = LoadHive(hive)) return error;
  const bool created = !hive.Exists(path) && hive.Create(path);
  // An existing key needs no rewrite. After a failed save no handle is opened, and *result stays
  // null.
  if (created) {
    if (const LONG error = SaveHive(hive)) return error;
  }
  if (disposition) *disposition = created ? REG_CREATED_NEW_KEY : REG_OPENED_EXISTING_KEY;
  *result = OpenHandle(std::move(path), access);
  return ERROR_SUCCESS;
}

LONG WINAPI RegQueryValueExA(HKEY key, LPCSTR valueName, LPDWORD, LPDWORD type, LPBYTE data, LPDWORD dataSize) {
  const std::shared_ptr<RegistryKey> open = KeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!open->Allows(KEY_QUERY_VALUE)) return ERROR_ACCESS_DENIED;
  if (data && !dataSize) return ERROR_INVALID_PARAMETER;
  RegistryHive hive;
  if (const LONG error = LoadHive(hive)) return error;
  // The value found belongs to the local hive, so its bytes must be copied out before the function
  // returns.
  const zefwin::HiveValue* value = hive.FindValue(open->Path(), valueName ? valueName : "");
  if (!value) return ERROR_FILE_NOT_FOUND;
  if (type) *type = value->type;
  if (!dataSize) return ERROR_SUCCESS;
  const DWORD needed = static_cast<DWORD>(value->data.size());
  // The caller's room is read before *dataSize is overwritten with the needed size. For a 4-byte
  // value and a room of 3, *dataSize becomes 4, nothing is copied and ERROR_MORE_DATA is returned;
  // the type has been set by then.
  const DWORD room = *dataSize;
  *dataSize = needed;
  if (!data) return ERROR_SUCCESS;
  if (room < needed) return ERROR_MORE_DATA;
  std::memcpy(data, value->data.data(), needed);
  return ERROR_SUCCESS;
}

LONG WINAPI RegSetValueExA(HKEY key, LPCSTR valueName, DWORD, DWORD type, const BYTE* data, DWORD dataSize) {
  const std::shared_ptr<RegistryKey> open = KeyOf(key);
  if (!open) return ERROR_INVALID_HANDLE;
  if (!open->Allows(KEY_SET_VALUE)) return ERROR_ACCESS_DENIED;
  if (!data && dataSize) return ERROR_INVALID_PARAMETER;
  zefwin::HiveValue value{valueName ? valueName : "", type, std::string()};
  // The length is passed along because the data may hold zero bytes.
  if (data) value.data.assign(reinterpret_cast<const char*>(data), dataSize);
  const bool text = type == REG_SZ || type == REG_EXPAND_SZ;
  // "abc" given with 3 bytes is stored as 4, and with its zero as the same 4; an empty text
  // becomes a single zero byte. Other types are stored as given.
  if (text && (value.data.empty() || value.data.back() != '\0')) value.data += '\0';
  std::lock_guard<std::mutex> guard(WriterLock());
  RegistryHive hive;
  if (const LONG error = LoadHive(hive)) return error;
  hive.SetValue(open->Path(), std::move(value));
  return SaveHive(hive);
}

LONG WINAPI RegCloseKey(HKEY key) {
  if (key == HKEY_LOCAL_MACHINE || key == HKEY_CURRENT_USER) return ERROR_SUCCESS;
  // The typed lookup comes first so that a handle to another kind of object is refused and not
  // removed.
  if (!zefwin::LookupHandleAs<RegistryKey>(key) || !zefwin::RemoveHandle(key)) return ERROR_INVALID_HANDLE;
  return ERROR_SUCCESS;
}
