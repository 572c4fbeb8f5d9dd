// The C runtime's calls on Windows paths, through the one path mapping, so
// that the module never names a host path itself.
//
// zefwin_fopen opens as the Windows C runtime does: without "b" in the mode
// the file is in text mode, where a written "\n" becomes "\r\n" and a read
// "\r\n" becomes "\n"; "b" gives the bytes unchanged. Folders cannot be
// opened, and a read-only file cannot be opened for writing. On a text
// stream fseek is exact; ftell while reading may count line ends that were
// read ahead as one byte each.
#pragma once

#include <cstdint>
#include <cstdio>

#include "win32/types.h"

// What zefwin_stat tells of a file or folder.
struct zefwin_file_status {
  bool directory;
  bool readOnly;
  int64_t size;      // bytes; 0 for a folder
  int64_t modified;  // last write, seconds since 1970-01-01 UTC
};

// The modes of zefwin_access; they combine.
#define ZEFWIN_ACCESS_EXISTS 0
#define ZEFWIN_ACCESS_WRITE 2
#define ZEFWIN_ACCESS_READ 4

// Null with errno set on failure (ENOENT, EACCES, EINVAL for a bad mode).
ZEFWIN_API FILE* zefwin_fopen(const char* windowsPath, const char* mode);
// 0, or -1 with errno: ENOENT when missing, EACCES for a folder or a
// read-only file.
ZEFWIN_API int zefwin_remove(const char* windowsPath);
// 0, or -1 with errno: ENOENT when missing, EACCES when a read-only file is
// asked for writing, EINVAL for a bad mode.
ZEFWIN_API int zefwin_access(const char* windowsPath, int mode);
// 0, or -1 with errno ENOENT.
ZEFWIN_API int zefwin_stat(const char* windowsPath, struct zefwin_file_status* status);
