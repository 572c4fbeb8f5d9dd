#include "win32/process.h"

#include <dlfcn.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <thread>

#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/path.h"

extern char** environ;

namespace zefwin {
namespace {

// A started program: signalled once it has ended. Its state changes under
// the wait lock.
class Process : public Waitable {
 public:
  bool IsSignalled() const override { return ended_; }
  // With the wait lock held.
  DWORD ExitCode() const { return ended_ ? exit_code_ : static_cast<DWORD>(STILL_ACTIVE); }
  void End(DWORD exitCode) {
    auto lock = LockWaits();
    exit_code_ = exitCode;
    ended_ = true;
    NotifyWaiters();
  }

 private:
  bool ended_ = false;
  DWORD exit_code_ = 0;
};

// The main thread of a started program, which ends with it.
class ProcessThread : public Waitable {
 public:
  explicit ProcessThread(std::shared_ptr<Process> process) : process_(std::move(process)) {}
  bool IsSignalled() const override { return process_->IsSignalled(); }

 private:
  std::shared_ptr<Process> process_;
};

// ---- command lines

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

size_t SkipBlanks(const std::string& line, size_t at) {
  while (at < line.size() && IsBlank(line[at])) ++at;
  return at;
}

// The program name that starts at `at`: quotes group, backslashes are literal.
std::string ReadProgramName(const std::string& line, size_t& at) {
  std::string name;
  bool quoted = false;
  for (; at < line.size() && (quoted || !IsBlank(line[at])); ++at) {
    if (line[at] == '"') {
      quoted = !quoted;
    } else {
      name += line[at];
    }
  }
  return name;
}

// The argument that starts at `at`, with the quote and backslash rules.
std::string ReadArgument(const std::string& line, size_t& at) {
  std::string argument;
  bool quoted = false;
  while (at < line.size() && (quoted || !IsBlank(line[at]))) {
    size_t backslashes = 0;
    while (at < line.size() && line[at] == '\\') {
      ++backslashes;
      ++at;
    }
    if (at < line.size() && line[at] == '"') {
      argument.append(backslashes / 2, '\\');
      if (backslashes % 2 == 1) {
        argument += '"';
        ++at;
      } else if (quoted && at + 1 < line.size() && line[at + 1] == '"') {
        argument += '"';
        at += 2;
      } else {
        quoted = !quoted;
        ++at;
      }
    } else if (backslashes > 0) {
      argument.append(backslashes, '\\');
    } else {
      argument += line[at++];
    }
  }
  return argument;
}

void AppendArguments(const std::string& line, size_t at, std::vector<std::string>& arguments) {
  for (at = SkipBlanks(line, at); at < line.size(); at = SkipBlanks(line, at)) {
    arguments.push_back(ReadArgument(line, at));
  }
}

// ---- programs

// The maker's programs, played by the stand-ins built beside libzefwin.so.
struct StandIn {
  const char* windowsName;
  const char* hostName;
};
constexpr StandIn kStandIns[] = {
    {"zefnetsr.exe", "zefnetsr"},
    {"zefelev.exe", "zefelev"},
    {"zefhelp.exe", "zefhelp"},
};

// The folder that holds libzefwin.so.
std::string LibraryFolder() {
  Dl_info info;
  if (!dladdr(static_cast<const void*>(kStandIns), &info) || !info.dli_fname) return ".";
  std::string path = info.dli_fname;
  if (char* resolved = realpath(info.dli_fname, nullptr)) {
    path = resolved;
    std::free(resolved);
  }
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string(".") : path.substr(0, slash == 0 ? 1 : slash);
}

const std::string& StandInFolder() {
  static const std::string folder = LibraryFolder();  // fixed once the library is loaded
  return folder;
}

// What one start asks for.
struct StartRequest {
  std::string program;  // Windows path
  std::vector<std::string> arguments;
  std::string verb;
  std::string directory;  // Windows path, or empty for the current directory
};

// The recording switch: set by a test, read by whichever thread starts a
// program; every field under its lock.
struct Recorder {
  std::mutex lock;
  bool on = false;
  DWORD exitCode = 0;
  std::vector<ProcessStart> starts;
};

Recorder& TheRecorder() {
  static Recorder recorder;
  return recorder;
}

// Records the start when recording is on; false when it is off.
bool Record(const ProcessStart& start, DWORD& exitCode) {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  if (!recorder.on) return false;
  recorder.starts.push_back(start);
  exitCode = recorder.exitCode;
  return true;
}

// A posix_spawn object, destroyed with its owner.
template <class T, int (*Init)(T*), int (*Destroy)(T*)>
class SpawnObject {
 public:
  SpawnObject() : error_(Init(&object_)) {}
  ~SpawnObject() {
    if (error_ == 0) Destroy(&object_);
  }
  SpawnObject(const SpawnObject&) = delete;
  SpawnObject& operator=(const SpawnObject&) = delete;
  int Error() const { return error_; }
  T* Get() { return &object_; }

