// The registry's file: an INI-shaped text with one section per key, named by
// the key's full path, and one line per value of the key:
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Vorstad\KRV400]
//   "HelpPath"=sz:"C:\\Program Files\\Help\\"
//   "Flags"=dword:0000002a
//   "Pattern"=hex(3):01,02,ff
//   ""=sz:"the key's unnamed value"
//
// Names and texts stand in double quotes, with "\\", "\"" and "\xHH" (for
// control characters) as escapes. "sz" is a REG_SZ text without its closing
// zero byte, "dword" a REG_DWORD in hexadecimal, and "hex(type)" the bytes of
// a value of any type (a decimal number) that has no shorter form. Lines
// starting with ";" are comments. The file is the registry's own: a rewrite
// keeps every key and value, but not comments or lines it cannot read.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "win32/types.h"

namespace zefwin {

struct HiveValue {
  std::string name;
  DWORD type = 0;
  std::string data;
};

struct HiveKey {
  std::string path;  // root name, then each subkey after a "\"
  std::vector<HiveValue> values;
};

class ZEFWIN_EXPORT RegistryHive {
 public:
  static constexpr std::string_view kLocalMachine = "HKEY_LOCAL_MACHINE";
  static constexpr std::string_view kCurrentUser = "HKEY_CURRENT_USER";

  // Keys whose path is not valid, and values outside a valid key, are left out.
  static RegistryHive Parse(std::string_view text);
  std::string Serialize() const;

  // A subkey name: 1 to 255 characters, no "\" and no control character.
  static bool IsValidName(std::string_view name);
  // A root name, then valid names, each after one "\".
  static bool IsValidPath(std::string_view path);

  // Whether the key exists (the roots always do). Paths compare without regard to case.
  bool Exists(std::string_view path) const;
  // Creates a valid path's key and its missing parents; answers whether it was new.
  bool Create(std::string_view path);
  // Null when the key or the value does not exist.
  const HiveValue* FindValue(std::string_view path, std::string_view name) const;
  // Sets a value of a key, creating the key when it is missing.
  void SetValue(std::string_view path, HiveValue value);

 private:
  HiveKey* FindKey(std::string_view path);
  const HiveKey* FindKey(std::string_view path) const;

  std::vector<HiveKey> keys_;  // parents before their subkeys
  std::unordered_map<std::string, size_t> index_;  // lower-case path to its place in keys_
};

}  // namespace zefwin
