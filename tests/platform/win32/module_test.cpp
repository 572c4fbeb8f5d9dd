// Modules: loading by name and path, DllMain around loads and frees,
// exports, handles and file names, data files and built-in libraries.
#include "win32/module.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <utility>
#include <vector>

#include "probe_log.h"
#include "probe_paths.h"
#include "support/temp_root.h"
#include "win32/error.h"
#include "win32/path.h"
#include "win32/resource.h"

namespace {

using zeftest::ProbeHostPath;
using zeftest::ProbeWindowsPath;
using Calls = std::vector<std::pair<std::string, DWORD>>;

// Typed as DWORD to match the reason stored in Calls.
constexpr DWORD kAttach = DLL_PROCESS_ATTACH;
constexpr DWORD kDetach = DLL_PROCESS_DETACH;

class ModuleTest : public zeftest::RootTest {
 protected:
  // Takes the log to empty it, so that entry calls left over from an earlier test are not counted
  // in this one.
  void SetUp() override { probe::TakeEntryCalls(); }

  // Leaves out the instance handle, which differs from load to load, so that whole sequences can
  // be compared with fixed lists. Taking the calls empties the log: each use sees only what
  // happened since the one before.
  static Calls TakeCalls() {
    Calls calls;
    for (const probe::EntryCall& call : probe::TakeEntryCalls()) calls.emplace_back(call.library, call.reason);
    return calls;
  }
  // The instance handle the last entry call of `library` was given.
  static HINSTANCE InstanceGiven(const std::vector<probe::EntryCall>& calls, const std::string& library) {
    // Stays null when the library had no entry call, which then fails the comparison with a real
    // handle.
    HINSTANCE instance = nullptr;
    for (const probe::EntryCall& call : calls) {
      if (call.library == library) instance = call.instance;
    }
    return instance;
  }
};

TEST_F(ModuleTest, EntriesRunDependenciesFirstAndInReverseOnTheLastFree) {
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr) << GetLastError();
  // The full records are taken here instead of TakeCalls, because the instance handles are needed
  // below.
  const std::vector<probe::EntryCall> attached = probe::TakeEntryCalls();
  // Stops the test if a call is missing, since the next lines index both entries.
  ASSERT_EQ(attached.size(), 2u);
  EXPECT_EQ(attached[0].library, "ProbeDep");
  EXPECT_EQ(attached[0].reason, kAttach);
  EXPECT_EQ(attached[1].library, "ProbeMod");
  EXPECT_EQ(attached[1].reason, kAttach);
  // Each entry is given its own module's handle.
  EXPECT_EQ(InstanceGiven(attached, "ProbeMod"), module);
  EXPECT_EQ(InstanceGiven(attached, "ProbeDep"), GetModuleHandleA("probedep"));

