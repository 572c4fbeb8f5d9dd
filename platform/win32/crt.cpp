/*
 * Opens, removes and queries files by Windows path, with results in the C manner: a failure value
 * and errno. Each call first maps the path to a host path and reads its status, then applies the
 * read-only rule itself before it touches the file. A file opened without "b" is wrapped in a
 * second stream that turns CR LF into LF on reading and back on writing, and closing that stream
 * closes the host stream too.
 */
#include "win32/crt.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string>

#include "win32/file.h"
#include "win32/path.h"

namespace zefwin {
namespace {

// A text stream's translation over the host stream of the file's bytes.
// Each function runs on the thread that uses the stream, under its lock.
struct TextStream {
  // Owned by the text stream once zefwin_fopen has succeeded; Close ends it.
  FILE* bytes;

  // Takes single bytes from the host stream, so a CR LF pair is joined even where a buffer would
  // split it. The bytes "a\r\nb\rc" come out as "a\nb\rc": a CR on its own is kept.
  static ssize_t Read(void* cookie, char* buffer, size_t size) {
    FILE* file = static_cast<TextStream*>(cookie)->bytes;
    size_t done = 0;
    while (done < size) {
      int c = getc_unlocked(file);
      if (c == EOF) break;
      if (c == '\r') {
        const int next = getc_unlocked(file);
        if (next == '\n') {
          c = '\n';
        } else if (next != EOF) {
          ungetc(next, file);
        }
      }
      buffer[done++] = static_cast<char>(c);
    }
    // An error after some characters still delivers them; -1 is only for a read that got nothing.
    return done == 0 && ferror(file) ? -1 : static_cast<ssize_t>(done);
  }

  // Counts the caller's characters, not the bytes written: "a\n" puts three bytes in the file and
  // returns 2. A failure returns the shorter count.
  static ssize_t Write(void* cookie, const char* buffer, size_t size) {
    FILE* file = static_cast<TextStream*>(cookie)->bytes;
    for (size_t done = 0; done < size; ++done) {
      if ((buffer[done] == '\n' && putc_unlocked('\r', file) == EOF) || putc_unlocked(buffer[done], file) == EOF) {
        return static_cast<ssize_t>(done);
      }
    }
    return static_cast<ssize_t>(size);
  }

  // Moves in bytes of the host file and hands the new offset back through position, as fopencookie
  // expects.
  static int Seek(void* cookie, off64_t* position, int whence) {
    FILE* file = static_cast<TextStream*>(cookie)->bytes;
    if (fseeko(file, *position, whence) != 0) return -1;
    *position = ftello(file);
    return 0;
  }

  // The record is freed even when fclose fails, and its result is passed on so that a failed last
  // flush reaches the caller.
  static int Close(void* cookie) {
    std::unique_ptr<TextStream> stream(static_cast<TextStream*>(cookie));
    return fclose(stream->bytes);
  }
};

template <class Result>
Result FailWith(int error, Result result) {
  errno = error;
  return result;
}

// The host path and status of an existing file or folder; false with errno
// set otherwise.
bool ExistingHost(const char* windowsPath, std::string& host, struct stat& info) {
  // A null path and one that MapPath answers with nothing both leave host empty, which
  // zefwin_fopen uses to tell them from a missing file.
  host = windowsPath ? MapPath(windowsPath) : std::string();
  if (host.empty()) return FailWith(ENOENT, false);
  return stat(host.c_str(), &info) == 0;
}

}  // namespace
}  // namespace zefwin

using zefwin::FailWith;

FILE* zefwin_fopen(const char* windowsPath, const char* mode) {
  // The test for an empty mode is needed because strchr also finds the terminator, so "" would
  // pass as a valid letter.
  if (!windowsPath || !mode || !mode[0] || !std::strchr("rwa", mode[0])) return FailWith(EINVAL, nullptr);
  const bool update = std::strchr(mode, '+');
  const bool writes = mode[0] != 'r' || update;
  std::string host;
  struct stat info;
  if (!zefwin::ExistingHost(windowsPath, host, info)) {
    // A missing file goes on to fopen, which creates it for "w" and "a" and fails for "r".
    if (host.empty() || errno != ENOENT) return nullptr;
  } else if (S_ISDIR(info.st_mode) || (writes && zefwin::IsReadOnlyFile(host))) {
    return FailWith(EACCES, nullptr);
  }
  // The host opens the bytes; "x" (fail when the file exists) is kept.
  const std::string access = std::string(1, mode[0]) + (update ? "+" : "");
  // "r+t" becomes "r+be" and "wx" becomes "wbxe"; the "e" closes the descriptor on exec.
  const std::string hostMode = access + "b" + (std::strchr(mode, 'x') ? "x" : "") + "e";
  FILE* bytes = fopen(host.c_str(), hostMode.c_str());
  if (!bytes) return nullptr;
  // Checked again on the open file, since the path may have changed after the first look.
  if (fstat(fileno(bytes), &info) != 0 || S_ISDIR(info.st_mode)) {
    fclose(bytes);
    return FailWith(EACCES, nullptr);
  }
  if (std::strchr(mode, 'b')) return bytes;
  auto stream = std::make_unique<zefwin::TextStream>(zefwin::TextStream{bytes});
  const cookie_io_functions_t functions = {zefwin::TextStream::Read, zefwin::TextStream::Write,
                                           zefwin::TextStream::Seek, zefwin::TextStream::Close};
  // Until release the record belongs to this function, so on failure it frees itself and only the
  // host stream needs closing.
  FILE* text = fopencookie(stream.get(), access.c_str(), functions);
  if (!text) {
    fclose(bytes);
    return FailWith(ENOMEM, nullptr);
  }
  stream.release();  // the text stream's close frees it
  return text;
}

int zefwin_remove(const char* windowsPath) {
  std::string host;
  struct stat info;
  if (!zefwin::ExistingHost(windowsPath, host, info)) return -1;
  // The read-only test has to be made here, because unlink goes by the folder's permissions and
  // not the file's.
  if (S_ISDIR(info.st_mode) || zefwin::IsReadOnlyFile(host)) return FailWith(EACCES, -1);
  return unlink(host.c_str());
}

int zefwin_access(const char* windowsPath, int mode) {
  // A mode of 0 passes and asks only whether the path exists.
  if (mode & ~(ZEFWIN_ACCESS_WRITE | ZEFWIN_ACCESS_READ)) return FailWith(EINVAL, -1);
  std::string host;
  struct stat info;
  if (!zefwin::ExistingHost(windowsPath, host, info)) return -1;
  if ((mode & ZEFWIN_ACCESS_WRITE) && zefwin::IsReadOnlyFile(host)) return FailWith(EACCES, -1);
  return 0;
}

int zefwin_stat(const char* windowsPath, struct zefwin_file_status* status) {
  std::string host;
  struct stat info;
  if (!status) return FailWith(EINVAL, -1);
  if (!zefwin::ExistingHost(windowsPath, host, info)) return -1;
  status->directory = S_ISDIR(info.st_mode);
  status->readOnly = zefwin::IsReadOnlyFile(host);
  // A folder reports 0 instead of the size the host gives its directory entry.
  status->size = status->directory ? 0 : static_cast<int64_t>(info.st_size);
  status->modified = static_cast<int64_t>(info.st_mtime);
  return 0;
}
