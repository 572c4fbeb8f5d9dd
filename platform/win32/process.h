// Processes: CreateProcessA and ShellExecuteExA, waitable, with exit codes.
//
// A Windows program path is mapped onto the host (zefwin::MapPath) and run
// directly when it exists there (an ELF program or a script with a "#!"
// line). The maker's programs that have no file of their own under the root
// run the stand-in program of the same base name that sits beside
// libzefwin.so. Command lines are split into their argument vector by the
// Windows rules and passed to the program as they are: never through a shell.
// The process handle is signalled when the program ends; every child is
// reaped, whether or not anyone waits for it.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "win32/thread.h"  // STILL_ACTIVE, GetCurrentProcess
#include "win32/types.h"


// Creation flags. Window and console choices mean nothing here, and a
// priority class is asked for and ignored, as thread priorities are.
#define DETACHED_PROCESS 0x00000008ul
#define CREATE_NEW_CONSOLE 0x00000010ul
#define NORMAL_PRIORITY_CLASS 0x00000020ul
#define IDLE_PRIORITY_CLASS 0x00000040ul
#define HIGH_PRIORITY_CLASS 0x00000080ul
#define CREATE_NEW_PROCESS_GROUP 0x00000200ul
#define BELOW_NORMAL_PRIORITY_CLASS 0x00004000ul
#define ABOVE_NORMAL_PRIORITY_CLASS 0x00008000ul
#define CREATE_DEFAULT_ERROR_MODE 0x04000000ul
#define CREATE_NO_WINDOW 0x08000000ul

#ifndef SW_SHOWNORMAL
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_SHOW 5
#endif

typedef struct _STARTUPINFOA {
  DWORD cb;
  LPSTR lpReserved;
  LPSTR lpDesktop;
  LPSTR lpTitle;
  DWORD dwX;
  DWORD dwY;
  DWORD dwXSize;
  DWORD dwYSize;
  DWORD dwXCountChars;
  DWORD dwYCountChars;
  DWORD dwFillAttribute;
  DWORD dwFlags;
  WORD wShowWindow;
  WORD cbReserved2;
  LPBYTE lpReserved2;
  HANDLE hStdInput;
  HANDLE hStdOutput;
  HANDLE hStdError;
} STARTUPINFOA, *LPSTARTUPINFOA;
static_assert(sizeof(STARTUPINFOA) == 68, "STARTUPINFOA keeps its Windows layout");

typedef struct _PROCESS_INFORMATION {
  HANDLE hProcess;
  HANDLE hThread;
  DWORD dwProcessId;
  DWORD dwThreadId;
} PROCESS_INFORMATION, *LPPROCESS_INFORMATION;
static_assert(sizeof(PROCESS_INFORMATION) == 16, "PROCESS_INFORMATION keeps its Windows layout");

#define SEE_MASK_NOCLOSEPROCESS 0x00000040ul
#define SEE_MASK_FLAG_NO_UI 0x00000400ul

// hInstApp of a failed start, and the answer of ShellExecuteA; above 32
// means success.
#define SE_ERR_FNF 2
#define SE_ERR_PNF 3
#define SE_ERR_ACCESSDENIED 5
#define SE_ERR_OOM 8
#define SE_ERR_NOASSOC 31

typedef struct _SHELLEXECUTEINFOA {
  DWORD cbSize;
  ULONG fMask;
  HWND hwnd;
  LPCSTR lpVerb;
  LPCSTR lpFile;
  LPCSTR lpParameters;
  LPCSTR lpDirectory;
  int nShow;
  HINSTANCE hInstApp;
  void* lpIDList;
  LPCSTR lpClass;
  HKEY hkeyClass;
  DWORD dwHotKey;
  HANDLE hIcon;
  HANDLE hProcess;
} SHELLEXECUTEINFOA, *LPSHELLEXECUTEINFOA;
static_assert(sizeof(SHELLEXECUTEINFOA) == 60, "SHELLEXECUTEINFOA keeps its Windows layout");

// With no application name the program is the first argument of the command
// line. The process and thread handles are both signalled when it ends.
// The environment is always the caller's: a given environment block is
// refused (ERROR_NOT_SUPPORTED).
ZEFWIN_API BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine,
                                      LPSECURITY_ATTRIBUTES lpProcessAttributes,
                                      LPSECURITY_ATTRIBUTES lpThreadAttributes, BOOL bInheritHandles,
                                      DWORD dwCreationFlags, LPVOID lpEnvironment,
                                      LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                                      LPPROCESS_INFORMATION lpProcessInformation);
// Verbs "open" (the default) and "runas", which starts the program as
// "open" does: elevation has no meaning here. Only programs can be opened:
// a document has no association (SE_ERR_NOASSOC).
ZEFWIN_API BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo);
ZEFWIN_API HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile,
                                          LPCSTR lpParameters, LPCSTR lpDirectory, INT nShowCmd);
ZEFWIN_API BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode);

// A 32-bit process on a 64-bit kernel runs "under WOW64", unless a test
// decided the answer (zefwin::SetWow64ForTests).
ZEFWIN_API BOOL WINAPI IsWow64Process(HANDLE hProcess, BOOL* Wow64Process);

namespace zefwin {

// The answer IsWow64Process gives from now on, for this process and its
// children alike; nothing: the kernel's answer again.
ZEFWIN_EXPORT void SetWow64ForTests(std::optional<bool> answer);

// The argument vector that a Windows program receives for a command line:
// blanks and tabs separate arguments; double quotes group; 2n backslashes
// before a quote give n backslashes and the quote groups, 2n+1 give n and a
// literal quote; other backslashes are literal; "" inside a group is a
// literal quote. The program name, first, knows no backslash escapes.
ZEFWIN_EXPORT std::vector<std::string> SplitCommandLine(const std::string& commandLine);

// The host program that a Windows program path runs: its mapped path when
// that is a file, otherwise the stand-in of its base name when it has one,
// otherwise the mapped path (which then does not exist).
ZEFWIN_EXPORT std::string HostProgram(const std::string& windowsPath);

// One start of a program, as the recording switch keeps it.
struct ProcessStart {
  std::string program;                 // Windows path of the program, full form
  std::string hostProgram;             // what it runs (HostProgram)
  std::vector<std::string> arguments;  // the argument vector, program name first
  std::string verb;                    // ShellExecute verb ("open", "runas"); empty for CreateProcessA
  std::string directory;               // working folder asked for (full Windows path), or empty
};

// While an object of this class lives, starting a program runs nothing: the
// start is recorded and answered with a process that has already ended with
// the scripted exit code. For tests; one at a time.
class ZEFWIN_EXPORT ProcessRecording {
 public:
  explicit ProcessRecording(DWORD exitCode = 0);
  ~ProcessRecording();
  ProcessRecording(const ProcessRecording&) = delete;
  ProcessRecording& operator=(const ProcessRecording&) = delete;

  // The exit code of the starts that follow.
  void SetExitCode(DWORD exitCode);
  std::vector<ProcessStart> Starts() const;
};

}  // namespace zefwin
