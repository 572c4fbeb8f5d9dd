/*
 * Keeps the last error of the calling thread, turns error codes into English system texts and
 * turns host errno values into Windows codes. FormatMessageA checks its flags and language, finds
 * the text in a fixed table and copies it into the caller's buffer or a newly allocated block. Its
 * failures go through Fail, which records the reason in the same last error that GetLastError
 * reads.
 */
#include "win32/error.h"

#include <cerrno>

#include <cstring>

#include "win32/memory.h"

namespace {

// Each thread has its own last error, as on Windows.
thread_local DWORD last_error = ERROR_SUCCESS;

struct SystemText {
  DWORD code;
  const char* text;
};

// Searched from the top, so the order matters only if a code is listed twice. FormatMessageA
// returns the length with the closing "\r\n" counted, and a code left out, such as
// ERROR_GEN_FAILURE, has no message.
constexpr SystemText kSystemTexts[] = {
    {ERROR_SUCCESS, "The operation completed successfully.\r\n"},
    {ERROR_INVALID_FUNCTION, "Incorrect function.\r\n"},
    {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
    {ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n"},
    {ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file.\r\n"},
    {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
    {ERROR_INVALID_HANDLE, "The handle is invalid.\r\n"},
    {ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command.\r\n"},
    {ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format.\r\n"},
    {ERROR_INVALID_DATA, "The data is invalid.\r\n"},
    {ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation.\r\n"},
    {ERROR_NO_MORE_FILES, "There are no more files.\r\n"},
    {ERROR_WRITE_FAULT, "The system cannot write to the specified device.\r\n"},
    {ERROR_READ_FAULT, "The system cannot read from the specified device.\r\n"},
    {ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process.\r\n"},
    {ERROR_HANDLE_EOF, "Reached the end of the file.\r\n"},
    {ERROR_NOT_SUPPORTED, "The request is not supported.\r\n"},
    {ERROR_FILE_EXISTS, "The file exists.\r\n"},
    {ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n"},
    {ERROR_BROKEN_PIPE, "The pipe has been ended.\r\n"},
    {ERROR_DISK_FULL, "There is not enough space on the disk.\r\n"},
    {ERROR_CALL_NOT_IMPLEMENTED, "This function is not supported on this system.\r\n"},
    {ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired.\r\n"},
    {ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small.\r\n"},
    {ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect.\r\n"},
    {ERROR_MOD_NOT_FOUND, "The specified module could not be found.\r\n"},
    {ERROR_PROC_NOT_FOUND, "The specified procedure could not be found.\r\n"},
    {ERROR_DIR_NOT_EMPTY, "The directory is not empty.\r\n"},
    {ERROR_NOT_LOCKED, "The segment is already unlocked.\r\n"},
    {ERROR_BAD_PATHNAME, "The specified path is invalid.\r\n"},
    {ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists.\r\n"},
    {ERROR_ENVVAR_NOT_FOUND, "The system could not find the environment option that was entered.\r\n"},
    {ERROR_MORE_DATA, "More data is available.\r\n"},
    {WAIT_TIMEOUT, "The wait operation timed out.\r\n"},
    {ERROR_NO_MORE_ITEMS, "No more data is available.\r\n"},
    {ERROR_DIRECTORY, "The directory name is invalid.\r\n"},
    {ERROR_NOT_OWNER, "Attempt to release mutex not owned by caller.\r\n"},
    {ERROR_TOO_MANY_POSTS, "Too many posts were made to a semaphore.\r\n"},
    {ERROR_PARTIAL_COPY, "Only part of a ReadProcessMemory or WriteProcessMemory request was completed.\r\n"},
    {ERROR_FILE_INVALID, "The volume for a file has been externally altered so that the opened file is no longer "
                         "valid.\r\n"},
    {ERROR_BADKEY, "The configuration registry key is invalid.\r\n"},
    {ERROR_CANTOPEN, "The configuration registry key could not be opened.\r\n"},
    {ERROR_CANTREAD, "The configuration registry key could not be read.\r\n"},
    {ERROR_CANTWRITE, "The configuration registry key could not be written.\r\n"},
    {ERROR_CANCELLED, "The operation was canceled by the user.\r\n"},
    {ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle.\r\n"},
    {ERROR_TIMEOUT, "This operation returned because the timeout period expired.\r\n"},
    {ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section.\r\n"},
    {ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file.\r\n"},
    {ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file.\r\n"},
};

// The text is static and must not be freed; null means the code is not in the table.
const char* SystemTextOf(DWORD code) {
  for (const SystemText& entry : kSystemTexts) {
    if (entry.code == code) return entry.text;
  }
  return nullptr;
}

// The texts are English; neutral and default languages choose them too.
bool IsEnglishOrNeutral(DWORD languageId) {
  // The low ten bits hold the primary language and the bits above them the regional variant.
  // 0x0409 gives 9, English, and 0x0400 gives 0, neutral, so both pass; 0x0407 gives 7 and is
  // refused.
  const DWORD primary = languageId & 0x3FF;
  return languageId <= 0xFFFF && (primary == LANG_NEUTRAL || primary == LANG_ENGLISH);
}

// Returns the 0 that FormatMessageA answers on failure, so that a check can record its error and
// leave in one statement.
DWORD Fail(DWORD error) {
  last_error = error;
  return 0;
}

}  // namespace

DWORD WINAPI GetLastError(void) { return last_error; }

void WINAPI SetLastError(DWORD error) { last_error = error; }

DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID, DWORD messageId, DWORD languageId, LPSTR buffer, DWORD size,
                            va_list*) {
  // A null buffer is refused in both modes: with FORMAT_MESSAGE_ALLOCATE_BUFFER it is the place
  // where the new block's address is stored.
  if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & (FORMAT_MESSAGE_FROM_STRING | FORMAT_MESSAGE_MAX_WIDTH_MASK)) ||
      !buffer) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (!IsEnglishOrNeutral(languageId)) return Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
  const char* text = SystemTextOf(messageId);
  if (!text) return Fail(ERROR_MR_MID_NOT_FOUND);
  const DWORD length = static_cast<DWORD>(std::strlen(text));
  char* out = buffer;
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // Here size is a minimum, not a limit. "Access is denied.\r\n" has 19 characters, so a size of
    // 0 or 19 allocates 20 bytes and a size of 64 allocates 64.
    const DWORD room = size > length ? size : length + 1;
    // Nothing is written to the caller's pointer until the allocation has succeeded. From then on
    // the caller owns the block.
    out = static_cast<char*>(LocalAlloc(LMEM_FIXED, room));
    if (!out) return Fail(ERROR_NOT_ENOUGH_MEMORY);
    *reinterpret_cast<char**>(buffer) = out;
  } else if (size <= length) {
    // A size equal to the length is too small as well, because the terminator needs one more byte.
    // The text is not cut to fit.
    return Fail(ERROR_INSUFFICIENT_BUFFER);
  }
  // One byte more than the length, to take the terminator along.
  std::memcpy(out, text, length + 1);
  return length;
}

// Works on the value passed in and does not touch the last error, so the caller decides whether to
// record the answer.
DWORD zefwin::WindowsErrorOfErrno(int error, DWORD otherwise) {
  switch (error) {
    case ENOENT:
      return ERROR_FILE_NOT_FOUND;
    case ENOTDIR:
      return ERROR_PATH_NOT_FOUND;
    case EEXIST:
      return ERROR_FILE_EXISTS;
    // The host has several ways to refuse: missing rights, an operation not permitted, a folder
    // where a file is needed, a read-only file system. Windows callers see one code for all four.
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
      return ERROR_ACCESS_DENIED;
    case ENOTEMPTY:
      return ERROR_DIR_NOT_EMPTY;
    case ENOSPC:
    case EDQUOT:
      return ERROR_DISK_FULL;
    case EMFILE:
    case ENFILE:
      return ERROR_TOO_MANY_OPEN_FILES;
    case ENAMETOOLONG:
      return ERROR_FILENAME_EXCED_RANGE;
    case EXDEV:
      return ERROR_NOT_SAME_DEVICE;
    case ENOMEM:
      return ERROR_NOT_ENOUGH_MEMORY;
    case EBADF:
      return ERROR_INVALID_HANDLE;
    case ENOEXEC:
      return ERROR_BAD_EXE_FORMAT;
    // The host refuses to write to a program file that is running; on Windows that shows as a file
    // in use.
    case ETXTBSY:
      return ERROR_SHARING_VIOLATION;
    case E2BIG:
      return ERROR_INVALID_PARAMETER;
    default:
      return otherwise;
  }
}
