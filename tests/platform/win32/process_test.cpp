// Starting programs: how a command line is split, exit codes after the end,
// the argument vector and working folder arriving exactly, the running
// state, the ShellExecuteExA verbs and its process handle, the maker's
// programs played by stand-ins, refused and missing programs, reaping, and
// the recording switch.
#include "win32/process.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

#include "support/temp_root.h"
#include "win32/error.h"
#include "win32/kobject.h"
#include "win32/path.h"
#include "win32/sync.h"

namespace {

using Arguments = std::vector<std::string>;

// The first word is split by simpler rules than the rest. In later words, backslashes count as
// escapes just before a quote: three and a quote give one backslash and a literal quote, while
// four and a quote give two backslashes and open a quoted part. A doubled quote inside quotes
// gives one literal quote and leaves the quoting on, so the last words of a"b"" c d stay in one
// argument.
TEST(CommandLineTest, SplitsAsAWindowsProgramReceivesIt) {
  struct Case {
    const char* line;
    Arguments arguments;
  } cases[] = {
      {"prog a b", {"prog", "a", "b"}},
      {"  prog \t a  ", {"prog", "a"}},
      {"\"C:\\Program Files\\x.exe\" -a", {"C:\\Program Files\\x.exe", "-a"}},
      {"C:\\dir\\p.exe x", {"C:\\dir\\p.exe", "x"}},
      // The program name knows no escapes: a backslash before its quote stays.
      {"\"C:\\dir\\\"p x", {"C:\\dir\\p", "x"}},
      {"p \"a b c\" d e", {"p", "a b c", "d", "e"}},
      {"p \"ab\\\"c\" \"\\\\\" d", {"p", "ab\"c", "\\", "d"}},
      {"p a\\\\\\b d\"e f\"g h", {"p", "a\\\\\\b", "de fg", "h"}},
      {"p a\\\\\\\"b c d", {"p", "a\\\"b", "c", "d"}},
      {"p a\\\\\\\\\"b c\" d e", {"p", "a\\\\b c", "d", "e"}},
      {"p a\"b\"\" c d", {"p", "ab\" c d"}},
      {"p \"\" x", {"p", "", "x"}},
      {"p \"trail\\\\\"", {"p", "trail\\"}},
      {"p end\\", {"p", "end\\"}},
      {"", {}},
      {" \t ", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(zefwin::SplitCommandLine(c.line), c.arguments) << c.line;
}

// What the helper program wrote about its start.
struct HelperRun {
  std::string folder;
  // Stays -1 when no record was read. The helper also writes -1 when it cannot list its
  // descriptors, so neither case can pass for a count of zero.
  int inheritedDescriptors = -1;
  Arguments arguments;
};

// Fixture that talks to the helper program through two files under the temporary root. Their paths
// travel in environment variables, which a started program inherits, so they must be set before
// the start.
class ProcessTest : public zeftest::RootTest {
 protected:
  void SetUp() override {
    record_ = root_.Folder() + "/record";
    release_ = root_.Folder() + "/release";
    setenv("ZEFPROC_RECORD", record_.c_str(), 1);
    // Without this variable the helper ends at once, which is what a test gets unless it calls
    // HoldHelpers().
    unsetenv("ZEFPROC_RELEASE");
  }
  void TearDown() override {
    // A test that stopped at a failed assertion may have left a helper waiting; the file tells it
    // to end before its sixty-second limit.
    Release();
    unsetenv("ZEFPROC_RECORD");
    unsetenv("ZEFPROC_RELEASE");
  }

  // The macro holds a host path, but the calls under test take Windows paths, hence the
  // conversion.
  static std::string Helper() { return zefwin::WindowsPathOf(ZEF_PROCESS_HELPER); }
  // The helper's path in quotes, as a command line starts.
  static std::string QuotedHelper() { return std::string("\"").append(Helper()).append("\""); }
  // Kept in host form, because the tests compare it with the host paths that HostProgram()
  // returns.
  static std::string HelperFolder() { return std::filesystem::path(ZEF_PROCESS_HELPER).parent_path().string(); }

  // The helper waits before it ends until Release().
  void HoldHelpers() { setenv("ZEFPROC_RELEASE", release_.c_str(), 1); }
  // The helper checks just that the file exists, so its content does not matter, and calling this
  // with no helper held does no harm.
  void Release() { std::ofstream(release_) << "go"; }

  // Blocks with no time limit of its own, so a held helper must be released first. A failed
  // assertion here returns from this function alone, and the calling test goes on.
  static void WaitForEnd(HANDLE handle) {
    auto object = zefwin::LookupHandleAs<zefwin::Waitable>(handle);
    ASSERT_TRUE(object);
    auto lock = zefwin::LockWaits();
    // The condition is not tied to one object, so a wake-up may concern another handle. The
    // predicate is therefore checked again under the lock after each wake-up.
    zefwin::WaitCondition().wait(lock, [&] { return object->IsSignalled(); });
  }

  // Looks at the state without blocking. An unknown handle also gives false, so a false answer
  // alone does not prove that the handle exists.
  static bool IsSignalled(HANDLE handle) {
    auto object = zefwin::LookupHandleAs<zefwin::Waitable>(handle);
    auto lock = zefwin::LockWaits();
    return object && object->IsSignalled();
  }

  static DWORD ExitCode(HANDLE process) {
    // A start value that no test expects, so a call that succeeds without writing the code shows
    // up as a mismatch.
    DWORD code = 0xDEADBEEF;
    EXPECT_TRUE(GetExitCodeProcess(process, &code));
    return code;
  }

  bool HelperRan() const { return std::filesystem::exists(record_); }

  // Reads the fields in the order the helper writes them: folder, descriptor count, then the
  // arguments from argv[0] on. Splitting at NUL keeps empty arguments as empty fields, and the NUL
  // after the last field adds no extra one. Call it once the helper has ended or its record is
  // seen.
  HelperRun ReadRun() const {
    std::ifstream in(record_, std::ios::binary);
    std::vector<std::string> fields;
    for (std::string field; std::getline(in, field, '\0');) fields.push_back(field);
    HelperRun run;
    // Folder and count must both be there before they are indexed. A missing file gives no fields,
    // so the test is marked failed and gets the default run.
    if (fields.size() < 2) {
      ADD_FAILURE() << "the helper wrote no record";
      return run;
    }
    run.folder = fields[0];
    run.inheritedDescriptors = std::stoi(fields[1]);
    run.arguments.assign(fields.begin() + 2, fields.end());
    return run;
  }

  // Starts the helper with CreateProcessA; false when that failed.
  bool Create(const char* application, std::string commandLine, PROCESS_INFORMATION& info,
              const char* directory = nullptr, DWORD flags = 0) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    // Zeroed first, so a refused start does not leave stale handles from an earlier one.
    info = {};
    // CreateProcessA wants a writable command line, which is why the string is taken by value and
    // passed through data(). An empty string becomes a null pointer, the form for a start by
    // application name alone.
    return CreateProcessA(application, commandLine.empty() ? nullptr : commandLine.data(), nullptr, nullptr,
                          FALSE, flags, nullptr, directory, &startup, &info) != FALSE;
  }

  // Gives up the handles without ending the program, which may still be running.
  static void Drop(const PROCESS_INFORMATION& info) {
    zefwin::RemoveHandle(info.hProcess);
    zefwin::RemoveHandle(info.hThread);
  }

  // Both paths lie directly in the root, beside the drive folders, so they do not clash with files
  // the tests put on C:.
  std::string record_;
  std::string release_;
};

TEST_F(ProcessTest, ExitCodeIsReadAfterTheProgramEnds) {
  // A host exit status keeps eight bits, so 255 is the largest code that can arrive unchanged.
  for (DWORD code : {0ul, 1ul, 7ul, 255ul}) {
    PROCESS_INFORMATION info;
    const std::string line = QuotedHelper() + " " + std::to_string(code);
    ASSERT_TRUE(Create(nullptr, line, info, nullptr, CREATE_NO_WINDOW)) << GetLastError();
    // Process and thread get separate handles although both become signalled by the same end.
    EXPECT_NE(info.hProcess, info.hThread);
    EXPECT_NE(info.dwProcessId, 0u);
    WaitForEnd(info.hProcess);
    EXPECT_EQ(ExitCode(info.hProcess), code);
    // The main thread ends with its process.
    EXPECT_TRUE(IsSignalled(info.hThread));
    Drop(info);
  }
}

TEST_F(ProcessTest, ArgumentsArriveExactly) {
  // Mixes the quoting cases in one line: escaped quotes inside quotes, a lone backslash, a doubled
  // backslash before the closing quote, and an empty argument. Single quotes have no meaning to
  // the splitter and must arrive as ordinary characters. The leading 0 is the helper's exit code.
  const std::string line = QuotedHelper() +
                           " 0 \"two words\" \"say \\\"hi\\\"\" back\\slash \"trail\\\\\" \"\" "
                           "\"S\" \"C:\\Net Setup\\X\" 'single'";
  // A descriptor the starter holds open without close-on-exec.
  const int held = open("/dev/null", O_RDONLY);
  // The helper counts descriptors above 2, so a lower number here would go unnoticed and prove
  // nothing.
  ASSERT_GE(held, 3);
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, line, info)) << GetLastError();
  // Closed after the start, because the descriptor has to be open at the moment the program is
  // launched.
  close(held);
  WaitForEnd(info.hProcess);
  Drop(info);
  const Arguments expected = {Helper(), "0", "two words", "say \"hi\"", "back\\slash", "trail\\", "",
                              "S",      "C:\\Net Setup\\X", "'single'"};
  const HelperRun run = ReadRun();
  EXPECT_EQ(run.arguments, expected);
  // Nothing of the starter's but the standard descriptors reaches the program.
  EXPECT_EQ(run.inheritedDescriptors, 0);
}