  // A second load of the same file, by path, counts up and tells nobody.
  EXPECT_EQ(LoadLibraryA(ProbeWindowsPath("ProbeMod.dll").c_str()), module);
  // The module was loaded twice, so the first free only lowers the count. The entries hear of the
  // detach at the second one, the module before the dependency it may still use.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(GetModuleHandleA("ProbeMod.dll"), module);

  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeMod", kDetach}, {"ProbeDep", kDetach}}));
  SetLastError(0);
  EXPECT_EQ(GetModuleHandleA("ProbeMod"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(GetModuleHandleA("ProbeDep"), nullptr);
}

// A module whose entry returns FALSE is still sent a detach, and then the dependencies already
// attached are undone in reverse. When ProbeDep refuses, ProbeMod is not called at all, because
// its turn comes after.
TEST_F(ModuleTest, AFalseFromAnEntryFailsTheLoad) {
  struct Case {
    const char* failing;
    Calls calls;
  } cases[] = {
      {"ProbeMod", {{"ProbeDep", kAttach}, {"ProbeMod", kAttach}, {"ProbeMod", kDetach}, {"ProbeDep", kDetach}}},
      {"ProbeDep", {{"ProbeDep", kAttach}, {"ProbeDep", kDetach}}},
  };
  for (const Case& c : cases) {
    // The refusal holds for one attach only; the load after the loop succeeds without a reset.
    probe::FailNextAttach(c.failing);
    SetLastError(0);
    EXPECT_EQ(LoadLibraryA("ProbeMod.dll"), nullptr) << c.failing;
    EXPECT_EQ(GetLastError(), ERROR_DLL_INIT_FAILED) << c.failing;
    EXPECT_EQ(TakeCalls(), c.calls) << c.failing;
    EXPECT_EQ(GetModuleHandleA("ProbeMod"), nullptr) << c.failing;
    EXPECT_EQ(GetModuleHandleA("ProbeDep"), nullptr) << c.failing;
  }
  // The refusal was the entry's, not the file's.
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, ADependencyStaysWhileALoadedModuleNeedsIt) {
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  // Discards the two attach calls, so the next check sees only what loading and freeing the
  // dependency causes.
  TakeCalls();
  // Loading the dependency by name finds the one already there.
  HMODULE dependency = LoadLibraryA("probedep.dll");
  EXPECT_EQ(dependency, GetModuleHandleA("ProbeDep"));
  EXPECT_TRUE(FreeLibrary(dependency));
  // The free gave back the load by name; ProbeMod's own hold on ProbeDep remains, so no detach is
  // sent.
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_EQ(GetModuleHandleA("ProbeDep"), dependency);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeMod", kDetach}, {"ProbeDep", kDetach}}));

  // Loaded first by name, the dependency outlives the module that needs it.
  dependency = LoadLibraryA("ProbeDep.dll");
  module = LoadLibraryA("ProbeMod.dll");
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeDep", kAttach}, {"ProbeMod", kAttach}}));
  EXPECT_TRUE(FreeLibrary(module));
  // The load by name made before ProbeMod's still counts, so only ProbeMod is detached here and
  // ProbeDep waits for its own free.
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeMod", kDetach}}));
  EXPECT_EQ(GetModuleHandleA("ProbeDep"), dependency);
  EXPECT_TRUE(FreeLibrary(dependency));
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeDep", kDetach}}));
}

TEST_F(ModuleTest, ALibraryTheLoaderKeepsIsUnloadedAndLoadedAnew) {
  // The second round is the real check: the library is still mapped from the first, so its entries
  // run again only if the module code calls them itself and does not rely on the system loader to
  // do so.
  for (int round = 0; round < 2; ++round) {
    HMODULE library = LoadLibraryA("ProbeStay.dll");
    ASSERT_NE(library, nullptr) << round;
    EXPECT_EQ(TakeCalls(), (Calls{{"ProbeDep", kAttach}, {"ProbeStay", kAttach}})) << round;
    EXPECT_EQ(GetModuleHandleA("ProbeStay"), library) << round;
    EXPECT_TRUE(FreeLibrary(library)) << round;
    EXPECT_EQ(TakeCalls(), (Calls{{"ProbeStay", kDetach}, {"ProbeDep", kDetach}})) << round;
    // Still mapped, but unloaded for everyone who asks.
    EXPECT_EQ(GetModuleHandleA("ProbeStay"), nullptr) << round;
    EXPECT_EQ(GetModuleHandleA("ProbeDep"), nullptr) << round;
  }
  // A module that needs a kept library starts it again.
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeDep", kAttach}, {"ProbeMod", kAttach}}));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeMod", kDetach}, {"ProbeDep", kDetach}}));
}

TEST_F(ModuleTest, ExportsAreTheModulesOwnUnderTheirPlainNames) {
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  // GetModuleHandleA adds no load, so the single free at the end is enough.
  HMODULE dependency = GetModuleHandleA("ProbeDep");
  struct Case {
    HMODULE module;
    LPCSTR name;
    bool found;
  } cases[] = {
      {module, "ProbeAdd", true},
      {module, "_ProbeAdd@8", false},   // decorated names are never exported here
      {module, "probeadd", false},      // names are matched exactly
      {module, "ProbeDepBase", false},  // a function of a library the module uses
      {dependency, "ProbeDepBase", true},
      {module, MAKEINTRESOURCEA(1), false},  // ELF libraries have no ordinals
  };
  for (const Case& c : cases) {
    SetLastError(0);
    const FARPROC procedure = GetProcAddress(c.module, c.name);
    // An ordinal is a small number in place of a pointer. Printing it as text would read memory at
    // address 1, so it is written as #1.
    const std::string name = IS_INTRESOURCE(c.name) ? std::string("#").append(std::to_string(LOWORD(c.name))) : c.name;
    EXPECT_EQ(procedure != nullptr, c.found) << name;
    if (!c.found) {
      EXPECT_EQ(GetLastError(), ERROR_PROC_NOT_FOUND) << name;
    }
  }
  auto add = zefwin::ProcAs<int (*)(int, int)>(GetProcAddress(module, "ProbeAdd"));
  ASSERT_NE(add, nullptr);
  // ProbeAdd answers 100 more than the plain sum of 2 and 3.
  EXPECT_EQ(add(2, 3), 105);
  EXPECT_TRUE(FreeLibrary(module));
}

