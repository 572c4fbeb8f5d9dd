/*
 * Answers and changes INI files through the Windows profile calls, reading and parsing the file
 * afresh in each call that needs it. A read goes from LoadDocument, which finds the file through
 * HostPathOf, to CopyText or CopyList, which cut the answer to the caller's buffer. A write checks
 * its names and values first and then hands a small edit to EditProfile, which reads, edits and
 * replaces the file under one lock. The reads do not take that lock.
 */
#include "win32/profile.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win32/error.h"
#include "win32/ini_document.h"
#include "win32/ini_file.h"
#include "win32/path.h"

using zefwin::IniDocument;

namespace {

// Every profile rewrite of the process holds this lock from its read to its
// rename, so that two writers never lose each other's change.
std::mutex& WriterLock() {
  static std::mutex lock;
  return lock;
}

// A name without a slash, backslash or colon gets the Windows folder in front, as "app.ini" does,
// while ".\app.ini" and "C:app.ini" go to MapPath as they are. An empty name gives an empty path,
// which EditProfile refuses.
std::string HostPathOf(const char* fileName) {
  const std::string name = fileName ? fileName : "win.ini";
  if (name.empty()) return std::string();
  const bool bare = name.find_first_of("\\/:") == std::string::npos;
  const std::string windows = bare ? zefwin::WindowsFolder() + "\\" + name : name;
  return zefwin::MapPath(windows.c_str());
}

// The file as a document; a file that cannot be read reads as empty.
IniDocument LoadDocument(const char* fileName) {
  std::string text;
  const DWORD error = zefwin::ReadWholeFile(HostPathOf(fileName), text);
  if (error != ERROR_SUCCESS) SetLastError(error);
  return IniDocument::Parse(text);
}

std::string_view Trimmed(const char* name) { return zefwin::TrimBlanks(name); }

// Answers the length copied without the closing zero: with size 4, "hello" leaves "hel" and
// answers 3.
DWORD CopyText(std::string_view text, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  const size_t copied = std::min<size_t>(text.size(), size - 1);
  std::memcpy(buffer, text.data(), copied);
  buffer[copied] = '\0';
  return static_cast<DWORD>(copied);
}

DWORD CopyList(const std::vector<std::string>& items, char* buffer, DWORD size) {
  if (!buffer || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  size_t used = 0;
  for (const std::string& item : items) {
    // The last byte is held back for the second zero, so the items with their own zeros must fit
    // in size - 1 bytes. With "ab", "cd" and size 6, "ab" takes bytes 0 to 2; "cd" would bring the
    // total to 6 where 5 are free, so just "c" is copied, bytes 4 and 5 become zero and the answer
    // is 4.
    if (used + item.size() + 1 > size - 1) {
      // The item that filled all but the last byte keeps its zero at size - 2.
      const size_t room = used < size - 2 ? size - 2 - used : 0;
      // The test above makes the item at least as long as room, so this copy does not read past
      // its end.
      std::memcpy(buffer + used, item.data(), room);
      buffer[size - 2] = '\0';
      buffer[size - 1] = '\0';
      return size - 2;
    }
    std::memcpy(buffer + used, item.data(), item.size());
    used += item.size();
    buffer[used++] = '\0';
  }
  buffer[used] = '\0';
  // An empty list also ends in two zeros. Byte 1 exists because a size of 1 was answered earlier.
  if (used == 0) buffer[1] = '\0';
  return static_cast<DWORD>(used);
}

// Reads, edits and rewrites a file under the writer lock. A file that does not
// exist is created only by an edit that adds something.
template <class Edit>
BOOL EditProfile(const char* fileName, bool adds, Edit edit) {
  const std::string path = HostPathOf(fileName);
  if (path.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(WriterLock());
  std::string text;
  const DWORD readError = zefwin::ReadWholeFile(path, text);
  if (readError == ERROR_FILE_NOT_FOUND && !adds) return TRUE;
  // Going on after another read error would replace a file that could not be read by one that
  // holds nothing but the edit.
  if (readError != ERROR_SUCCESS && readError != ERROR_FILE_NOT_FOUND) {
    SetLastError(readError);
    return FALSE;
  }
  IniDocument document = IniDocument::Parse(text);
  // An edit that reports no change leaves an existing file alone. A missing file is written even
  // then, once an adding edit has come this far.
  if (!edit(document) && readError == ERROR_SUCCESS) return TRUE;
  const DWORD writeError = zefwin::ReplaceWholeFile(path, document.Serialize());
  if (writeError != ERROR_SUCCESS) {
    SetLastError(writeError);
    return FALSE;
  }
  return TRUE;
}

BOOL InvalidParameter() {
  SetLastError(ERROR_INVALID_PARAMETER);
  return FALSE;
}

}  // namespace

DWORD WINAPI GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                                      LPCSTR fileName) {
  if (!buffer || size == 0) return 0;
  const IniDocument document = LoadDocument(fileName);
  if (!section) return CopyList(document.SectionNames(), buffer, size);
  if (!key) return CopyList(document.KeyNames(Trimmed(section)), buffer, size);
  // A key stored with an empty value answers an empty text here, not the default;
  // GetPrivateProfileIntA falls back to its default in that case.
  if (const auto value = document.Value(Trimmed(section), Trimmed(key))) return CopyText(*value, buffer, size);
  std::string_view fallback = defaultText ? defaultText : "";
  while (!fallback.empty() && (fallback.back() == ' ' || fallback.back() == '\t')) fallback.remove_suffix(1);
  return CopyText(fallback, buffer, size);
}

UINT WINAPI GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName) {
  if (!section || !key) return static_cast<UINT>(defaultValue);
  const auto value = LoadDocument(fileName).Value(Trimmed(section), Trimmed(key));
  if (!value || value->empty()) return static_cast<UINT>(defaultValue);
  // For "-12abc" the sign is taken off, the digits build 12, "a" ends the loop and 0 - 12 wraps to
  // 4294967284, which is -12 when read as an INT. A value such as "abc" gives 0, not the default.
  std::string_view digits = zefwin::TrimBlanks(*value);
  const bool negative = !digits.empty() && digits[0] == '-';
  if (!digits.empty() && (digits[0] == '-' || digits[0] == '+')) digits.remove_prefix(1);
  UINT number = 0;  // wraps as a 32-bit number, like the conversion it stands for
  for (char c : digits) {
    if (c < '0' || c > '9') break;
    number = number * 10u + static_cast<UINT>(c - '0');
  }
  return negative ? 0u - number : number;
}