// The application name picks the program, and the command line only supplies its arguments. With
// "anything 5 x" the helper still runs, sees "anything" as argv[0] and exits with 5; with no
// command line its own path becomes argv[0] and it exits with 0.
TEST_F(ProcessTest, ApplicationNameRunsWithTheCommandLineAsItIs) {
  struct Case {
    std::string commandLine;
    Arguments arguments;
  } cases[] = {
      {"", {Helper()}},
      {"anything 5 x", {"anything", "5", "x"}},
  };
  for (const Case& c : cases) {
    // Removes the record of the previous case, which ReadRun() would otherwise accept if this
    // start wrote none.
    std::filesystem::remove(record_);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Create(Helper().c_str(), c.commandLine, info)) << GetLastError();
    WaitForEnd(info.hProcess);
    EXPECT_EQ(ExitCode(info.hProcess), c.arguments.size() > 1 ? 5u : 0u);
    Drop(info);
    EXPECT_EQ(ReadRun().arguments, c.arguments);
  }
}

TEST_F(ProcessTest, StillActiveWhileTheProgramRuns) {
  // Must come before the start, since the program gets its copy of the environment then.
  HoldHelpers();
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 9", info)) << GetLastError();
  // STILL_ACTIVE is 259, above what a host exit status can hold, so the helper could not have
  // produced it by ending.
  EXPECT_EQ(ExitCode(info.hProcess), static_cast<DWORD>(STILL_ACTIVE));
  EXPECT_FALSE(IsSignalled(info.hProcess));
  EXPECT_FALSE(IsSignalled(info.hThread));
  Release();
  WaitForEnd(info.hProcess);
  EXPECT_EQ(ExitCode(info.hProcess), 9u);
  Drop(info);
}

