// Last error per thread, the system error codes and FormatMessageA.
#pragma once

#include <cstdarg>

#include "win32/types.h"

#define ERROR_SUCCESS 0L
#define NO_ERROR 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_OUTOFMEMORY 14L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_WRITE_FAULT 29L
#define ERROR_READ_FAULT 30L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_FILE_EXISTS 80L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BROKEN_PIPE 109L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_CALL_NOT_IMPLEMENTED 120L
#define ERROR_SEM_TIMEOUT 121L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_NOT_LOCKED 158L
#define ERROR_BAD_PATHNAME 161L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
// Both a wait result and an error code, as on Windows.
#define WAIT_TIMEOUT 258L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_NOT_OWNER 288L
#define ERROR_TOO_MANY_POSTS 298L
#define ERROR_PARTIAL_COPY 299L
#define ERROR_MR_MID_NOT_FOUND 317L
#define ERROR_INVALID_WINDOW_HANDLE 1400L
#define ERROR_INVALID_THREAD_ID 1444L
#define ERROR_TIMEOUT 1460L
#define ERROR_RESOURCE_DATA_NOT_FOUND 1812L
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#define ERROR_RESOURCE_NAME_NOT_FOUND 1814L
#define ERROR_RESOURCE_LANG_NOT_FOUND 1815L
#define ERROR_NOT_ENOUGH_QUOTA 1816L
#define ERROR_DLL_INIT_FAILED 1114L
#define ERROR_NO_ASSOCIATION 1155L
#define ERROR_CANCELLED 1223L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_FILE_INVALID 1006L
#define ERROR_BADKEY 1010L
#define ERROR_CANTOPEN 1011L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L

ZEFWIN_API DWORD WINAPI GetLastError(void);
ZEFWIN_API void WINAPI SetLastError(DWORD error);

#define FORMAT_MESSAGE_ALLOCATE_BUFFER 0x00000100ul
#define FORMAT_MESSAGE_IGNORE_INSERTS 0x00000200ul
#define FORMAT_MESSAGE_FROM_STRING 0x00000400ul
#define FORMAT_MESSAGE_FROM_HMODULE 0x00000800ul
#define FORMAT_MESSAGE_FROM_SYSTEM 0x00001000ul
#define FORMAT_MESSAGE_ARGUMENT_ARRAY 0x00002000ul
#define FORMAT_MESSAGE_MAX_WIDTH_MASK 0x000000FFul

// The English system text of an error code, ending in "\r\n". Only
// FORMAT_MESSAGE_FROM_SYSTEM is served; the texts hold no inserts, so
// FORMAT_MESSAGE_IGNORE_INSERTS changes nothing and `arguments` is not read.
// With FORMAT_MESSAGE_ALLOCATE_BUFFER, `buffer` is really a char** that gets
// a block of at least `size` bytes, freed with LocalFree; otherwise `size` is
// the room in `buffer`, terminator included. Answers the length of the text
// without the terminator, or 0 with the last error set: ERROR_MR_MID_NOT_FOUND
// for a code without a text, ERROR_RESOURCE_LANG_NOT_FOUND for a language
// other than neutral or English, ERROR_INSUFFICIENT_BUFFER, ERROR_NOT_ENOUGH_MEMORY,
// and ERROR_INVALID_PARAMETER for another source or a line width.
ZEFWIN_API DWORD WINAPI FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                                       DWORD size, va_list* arguments);

namespace zefwin {
// The Windows code of a host errno value; `otherwise` for faults that have no
// closer name. ENOENT answers ERROR_FILE_NOT_FOUND: callers that know a
// folder on the way is missing say ERROR_PATH_NOT_FOUND themselves.
ZEFWIN_EXPORT DWORD WindowsErrorOfErrno(int error, DWORD otherwise);
}  // namespace zefwin
