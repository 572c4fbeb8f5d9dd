/*
 * Answers two separate questions: what version a file has, and which Windows version is reported.
 * For a file, VersionBlockOf yields the raw UTF-16 version block, either composed for a built-in
 * library or copied from the resource. GetFileVersionInfoA writes that block to the caller's
 * buffer together with Windows-1252 copies of its texts. VerQueryValueA later works from that
 * buffer alone, so the buffer layout is a contract between the two calls. The Windows version is
 * one process-wide record behind a mutex, which GetVersionExA copies out before filling the
 * caller's structure.
 */
#include "win32/version.h"

#include <cstring>
#include <mutex>
#include <vector>

#include "win32/bytes.h"
#include "win32/error.h"
#include "win32/module.h"
#include "win32/resource.h"
#include "win32/version_block.h"
#include "win32/windows1252.h"

namespace zefwin {
namespace {

// What GetFileVersionInfoA writes: the version block, padding to 4 bytes,
// this marker, then the narrow copy of every text value, each at half the
// offset of its UTF-16 original.
constexpr char kNarrowMarker[4] = {'Z', 'V', 'A', '1'};

// A block of 101 bytes puts the marker at 104 and the narrow area at 108. Writer and reader both
// derive these places from the block size, so they must see the same size.
size_t NarrowAreaOffset(size_t blockSize) { return AlignUp(blockSize, 4) + sizeof kNarrowMarker; }
// Half the block is room enough, because a narrow copy has half the offset and half the bytes of
// its original. For 101 bytes this gives 108 + AlignUp(51, 4) = 160.
size_t InfoSize(size_t blockSize) { return NarrowAreaOffset(blockSize) + AlignUp(blockSize / 2 + 1, 4); }

// Packs two 16-bit parts into one DWORD: 6 and 1 become 0x00060001.
DWORD High(WORD high, WORD low) { return static_cast<DWORD>(high) << 16 | low; }

std::u16string VersionText(const FileVersion& version) {
  return WidenWindows1252(std::to_string(version.major) + "." + std::to_string(version.minor) + "." +
                          std::to_string(version.build) + "." + std::to_string(version.revision));
}

// The version block that a built-in library reports.
std::vector<uint8_t> BuiltinBlock(const FileVersion& version) {
  VS_FIXEDFILEINFO info{};
  info.dwSignature = VS_FFI_SIGNATURE;
  info.dwStrucVersion = VS_FFI_STRUCVERSION;
  info.dwFileVersionMS = info.dwProductVersionMS = High(version.major, version.minor);
  info.dwFileVersionLS = info.dwProductVersionLS = High(version.build, version.revision);
  info.dwFileOS = VOS_NT_WINDOWS32;
  info.dwFileType = VFT_DLL;
  std::vector<uint8_t> fixed(sizeof info);
  std::memcpy(fixed.data(), &info, sizeof info);

  // The key spells the Translation pair below in hex: 0x0409 is US English, 0x04b0 is 1200. Keep
  // the two in step, or a caller that builds its \StringFileInfo path from the pair finds nothing.
  VersionNode strings = VersionNode::Block(u"040904b0");
  strings.children.push_back(VersionNode::Text(u"FileVersion", VersionText(version)));
  strings.children.push_back(VersionNode::Text(u"ProductVersion", VersionText(version)));
  VersionNode stringInfo = VersionNode::Block(u"StringFileInfo");
  stringInfo.children.push_back(std::move(strings));
  ByteWriter translation;
  translation.U16(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
  translation.U16(1200);  // UTF-16
  VersionNode varInfo = VersionNode::Block(u"VarFileInfo");
  varInfo.children.push_back(VersionNode::Binary(u"Translation", translation.Take()));
  VersionNode root = VersionNode::Binary(u"VS_VERSION_INFO", std::move(fixed));
  root.children.push_back(std::move(stringInfo));
  root.children.push_back(std::move(varInfo));
  return WriteVersionBlock(root);
}

// The version block of a file; false with the last error set when it has none.
bool VersionBlockOf(LPCSTR fileName, std::vector<uint8_t>& block) {
  if (!fileName) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  HMODULE module = LoadLibraryExA(fileName, nullptr, LOAD_LIBRARY_AS_DATAFILE);
  if (!module) {
    if (GetLastError() == ERROR_MOD_NOT_FOUND) SetLastError(ERROR_FILE_NOT_FOUND);
    return false;
  }
  FileVersion version;
  if (BuiltinLibraryVersion(module, version)) {
    block = BuiltinBlock(version);
  } else {
    // The span does not own its bytes, so they are copied into `block` before the module is freed.
    const std::span<const uint8_t> bytes = ResourceBytes(module, RT_VERSION, MAKEINTRESOURCEA(1));
    block.assign(bytes.begin(), bytes.end());
  }
  // Taken before FreeLibrary, which may set an error of its own. It is reported below when the
  // block stayed empty; a block with a bad length gives ERROR_INVALID_DATA instead.
  const DWORD error = GetLastError();
  FreeLibrary(module);
  uint16_t length = 0;
  // A block whose own length runs past its resource is no block.
  if (!ByteReader(block.data(), block.size()).U16(0, length) || length > block.size() || length == 0) {
    SetLastError(block.empty() ? error : ERROR_INVALID_DATA);
    return false;
  }
  // Drops what follows the root node, so that block.size() equals the length stored in the first
  // two bytes. VerQueryValueA knows only that stored length: with a 112-byte resource of length
  // 101 it looks for the marker at 104, not at 112.
  block.resize(length);
  return true;
}

// Process-wide; read by any thread, set by tests: guarded by this lock.
std::mutex& VersionLock() {
  static std::mutex lock;
  return lock;
}
// The caller must hold VersionLock for as long as it uses the reference.
WindowsVersion& ReportedVersion() {
  static WindowsVersion version;
  return version;
}

}  // namespace

void SetWindowsVersion(const WindowsVersion& version) {
  std::lock_guard<std::mutex> guard(VersionLock());
  ReportedVersion() = version;
}

// The copy is made while the lock is still held, so a later SetWindowsVersion does not alter what
// the caller got.
WindowsVersion CurrentWindowsVersion() {
  std::lock_guard<std::mutex> guard(VersionLock());
  return ReportedVersion();
}

}  // namespace zefwin

// `handle` is cleared even when the call then fails; the last error comes from VersionBlockOf.
DWORD WINAPI GetFileVersionInfoSizeA(LPCSTR fileName, LPDWORD handle) {
  if (handle) *handle = 0;
  std::vector<uint8_t> block;
  if (!zefwin::VersionBlockOf(fileName, block)) return 0;
  return static_cast<DWORD>(zefwin::InfoSize(block.size()));
}

BOOL WINAPI GetFileVersionInfoA(LPCSTR fileName, DWORD, DWORD size, LPVOID data) {
  std::vector<uint8_t> block;
  if (!zefwin::VersionBlockOf(fileName, block)) return FALSE;
  if (!data || size < zefwin::InfoSize(block.size())) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  auto* out = static_cast<uint8_t*>(data);
  // Clears just the needed bytes, even if `size` is larger, so that alignment gaps and the unused
  // parts of the narrow area read as zero.
  std::memset(out, 0, zefwin::InfoSize(block.size()));
  std::memcpy(out, block.data(), block.size());
  std::memcpy(out + zefwin::AlignUp(block.size(), 4), zefwin::kNarrowMarker, sizeof zefwin::kNarrowMarker);
  uint8_t* narrow = out + zefwin::NarrowAreaOffset(block.size());
  zefwin::ForEachVersionText(out, block.size(), [&](const zefwin::VersionValue& value) {
    const zefwin::ByteReader reader(out, block.size());
    for (size_t unit = 0; unit < value.size / 2; ++unit) {
      uint16_t wide = 0;
      reader.U16(value.offset + unit * 2, wide);
      // A 16-byte text at offset 92 becomes 8 bytes at 46 in the narrow area, its NUL included.
      // Values with content start on 4-byte boundaries, so halving the offset is exact.
      narrow[value.offset / 2 + unit] = static_cast<uint8_t>(zefwin::Utf16ToWindows1252(static_cast<char16_t>(wide)));
    }
  });
  return TRUE;
}

// The block must be a buffer that GetFileVersionInfoA filled, because the marker and the narrow
// copies are read from behind the block itself. Answers point into that buffer and last only as
// long as it does.
BOOL WINAPI VerQueryValueA(LPCVOID block, LPCSTR subBlock, LPVOID* buffer, UINT* length) {
  if (!block || !subBlock || !buffer || !length) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const auto* bytes = static_cast<const uint8_t*>(block);
  const size_t blockSize = static_cast<size_t>(bytes[0] | bytes[1] << 8);
  std::vector<std::u16string> path;
  // Empty parts are skipped, so "\" leaves an empty path, which selects the root, while
  // "\VarFileInfo\Translation" gives two keys.
  for (const char* part = subBlock; *part;) {
    const char* end = std::strchr(part, '\\');
    const size_t count = end ? static_cast<size_t>(end - part) : std::strlen(part);
    if (count) path.push_back(zefwin::WidenWindows1252(std::string_view(part, count)));
    part += count + (end ? 1 : 0);
  }
  const std::optional<zefwin::VersionValue> value = zefwin::FindVersionValue(bytes, blockSize, path);
  if (!value) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  if (!value->text) {
    *buffer = const_cast<uint8_t*>(bytes + value->offset);
    *length = static_cast<UINT>(value->size);
    return TRUE;
  }
  // Texts are answered from the narrow copies GetFileVersionInfoA made.
  if (std::memcmp(bytes + zefwin::AlignUp(blockSize, 4), zefwin::kNarrowMarker, sizeof zefwin::kNarrowMarker) != 0) {
    SetLastError(ERROR_INVALID_DATA);
    return FALSE;
  }
  *buffer = const_cast<uint8_t*>(bytes + zefwin::NarrowAreaOffset(blockSize) + value->offset / 2);
  *length = static_cast<UINT>(value->size / 2);
  return TRUE;
}

BOOL WINAPI GetVersionExA(LPOSVERSIONINFOA info) {
  if (!info ||
      (info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOA) && info->dwOSVersionInfoSize != sizeof(OSVERSIONINFOEXA))) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  const zefwin::WindowsVersion version = zefwin::CurrentWindowsVersion();
  info->dwMajorVersion = version.major;
  info->dwMinorVersion = version.minor;
  info->dwBuildNumber = version.build;
  info->dwPlatformId = version.platform;
  std::memset(info->szCSDVersion, 0, sizeof info->szCSDVersion);
  // Copies at most 127 characters; the cleared last byte keeps a longer service pack name
  // terminated.
  std::strncpy(info->szCSDVersion, version.servicePack.c_str(), sizeof info->szCSDVersion - 1);
  // The extra fields exist only if the caller declared the larger record, so the size must be
  // checked before the cast.
  if (info->dwOSVersionInfoSize == sizeof(OSVERSIONINFOEXA)) {
    auto* extended = reinterpret_cast<LPOSVERSIONINFOEXA>(info);
    extended->wServicePackMajor = version.servicePackMajor;
    extended->wServicePackMinor = version.servicePackMinor;
    extended->wSuiteMask = 0;
    extended->wProductType = VER_NT_WORKSTATION;
    extended->wReserved = 0;
  }
  return TRUE;
}