 private:
  T object_;
  int error_;
};
using SpawnActions =
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The child starts in `folder` and keeps only its standard descriptors.
int PrepareActions(SpawnActions& actions, const std::string& folder) {
  if (actions.Error() != 0) return actions.Error();
  int error = posix_spawn_file_actions_addchdir_np(actions.Get(), folder.c_str());
  return error != 0 ? error : posix_spawn_file_actions_addclosefrom_np(actions.Get(), 3);
}

// The child starts with no signal blocked and every signal at its default.
int PrepareAttributes(SpawnAttributes& attributes) {
  if (attributes.Error() != 0) return attributes.Error();
  sigset_t none;
  sigset_t all;
  sigemptyset(&none);
  sigfillset(&all);
  int error = posix_spawnattr_setsigmask(attributes.Get(), &none);
  if (error == 0) error = posix_spawnattr_setsigdefault(attributes.Get(), &all);
  if (error == 0) error = posix_spawnattr_setflags(attributes.Get(), POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  return error;
}

// Runs `program` with the caller's environment; an errno value or 0.
int Spawn(const std::string& program, const std::vector<std::string>& arguments, const std::string& folder,
          pid_t& pid) {
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  SpawnActions actions;
  SpawnAttributes attributes;
  int error = PrepareActions(actions, folder);
  if (error == 0) error = PrepareAttributes(attributes);
  if (error == 0) error = posix_spawn(&pid, program.c_str(), actions.Get(), attributes.Get(), argv.data(), environ);
  return error;
}

DWORD ErrorOfSpawn(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return ERROR_FILE_NOT_FOUND;
    default:  // out of memory, processes or descriptors
      return zefwin::WindowsErrorOfErrno(error, ERROR_NOT_ENOUGH_MEMORY);
  }
}

// Runs on the child's own reaper thread: waits for the child to end, so that
// no child stays a zombie whether or not anyone waits for it, and signals
// its process object.
void Reap(pid_t pid, const std::shared_ptr<Process>& process) {
  int status = 0;
  pid_t reaped;
  do {
    reaped = waitpid(pid, &status, 0);
  } while (reaped < 0 && errno == EINTR);
  // A child reaped elsewhere has lost its code: report a failure, not success.
  DWORD code = 1;
  if (reaped == pid) code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  process->End(code);
}

// Starts the program, or records the start; an error code or 0.
DWORD Start(const StartRequest& request, std::shared_ptr<Process>& started, pid_t& pid) {
  const ProcessStart start{FullWindowsPath(request.program.c_str()), HostProgram(request.program),
                           request.arguments, request.verb, FullWindowsPath(request.directory.c_str())};
  auto process = std::make_shared<Process>();
  DWORD recordedCode = 0;
  if (Record(start, recordedCode)) {
    process->End(recordedCode);
    pid = 0;
    started = std::move(process);
    return ERROR_SUCCESS;
  }
  const std::string folder = MapPath(start.directory.empty() ? CurrentDirectory().c_str() : start.directory.c_str());
  struct stat info;
  if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return ERROR_DIRECTORY;
  int error = Spawn(start.hostProgram, start.arguments, folder, pid);
  if (error != 0) return ErrorOfSpawn(error);
  try {
    std::thread(Reap, pid, process).detach();
  } catch (const std::exception&) {
    // Without a reaper the child could not be waited for: the start fails.
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    return ERROR_NOT_ENOUGH_MEMORY;
  }
  started = std::move(process);
  return ERROR_SUCCESS;
}

// Runs the body of a Windows call; a failed allocation is its error.
template <class Body>
DWORD Attempt(Body body) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    return ERROR_NOT_ENOUGH_MEMORY;
  }
}

BOOL Report(DWORD error) {
  if (error != ERROR_SUCCESS) SetLastError(error);
  return error == ERROR_SUCCESS;
}