// The folders to be searched and the one to be left out each get a copy of the probe under a name
// of its own, so where a library was found follows from its name. Junk.dll shows that a file which
// is found but cannot be loaded differs from one that is not found, also for a data file.
TEST_F(ModuleTest, BareNamesAreSearchedInTheProgramFolderAndSystem32Only) {
  std::filesystem::create_directories(root_.HostPath("Windows/System32"));
  std::filesystem::copy_file(ProbeHostPath("ProbeMod.dll"), root_.HostPath("Windows/System32/SysProbe.dll"));
  root_.WriteFile("Windows/System32/Junk.dll", "not a library");
  std::filesystem::create_directories(root_.HostPath("Work"));
  std::filesystem::copy_file(ProbeHostPath("ProbeMod.dll"), root_.HostPath("Work/Here.dll"));
  // Makes C:\Work the current folder, so Here.dll would be found if that folder were searched.
  zefwin::SetCurrentWindowsDirectory("C:\\Work");

  struct Case {
    const char* name;
    DWORD flags;
    DWORD error;  // ERROR_SUCCESS: loads
  } cases[] = {
      {"ProbeMod", 0, ERROR_SUCCESS},                             // the program's folder, ".dll" added
      {"sysprobe", LOAD_LIBRARY_AS_DATAFILE, ERROR_SUCCESS},      // System32, without regard to case
      {"Here.dll", LOAD_LIBRARY_AS_DATAFILE, ERROR_MOD_NOT_FOUND},  // the current folder is not searched
      {"C:\\Work\\Here.dll", LOAD_LIBRARY_AS_DATAFILE, ERROR_SUCCESS},
      {"Junk.dll", 0, ERROR_BAD_EXE_FORMAT},
      {"Junk.dll", LOAD_LIBRARY_AS_DATAFILE, ERROR_BAD_EXE_FORMAT},
      {"NoSuchLibrary.dll", 0, ERROR_MOD_NOT_FOUND},
      {"", 0, ERROR_MOD_NOT_FOUND},
  };
  for (const Case& c : cases) {
    SetLastError(0);
    HMODULE module = LoadLibraryExA(c.name, nullptr, c.flags);
    EXPECT_EQ(module != nullptr, c.error == ERROR_SUCCESS) << c.name;
    if (module) {
      EXPECT_TRUE(FreeLibrary(module)) << c.name;
    } else {
      EXPECT_EQ(GetLastError(), c.error) << c.name;
    }
  }
  // The row that loads ProbeMod with its code leaves entry calls in the log; they are dropped
  // here.
  TakeCalls();
}

TEST_F(ModuleTest, DataFilesHaveResourcesAndNoCode) {
  const std::string path = ProbeWindowsPath("ProbeMod.dll");
  HMODULE data = LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
  ASSERT_NE(data, nullptr);
  // Loading as a data file runs no entry, neither the library's nor its dependency's.
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_NE(FindResourceA(data, "PPG_NOSUCH", RT_DIALOG), FindResourceA(data, MAKEINTRESOURCEA(100), RT_DIALOG));
  EXPECT_NE(FindResourceA(data, MAKEINTRESOURCEA(100), RT_DIALOG), nullptr);
  EXPECT_EQ(GetProcAddress(data, "ProbeAdd"), nullptr);
  // A data file cannot be found by name, so nobody takes it for a module with code.
  EXPECT_EQ(GetModuleHandleA("ProbeMod"), nullptr);
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(data, name, sizeof name), path.size());
  EXPECT_EQ(std::string(name), path);
  EXPECT_EQ(zefwin::ModuleHostPath(data), ProbeHostPath("ProbeMod.dll"));
  EXPECT_TRUE(FreeLibrary(data));
  // The handle is unknown once it is freed, and the answer is a length of zero.
  EXPECT_EQ(GetModuleFileNameA(data, name, sizeof name), 0u);

  // A module loaded already answers its own handle, also as a data file.
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  // This counts as a second load of the running module, so two frees are needed.
  EXPECT_EQ(LoadLibraryExA(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE), module);
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(GetModuleHandleA("ProbeMod"), nullptr);
}