TEST_F(ProcessTest, AProgramEndedBySignalHasAFailureCode) {
  HoldHelpers();
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 0", info)) << GetLastError();
  // The helper is held, so it is still running when the signal is sent.
  ASSERT_EQ(kill(static_cast<pid_t>(info.dwProcessId), SIGTERM), 0);
  WaitForEnd(info.hProcess);
  // Follows the shell convention of 128 plus the signal number: SIGTERM is 15, so the code is 143.
  EXPECT_EQ(ExitCode(info.hProcess), 128u + SIGTERM);
  Drop(info);
}

TEST_F(ProcessTest, WorkingFolderIsMapped) {
  std::filesystem::create_directories(root_.HostPath("Work Dir"));
  std::filesystem::create_directories(root_.HostPath("Start"));
  // With a null directory the program must start in this Windows current directory, not in the
  // host folder the test program itself runs in.
  zefwin::SetCurrentWindowsDirectory("C:\\Start");
  struct Case {
    const char* directory;
    std::string folder;
  } cases[] = {
      {"c:\\work dir", root_.HostPath("Work Dir")},
      {nullptr, root_.HostPath("Start")},
  };
  for (const Case& c : cases) {
    std::filesystem::remove(record_);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Create(nullptr, QuotedHelper(), info, c.directory)) << GetLastError();
    WaitForEnd(info.hProcess);
    Drop(info);
    EXPECT_EQ(ReadRun().folder, c.folder) << (c.directory ? c.directory : "current directory");
  }
}