constexpr DWORD kAcceptedCreationFlags =
    DETACHED_PROCESS | CREATE_NEW_CONSOLE | NORMAL_PRIORITY_CLASS | IDLE_PRIORITY_CLASS | HIGH_PRIORITY_CLASS |
    CREATE_NEW_PROCESS_GROUP | BELOW_NORMAL_PRIORITY_CLASS | ABOVE_NORMAL_PRIORITY_CLASS |
    CREATE_DEFAULT_ERROR_MODE | CREATE_NO_WINDOW;

// Any hInstApp above 32 means the program was started.
constexpr UINT_PTR kShellStarted = 42;

UINT_PTR ShellResult(DWORD error) {
  switch (error) {
    case ERROR_SUCCESS:
      return kShellStarted;
    case ERROR_FILE_NOT_FOUND:
      return SE_ERR_FNF;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_DIRECTORY:
      return SE_ERR_PNF;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
      return SE_ERR_ACCESSDENIED;
    case ERROR_NOT_ENOUGH_MEMORY:
      return SE_ERR_OOM;
    default:
      return SE_ERR_NOASSOC;
  }
}

bool IsShellVerb(LPCSTR verb) {
  return !verb || !*verb || strcasecmp(verb, "open") == 0 || strcasecmp(verb, "runas") == 0;
}

bool RunsOn64BitKernel() {
  static const bool answer = [] {
    utsname name;
    return uname(&name) == 0 && std::strcmp(name.machine, "x86_64") == 0;
  }();
  return answer;
}

// The answer a test decided: -1 none, else 0 or 1. Atomic: any thread asks.
std::atomic<int> wow64ForTests{-1};

bool RunsUnderWow64() {
  const int decided = wow64ForTests.load();
  return decided < 0 ? RunsOn64BitKernel() : decided != 0;
}

}  // namespace

std::vector<std::string> SplitCommandLine(const std::string& commandLine) {
  std::vector<std::string> arguments;
  size_t at = SkipBlanks(commandLine, 0);
  if (at == commandLine.size()) return arguments;
  arguments.push_back(ReadProgramName(commandLine, at));
  AppendArguments(commandLine, at, arguments);
  return arguments;
}

std::string HostProgram(const std::string& windowsPath) {
  const std::string mapped = MapPath(windowsPath.c_str());
  struct stat info;
  if (mapped.empty() || stat(mapped.c_str(), &info) == 0) return mapped;
  const std::string base = windowsPath.substr(windowsPath.find_last_of("\\/:") + 1);
  for (const StandIn& standIn : kStandIns) {
    if (strcasecmp(base.c_str(), standIn.windowsName) == 0) return StandInFolder() + "/" + standIn.hostName;
  }
  return mapped;
}

void SetWow64ForTests(std::optional<bool> answer) { wow64ForTests = answer ? int{*answer} : -1; }

ProcessRecording::ProcessRecording(DWORD exitCode) {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  recorder.on = true;
  recorder.exitCode = exitCode;
  recorder.starts.clear();
}

ProcessRecording::~ProcessRecording() {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  recorder.on = false;
  recorder.starts.clear();
}

void ProcessRecording::SetExitCode(DWORD exitCode) {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  recorder.exitCode = exitCode;
}

std::vector<ProcessStart> ProcessRecording::Starts() const {
  Recorder& recorder = TheRecorder();
  std::lock_guard<std::mutex> guard(recorder.lock);
  return recorder.starts;
}

}  // namespace zefwin

using zefwin::Attempt;
using zefwin::Report;