DWORD WINAPI GetPrivateProfileSectionA(LPCSTR section, LPSTR buffer, DWORD size, LPCSTR fileName) {
  // An empty list is written rather than nothing, so the caller's buffer is still ended.
  if (!section) return CopyList({}, buffer, size);
  return CopyList(LoadDocument(fileName).SectionEntries(Trimmed(section)), buffer, size);
}

DWORD WINAPI GetPrivateProfileSectionNamesA(LPSTR buffer, DWORD size, LPCSTR fileName) {
  return CopyList(LoadDocument(fileName).SectionNames(), buffer, size);
}

BOOL WINAPI WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName) {
  // Nothing is cached, so the all-null "flush" form has nothing to do.
  if (!section) return key || value ? InvalidParameter() : TRUE;
  const std::string_view name = Trimmed(section);
  if (!IniDocument::IsWritableSection(name)) return InvalidParameter();
  // Deletions pass false for adds, so without a file there is nothing to delete and the call
  // succeeds.
  if (!key) return EditProfile(fileName, false, [&](IniDocument& d) { return d.DeleteSection(name); });
  const std::string_view keyName = Trimmed(key);
  if (!IniDocument::IsWritableKey(keyName)) return InvalidParameter();
  if (!value) return EditProfile(fileName, false, [&](IniDocument& d) { return d.DeleteKey(name, keyName); });
  if (!IniDocument::IsWritableValue(value)) return InvalidParameter();
  return EditProfile(fileName, true, [&](IniDocument& d) { return d.SetValue(name, keyName, value); });
}

BOOL WINAPI WritePrivateProfileSectionA(LPCSTR section, LPCSTR entries, LPCSTR fileName) {
  if (!section) return InvalidParameter();
  const std::string_view name = Trimmed(section);
  if (!IniDocument::IsWritableSection(name)) return InvalidParameter();
  if (!entries) return EditProfile(fileName, false, [&](IniDocument& d) { return d.DeleteSection(name); });
  std::vector<std::string> lines;
  // Steps from text to text until an empty one: in "a=1", "b=2" the entries start at bytes 0 and
  // 4, and the zero at byte 8 ends the list. One unwritable entry refuses the call before the file
  // is touched.
  for (const char* entry = entries; *entry; entry += std::strlen(entry) + 1) {
    if (!IniDocument::IsWritableEntry(entry)) return InvalidParameter();
    lines.emplace_back(entry);
  }
  return EditProfile(fileName, true, [&](IniDocument& d) { return d.ReplaceSection(name, lines); });
}