TEST_F(ProcessTest, ShellVerbsStartTheProgram) {
  std::filesystem::create_directories(root_.HostPath("Shell"));
  // The cast is needed because a bare nullptr has its own type, and the list could not then be
  // deduced as one of const char*. A null or empty verb has to act like "open", and "RunAs" shows
  // that case is ignored.
  for (const char* verb : {"open", "runas", "RunAs", static_cast<const char*>(nullptr), ""}) {
    std::filesystem::remove(record_);
    const std::string file = Helper();
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    // The parameters do not include the program, so lpFile must appear as argument 0 in front of
    // them. The 4 is the exit code asked of the helper.
    info.lpParameters = "4 S \"C:\\Net Setup\\X\" \"SCAN1\"";
    info.lpDirectory = "C:\\Shell";
    info.nShow = SW_SHOWNORMAL;
    const std::string label = verb ? verb : "no verb";
    ASSERT_TRUE(ShellExecuteExA(&info)) << label << ": " << GetLastError();
    // By the ShellExecute convention, values of 32 and below are error codes.
    EXPECT_GT(reinterpret_cast<UINT_PTR>(info.hInstApp), 32u) << label;
    ASSERT_NE(info.hProcess, nullptr) << label;
    WaitForEnd(info.hProcess);
    EXPECT_EQ(ExitCode(info.hProcess), 4u) << label;
    zefwin::RemoveHandle(info.hProcess);
    const HelperRun run = ReadRun();
    EXPECT_EQ(run.arguments, (Arguments{file, "4", "S", "C:\\Net Setup\\X", "SCAN1"})) << label;
    EXPECT_EQ(run.folder, root_.HostPath("Shell")) << label;
  }
}