BOOL WINAPI CreateProcessA(LPCSTR lpApplicationName, LPSTR lpCommandLine, LPSECURITY_ATTRIBUTES,
                           LPSECURITY_ATTRIBUTES, BOOL, DWORD dwCreationFlags, LPVOID lpEnvironment,
                           LPCSTR lpCurrentDirectory, LPSTARTUPINFOA lpStartupInfo,
                           LPPROCESS_INFORMATION lpProcessInformation) {
  // Handles are not descriptors, so there is nothing to inherit; the
  // start-up fields (window, console, standard handles) mean nothing here.
  return Report(Attempt([&]() -> DWORD {
    if (!lpStartupInfo || !lpProcessInformation) return ERROR_INVALID_PARAMETER;
    if (dwCreationFlags & ~zefwin::kAcceptedCreationFlags) return ERROR_INVALID_PARAMETER;
    if (lpEnvironment) return ERROR_NOT_SUPPORTED;
    zefwin::StartRequest request;
    if (lpCommandLine) request.arguments = zefwin::SplitCommandLine(lpCommandLine);
    if (lpApplicationName) {
      request.program = lpApplicationName;
    } else if (!request.arguments.empty()) {
      request.program = request.arguments.front();
    }
    if (request.program.empty()) return ERROR_INVALID_PARAMETER;
    if (request.arguments.empty()) request.arguments.push_back(request.program);
    if (lpCurrentDirectory) request.directory = lpCurrentDirectory;

    std::shared_ptr<zefwin::Process> process;
    pid_t pid = 0;
    if (DWORD error = zefwin::Start(request, process, pid)) return error;
    auto thread = std::make_shared<zefwin::ProcessThread>(process);
    lpProcessInformation->hProcess = zefwin::InsertHandle(process);
    lpProcessInformation->hThread = zefwin::InsertHandle(thread);
    lpProcessInformation->dwProcessId = static_cast<DWORD>(pid);
    lpProcessInformation->dwThreadId = static_cast<DWORD>(pid);  // a main thread's id is its process's
    return ERROR_SUCCESS;
  }));
}

BOOL WINAPI ShellExecuteExA(SHELLEXECUTEINFOA* pExecInfo) {
  if (!pExecInfo || pExecInfo->cbSize != sizeof(SHELLEXECUTEINFOA)) return Report(ERROR_INVALID_PARAMETER);
  pExecInfo->hProcess = nullptr;
  DWORD error = Attempt([&]() -> DWORD {
    if (!zefwin::IsShellVerb(pExecInfo->lpVerb)) return ERROR_NO_ASSOCIATION;
    if (!pExecInfo->lpFile || !*pExecInfo->lpFile) return ERROR_FILE_NOT_FOUND;
    zefwin::StartRequest request;
    request.program = pExecInfo->lpFile;
    request.arguments.push_back(request.program);
    if (pExecInfo->lpParameters) zefwin::AppendArguments(pExecInfo->lpParameters, 0, request.arguments);
    request.verb = pExecInfo->lpVerb && *pExecInfo->lpVerb ? pExecInfo->lpVerb : "open";
    if (pExecInfo->lpDirectory) request.directory = pExecInfo->lpDirectory;

    std::shared_ptr<zefwin::Process> process;
    pid_t pid = 0;
    if (DWORD failed = zefwin::Start(request, process, pid)) return failed;
    if (pExecInfo->fMask & SEE_MASK_NOCLOSEPROCESS) pExecInfo->hProcess = zefwin::InsertHandle(process);
    return ERROR_SUCCESS;
  });
  // Only programs are started: anything else is a document without a handler.
  if (error == ERROR_BAD_EXE_FORMAT) error = ERROR_NO_ASSOCIATION;
  pExecInfo->hInstApp = reinterpret_cast<HINSTANCE>(zefwin::ShellResult(error));
  return Report(error);
}

HINSTANCE WINAPI ShellExecuteA(HWND hwnd, LPCSTR lpOperation, LPCSTR lpFile, LPCSTR lpParameters,
                               LPCSTR lpDirectory, INT nShowCmd) {
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.hwnd = hwnd;
  info.lpVerb = lpOperation;
  info.lpFile = lpFile;
  info.lpParameters = lpParameters;
  info.lpDirectory = lpDirectory;
  info.nShow = nShowCmd;
  ShellExecuteExA(&info);
  return info.hInstApp;
}

BOOL WINAPI GetExitCodeProcess(HANDLE hProcess, LPDWORD lpExitCode) {
  auto process = zefwin::LookupHandleAs<zefwin::Process>(hProcess);
  if (!process) return Report(ERROR_INVALID_HANDLE);
  if (!lpExitCode) return Report(ERROR_INVALID_PARAMETER);
  auto lock = zefwin::LockWaits();
  *lpExitCode = process->ExitCode();
  return TRUE;
}

BOOL WINAPI IsWow64Process(HANDLE hProcess, BOOL* Wow64Process) {
  if (hProcess != GetCurrentProcess() && !zefwin::LookupHandleAs<zefwin::Process>(hProcess)) {
    return Report(ERROR_INVALID_HANDLE);
  }
  if (!Wow64Process) return Report(ERROR_INVALID_PARAMETER);
  // Our own programs are all 32-bit, so a child answers as this process does.
  *Wow64Process = zefwin::RunsUnderWow64();
  return TRUE;
}