// When the path does not fit, the text is cut to leave room for the closing null, and the answer
// is the buffer size. A size of 5 gives four characters and a null, answers 5 and sets
// ERROR_INSUFFICIENT_BUFFER. The path needs one more than its length, so a buffer of exactly
// path.size() loses the last character.
TEST_F(ModuleTest, FileNamesAreWindowsPathsCutToTheBuffer) {
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  const std::string path = ProbeWindowsPath("ProbeMod.dll");
  struct Case {
    DWORD size;
    DWORD answer;
    std::string text;
    DWORD error;
  } cases[] = {
      {MAX_PATH, static_cast<DWORD>(path.size()), path, 0},
      {static_cast<DWORD>(path.size() + 1), static_cast<DWORD>(path.size()), path, 0},
      {static_cast<DWORD>(path.size()), static_cast<DWORD>(path.size()), path.substr(0, path.size() - 1),
       ERROR_INSUFFICIENT_BUFFER},
      {5, 5, path.substr(0, 4), ERROR_INSUFFICIENT_BUFFER},
      {1, 1, "", ERROR_INSUFFICIENT_BUFFER},
  };
  for (const Case& c : cases) {
    // The 8 extra bytes keep buffer[c.size] inside the vector even for MAX_PATH, so the mark just
    // past the stated size can be checked.
    std::vector<char> buffer(MAX_PATH + 8, '#');
    SetLastError(0);
    EXPECT_EQ(GetModuleFileNameA(module, buffer.data(), c.size), c.answer) << c.size;
    EXPECT_EQ(std::string(buffer.data()), c.text) << c.size;
    EXPECT_EQ(buffer[c.size], '#') << "written past a buffer of " << c.size;
    EXPECT_EQ(GetLastError(), c.error) << c.size;
  }
  char name[MAX_PATH];
  EXPECT_EQ(GetModuleFileNameA(nullptr, name, sizeof name), zefwin::WindowsPathOf(zeftest::ProgramHostPath()).size());
  EXPECT_EQ(std::string(name), zefwin::WindowsPathOf(zeftest::ProgramHostPath()));
  EXPECT_EQ(zefwin::ModuleHostPath(module), ProbeHostPath("ProbeMod.dll"));
  EXPECT_TRUE(FreeLibrary(module));
}

TEST_F(ModuleTest, HandlesComeFromNamesAndAddresses) {
  HMODULE fromAddress = nullptr;
  // With the unchanged flag no load is added, so no free is owed for these handles.
  const DWORD unchanged = GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT;
  // The address of any function inside a module identifies it. This one lies in the test program,
  // and the address of LoadLibraryA below lies in libzefwin.so.
  ASSERT_TRUE(GetModuleHandleExA(unchanged, reinterpret_cast<LPCSTR>(&zeftest::ProgramHostPath), &fromAddress));
  EXPECT_EQ(fromAddress, GetModuleHandleA(nullptr));
  ASSERT_TRUE(GetModuleHandleExA(unchanged, reinterpret_cast<LPCSTR>(&LoadLibraryA), &fromAddress));
  EXPECT_EQ(fromAddress, GetModuleHandleA("libzefwin.so"));
  EXPECT_EQ(fromAddress, GetModuleHandleA("LIBZEFWIN"));
  EXPECT_EQ(GetModuleHandleA(zefwin::WindowsPathOf(zefwin::ModuleHostPath(fromAddress)).c_str()), fromAddress);
  SetLastError(0);
  EXPECT_FALSE(GetModuleHandleExA(unchanged, reinterpret_cast<LPCSTR>(16), &fromAddress));
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);

  // Without UNCHANGED_REFCOUNT the handle holds a load of its own.
  HMODULE module = LoadLibraryA("ProbeMod.dll");
  ASSERT_NE(module, nullptr);
  TakeCalls();
  HMODULE held = nullptr;
  ASSERT_TRUE(GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS,
                                 reinterpret_cast<LPCSTR>(GetProcAddress(module, "ProbeAdd")), &held));
  EXPECT_EQ(held, module);
  // Gives back the load from LoadLibraryA. The one taken by GetModuleHandleExA keeps the module
  // attached until held is freed.
  EXPECT_TRUE(FreeLibrary(module));
  EXPECT_EQ(TakeCalls(), Calls{});
  EXPECT_TRUE(FreeLibrary(held));
  EXPECT_EQ(TakeCalls(), (Calls{{"ProbeMod", kDetach}, {"ProbeDep", kDetach}}));

  // The program and its own libraries stay whatever is freed.
  EXPECT_TRUE(FreeLibrary(GetModuleHandleA(nullptr)));
  EXPECT_NE(GetModuleHandleA("libzefwin.so"), nullptr);
  EXPECT_FALSE(FreeLibrary(nullptr));
}