TEST_F(ProcessTest, WithoutNoCloseProcessThereIsNoHandleButTheProgramRuns) {
  const std::string file = Helper();
  SHELLEXECUTEINFOA info{};
  info.cbSize = sizeof info;
  info.lpVerb = "open";
  info.lpFile = file.c_str();
  // Filled with a made-up value so that the check below proves the call clears the field and does
  // not merely leave it alone.
  info.hProcess = reinterpret_cast<HANDLE>(0x1234);
  ASSERT_TRUE(ShellExecuteExA(&info)) << GetLastError();
  // With no handle to wait on, the appearance of the record is the sign that the program ran.
  EXPECT_EQ(info.hProcess, nullptr);
  while (!HelperRan()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The helper renames its record into place once it is complete, so it can be read here even if
  // the helper has not ended yet.
  EXPECT_EQ(ReadRun().arguments, Arguments{file});
}

TEST_F(ProcessTest, ShellExecuteAnswersAboveThirtyTwo) {
  const std::string file = Helper();
  HINSTANCE result = ShellExecuteA(nullptr, "open", file.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  EXPECT_GT(reinterpret_cast<UINT_PTR>(result), 32u);
  while (!HelperRan()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  // The error comes back inside the HINSTANCE itself, as a small number below the success range.
  EXPECT_EQ(ShellExecuteA(nullptr, "open", "C:\\nothing.exe", nullptr, nullptr, SW_SHOWNORMAL),
            reinterpret_cast<HINSTANCE>(SE_ERR_FNF));
}

TEST_F(ProcessTest, AnExistingScriptRunsDirectlyBeforeAnyStandIn) {
  // A real file under the root wins over the stand-in of the same name.
  root_.WriteFile("Windows/korvane/zefelev.exe", "#!/bin/sh\nexit 5\n");
  // The script is started directly as a program, so it needs the execute permission.
  chmod(root_.HostPath("Windows/korvane/zefelev.exe").c_str(), 0755);
  EXPECT_EQ(zefwin::HostProgram("C:\\Windows\\korvane\\zefelev.exe"),
            root_.HostPath("Windows/korvane/zefelev.exe"));
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create("C:\\Windows\\korvane\\zefelev.exe", "", info)) << GetLastError();
  WaitForEnd(info.hProcess);
  // The 5 comes from the script's exit line and shows that the script ran.
  EXPECT_EQ(ExitCode(info.hProcess), 5u);
  Drop(info);
}

TEST_F(ProcessTest, MakersProgramsMapToTheStandInsBesideTheLibrary) {
  struct Case {
    const char* windows;
    std::string host;
  } cases[] = {
      {"C:\\Windows\\korvane\\zefnetsr.exe", HelperFolder() + "/zefnetsr"},
      {"C:\\Windows\\korvane\\ZEFELEV.EXE", HelperFolder() + "/zefelev"},
      {"D:\\elsewhere\\ZefHelp.exe", HelperFolder() + "/zefhelp"},
      {"C:\\Windows\\korvane\\other.exe", root_.HostPath("Windows/korvane/other.exe")},
      {"C:\\Windows\\korvane\\zefelev", root_.HostPath("Windows/korvane/zefelev")},
  };
  for (const Case& c : cases) EXPECT_EQ(zefwin::HostProgram(c.windows), c.host) << c.windows;
}

TEST_F(ProcessTest, RefusedStartsFailWithTheirCode) {
  root_.WriteFile("notes.txt", "exit 3\n");  // a shell would run this; we never do
  // Made executable so that the refusal is due to the content, which is neither a binary nor a
  // script with a "#!" line, and not to a missing permission.
  chmod(root_.HostPath("notes.txt").c_str(), 0755);
  std::filesystem::create_directories(root_.HostPath("folder.exe"));
  // Starts are stored as functions so that the loop can reset the last error right before it runs
  // one.
  struct Case {
    const char* what;
    std::function<BOOL()> start;
    DWORD error;
  } cases[] = {
      {"missing program",
       [&] {
         PROCESS_INFORMATION info;
         return static_cast<BOOL>(Create("C:\\nothing\\x.exe", "", info));
       },
       ERROR_FILE_NOT_FOUND},
      {"missing program on the command line",
       [&] {
         PROCESS_INFORMATION info;
         return static_cast<BOOL>(Create(nullptr, "\"C:\\nothing\\x.exe\" a", info));
       },
       ERROR_FILE_NOT_FOUND},
      {"no program",
       [&] {
         PROCESS_INFORMATION info;
         // Blanks alone split into no arguments, so there is no program name to take.
         return static_cast<BOOL>(Create(nullptr, "  ", info));
       },
       ERROR_INVALID_PARAMETER},
      {"not a program",
       [&] {
         PROCESS_INFORMATION info;
         return static_cast<BOOL>(Create("C:\\notes.txt", "", info));
       },
       ERROR_BAD_EXE_FORMAT},
      {"a folder",
       [&] {
         PROCESS_INFORMATION info;
         return static_cast<BOOL>(Create("C:\\folder.exe", "", info));
       },
       ERROR_ACCESS_DENIED},
      {"missing working folder",
       [&] {
         PROCESS_INFORMATION info;
         // The program itself is valid here, which leaves the folder as the sole reason to refuse.
         return static_cast<BOOL>(Create(Helper().c_str(), "", info, "C:\\no such folder"));
       },
       ERROR_DIRECTORY},
      {"suspended start",
       [&] {
         PROCESS_INFORMATION info;
         return static_cast<BOOL>(Create(Helper().c_str(), "", info, nullptr, 0x4));
       },
       ERROR_INVALID_PARAMETER},
      {"own environment",
       [&] {
         // Calls CreateProcessA directly, because Create() passes a null environment.
         STARTUPINFOA startup{};
         startup.cb = sizeof startup;
         PROCESS_INFORMATION info;
         // An environment block ends with an empty string. The written NUL ends "A=1" and the one
         // the literal adds ends the block.
         char environment[] = "A=1\0";
         return CreateProcessA(Helper().c_str(), nullptr, nullptr, nullptr, FALSE, 0, environment, nullptr,
                               &startup, &info);
       },
       ERROR_NOT_SUPPORTED},
  };
  for (const Case& c : cases) {
    // Cleared before the call, so a code left by the previous case cannot satisfy the check.
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(c.start()) << c.what;
    EXPECT_EQ(GetLastError(), c.error) << c.what;
  }
  // Several cases name the real helper, so the absence of a record shows that they were refused
  // before it could run.
  EXPECT_FALSE(HelperRan());
}

// A refused shell start reports twice: a Win32 code through GetLastError() and a shell code in
// hInstApp. The text file that CreateProcessA rejects as a bad format is reported here as having
// no association, and so is a valid program with the unsupported verb "print".
TEST_F(ProcessTest, RefusedShellStartsAnswerTheirShellCode) {
  root_.WriteFile("notes.txt", "exit 3\n");
  chmod(root_.HostPath("notes.txt").c_str(), 0755);
  // Kept in a variable because the cases store its c_str() pointer, which must stay valid through
  // the loop.
  const std::string helper = Helper();
  struct Case {
    const char* verb;
    const char* file;
    const char* directory;
    DWORD error;
    UINT_PTR shellCode;
  } cases[] = {
      {"open", "C:\\nothing\\x.exe", nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {"runas", "", nullptr, ERROR_FILE_NOT_FOUND, SE_ERR_FNF},
      {"open", "C:\\notes.txt", nullptr, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"print", helper.c_str(), nullptr, ERROR_NO_ASSOCIATION, SE_ERR_NOASSOC},
      {"open", helper.c_str(), "C:\\no such folder", ERROR_DIRECTORY, SE_ERR_PNF},
  };
  for (const Case& c : cases) {
    SHELLEXECUTEINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = c.verb;
    info.lpFile = c.file;
    info.lpDirectory = c.directory;
    SetLastError(ERROR_SUCCESS);
    EXPECT_FALSE(ShellExecuteExA(&info)) << c.verb << " " << c.file;
    EXPECT_EQ(GetLastError(), c.error) << c.verb << " " << c.file;
    EXPECT_EQ(reinterpret_cast<UINT_PTR>(info.hInstApp), c.shellCode) << c.verb << " " << c.file;
    EXPECT_EQ(info.hProcess, nullptr);
  }
  SHELLEXECUTEINFOA wrongSize{};
  // The file is valid, so the wrong structure size is what makes this call fail.
  wrongSize.cbSize = sizeof wrongSize - 4;
  wrongSize.lpFile = helper.c_str();
  EXPECT_FALSE(ShellExecuteExA(&wrongSize));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_FALSE(HelperRan());
}

// Looks for the process right after the wait, without polling. If the handle were signalled before
// the child was reaped, kill() could still find the zombie, so the order of the two steps matters.
TEST_F(ProcessTest, AnEndedProgramIsReapedBeforeItsHandleIsSignalled) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 0", info)) << GetLastError();
  WaitForEnd(info.hProcess);
  // No zombie is left: the process id is gone.
  EXPECT_EQ(kill(static_cast<pid_t>(info.dwProcessId), 0), -1);
  EXPECT_EQ(errno, ESRCH);
  Drop(info);
}

TEST_F(ProcessTest, AProgramNobodyWaitsForIsReaped) {
  HoldHelpers();
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 0", info)) << GetLastError();
  const pid_t pid = static_cast<pid_t>(info.dwProcessId);
  // Both handles go while the program is still held, so its later reaping cannot depend on a
  // handle the test keeps.
  Drop(info);
  Release();
  // A zombie would answer kill() for ever; a reaped child stops answering.
  while (kill(pid, 0) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  EXPECT_EQ(errno, ESRCH);
}

TEST_F(ProcessTest, RecordingRunsNothingAndAnswersTheScriptedCode) {
  // The folder is created because the first start names it as its working folder.
  std::filesystem::create_directories(root_.HostPath("Windows/korvane"));
  zefwin::ProcessRecording recording(3);
  PROCESS_INFORMATION created;
  ASSERT_TRUE(Create("C:\\Windows\\korvane\\zefnetsr.exe", "", created, "c:\\windows\\korvane"));
  // No program runs, so the handles are signalled from the start and the test needs no wait.
  EXPECT_TRUE(IsSignalled(created.hProcess));
  EXPECT_TRUE(IsSignalled(created.hThread));
  EXPECT_EQ(ExitCode(created.hProcess), 3u);
  Drop(created);

  // Changes the scripted answer for the next start: the first one answered 3, this one answers 1.
  recording.SetExitCode(1);
  SHELLEXECUTEINFOA shell{};
  shell.cbSize = sizeof shell;
  shell.fMask = SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI;
  shell.lpVerb = "runas";
  shell.lpFile = "C:\\Windows\\korvane\\zefelev.exe";
  shell.lpParameters = "U \"SCAN1\"";
  shell.nShow = SW_SHOWNORMAL;
  ASSERT_TRUE(ShellExecuteExA(&shell));
  ASSERT_NE(shell.hProcess, nullptr);
  EXPECT_EQ(ExitCode(shell.hProcess), 1u);
  zefwin::RemoveHandle(shell.hProcess);

  PROCESS_INFORMATION missing;
  // While recording, a program that does not exist is accepted too, whereas a real start of it
  // fails with ERROR_FILE_NOT_FOUND.
  EXPECT_TRUE(Create(nullptr, "C:\\nothing.exe -x", missing));
  Drop(missing);

  const std::vector<zefwin::ProcessStart> starts = recording.Starts();
  ASSERT_EQ(starts.size(), 3u);
  EXPECT_EQ(starts[0].program, "C:\\Windows\\korvane\\zefnetsr.exe");
  EXPECT_EQ(starts[0].hostProgram, HelperFolder() + "/zefnetsr");
  EXPECT_EQ(starts[0].arguments, Arguments{"C:\\Windows\\korvane\\zefnetsr.exe"});
  EXPECT_EQ(starts[0].verb, "");
  // The drive letter is raised to upper case, but the folder names keep the spelling they were
  // given.
  EXPECT_EQ(starts[0].directory, "C:\\windows\\korvane");
  EXPECT_EQ(starts[1].program, "C:\\Windows\\korvane\\zefelev.exe");
  EXPECT_EQ(starts[1].arguments, (Arguments{"C:\\Windows\\korvane\\zefelev.exe", "U", "SCAN1"}));
  EXPECT_EQ(starts[1].verb, "runas");
  EXPECT_EQ(starts[1].directory, "");
  // No application name was passed, so the program is taken from the first word of the command
  // line.
  EXPECT_EQ(starts[2].program, "C:\\nothing.exe");
  EXPECT_EQ(starts[2].arguments, (Arguments{"C:\\nothing.exe", "-x"}));
}

TEST_F(ProcessTest, EndingTheRecordingRunsProgramsAgain) {
  {
    // Recording lasts as long as this object, so the inner scope decides when real starts resume.
    zefwin::ProcessRecording recording(0);
    PROCESS_INFORMATION info;
    ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 6", info));
    Drop(info);
  }
  EXPECT_FALSE(HelperRan());
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 6", info));
  WaitForEnd(info.hProcess);
  EXPECT_EQ(ExitCode(info.hProcess), 6u);
  Drop(info);
  EXPECT_TRUE(HelperRan());
}

TEST_F(ProcessTest, ExitCodeNeedsAProcessHandle) {
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 0", info));
  DWORD code = 0;
  // The thread handle is valid but of the wrong kind, and it must be refused in the same way as an
  // unknown one below.
  EXPECT_FALSE(GetExitCodeProcess(info.hThread, &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_FALSE(GetExitCodeProcess(reinterpret_cast<HANDLE>(0x7ffffff0), &code));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  // Lets the helper finish and write its record before the test ends.
  WaitForEnd(info.hProcess);
  Drop(info);
}

TEST(Wow64Test, AnswersForTheCurrentProcessFromTheKernel) {
  utsname name;
  ASSERT_EQ(uname(&name), 0);
  // Neither TRUE nor FALSE, so a call that succeeds without writing an answer is noticed.
  BOOL wow64 = 2;
  ASSERT_TRUE(IsWow64Process(GetCurrentProcess(), &wow64));
  // The expected answer follows the machine the test runs on: TRUE on an x86_64 kernel, FALSE on
  // another.
  EXPECT_EQ(wow64, std::strcmp(name.machine, "x86_64") == 0 ? TRUE : FALSE);
  EXPECT_FALSE(IsWow64Process(reinterpret_cast<HANDLE>(0x7ffffff0), &wow64));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
}

#ifdef WAIT_OBJECT_0
// Built only when the included headers define WAIT_OBJECT_0. It checks the same states as the
// tests above, but through the Windows wait calls.
TEST_F(ProcessTest, WaitingOnTheProcessAndThreadHandles) {
  HoldHelpers();
  PROCESS_INFORMATION info;
  ASSERT_TRUE(Create(nullptr, QuotedHelper() + " 2", info));
  // A timeout of 0 polls the handle, so a running program answers WAIT_TIMEOUT at once.
  EXPECT_EQ(WaitForSingleObject(info.hProcess, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  EXPECT_EQ(WaitForSingleObject(info.hThread, 0), static_cast<DWORD>(WAIT_TIMEOUT));
  Release();
  EXPECT_EQ(WaitForSingleObject(info.hProcess, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(WaitForSingleObject(info.hThread, INFINITE), static_cast<DWORD>(WAIT_OBJECT_0));
  EXPECT_EQ(ExitCode(info.hProcess), 2u);
  EXPECT_TRUE(CloseHandle(info.hThread));
  EXPECT_TRUE(CloseHandle(info.hProcess));
  EXPECT_FALSE(GetExitCodeProcess(info.hProcess, nullptr));
}
#endif

}  // namespace