class BuiltinLibraryTest : public ModuleTest {
 protected:
  void SetUp() override {
    // The base class has to run first to empty the log of entry calls.
    ModuleTest::SetUp();
    // An entry is served under its first name and, if one is given, its ordinal; the third field
    // names the function behind it when that differs. Setter and ordinal 7 both lead to
    // SetLastError, while GetLastError serves itself. The last two entries name functions that
    // must not be served.
    zefwin::RegisterBuiltinLibrary("zeftest.dll", {{"GetLastError"},
                                                   {"Setter", 7, "SetLastError"},
                                                   {"NotOurs", 0, "strlen"},
                                                   {"Missing"}});
  }
  // The setting outlives a test, so the library is put back even when an assertion ends the test
  // while it is switched off.
  void TearDown() override { zefwin::SetBuiltinLibraryInstalled("zeftest.dll", true); }
};

TEST_F(BuiltinLibraryTest, ServesItsExportsFromTheStandIn) {
  // Registering a library makes it available but does not load it.
  EXPECT_EQ(GetModuleHandleA("zeftest"), nullptr);
  HMODULE library = LoadLibraryA("ZEFTEST.DLL");
  ASSERT_NE(library, nullptr);
  EXPECT_EQ(GetModuleHandleA("zeftest"), library);
  struct Case {
    LPCSTR name;
    void* function;  // null: not served
  } cases[] = {
      {"GetLastError", reinterpret_cast<void*>(&GetLastError)},
      {"Setter", reinterpret_cast<void*>(&SetLastError)},
      {MAKEINTRESOURCEA(7), reinterpret_cast<void*>(&SetLastError)},
      {MAKEINTRESOURCEA(8), nullptr},
      {"getlasterror", nullptr},
      {"NotOurs", nullptr},  // a C library function is not the stand-in's
      {"Missing", nullptr},
  };
  for (const Case& c : cases) {
    const std::string name = IS_INTRESOURCE(c.name) ? std::string("#").append(std::to_string(LOWORD(c.name))) : c.name;
    EXPECT_EQ(reinterpret_cast<void*>(GetProcAddress(library, c.name)), c.function) << name;
  }
  char name[MAX_PATH];
  ASSERT_GT(GetModuleFileNameA(library, name, sizeof name), 0u);
  // The name is a System32 path although no such file exists, which is why the host path below is
  // empty.
  EXPECT_EQ(std::string(name), "C:\\Windows\\System32\\zeftest.dll");
  EXPECT_EQ(zefwin::ModuleHostPath(library), "");
  EXPECT_TRUE(FreeLibrary(library));
  EXPECT_EQ(GetModuleHandleA("zeftest"), nullptr);
  // A system library is there without being loaded.
  EXPECT_NE(GetModuleHandleA("kernel32"), nullptr);
}

TEST_F(BuiltinLibraryTest, ASwitchedOffLibraryIsNotInstalled) {
  // The library is found without regard to case. Switched off, it answers like one that does not
  // exist, for code and for data files alike.
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("ZefTest.dll", false));
  SetLastError(0);
  EXPECT_EQ(LoadLibraryA("zeftest.dll"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_MOD_NOT_FOUND);
  EXPECT_EQ(LoadLibraryExA("zeftest.dll", nullptr, LOAD_LIBRARY_AS_DATAFILE), nullptr);
  ASSERT_TRUE(zefwin::SetBuiltinLibraryInstalled("zeftest.dll", true));
  HMODULE library = LoadLibraryA("zeftest.dll");
  EXPECT_NE(library, nullptr);
  EXPECT_TRUE(FreeLibrary(library));
  // A name that was never registered is reported with FALSE and is not added.
  EXPECT_FALSE(zefwin::SetBuiltinLibraryInstalled("nosuch.dll", true));
}

}  // namespace
