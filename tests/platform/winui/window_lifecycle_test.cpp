// Classes and windows: registration per module, creation that a procedure
// refuses, the order of destruction, the tree of children and owners, and
// texts through the window messages.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "window_fixture.h"
#include "winui/winui.h"

namespace {

using zeftest::LoggedMessage;
using zeftest::WindowTest;

// Checks the life of classes and windows from registration to destruction. The class tests
// register with RegisterFor under made-up module handles and must unregister what they made, while
// the WindowTest ones use the fixture's logging class and read its log through Take. Refusing a
// creation needs its own procedure, which is steered by gRefusedAt and writes to gRefusalLog.
// Where order matters, whole vectors are compared, so a missing, extra or misplaced entry fails
// the test.
LRESULT CALLBACK Plain(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcA(window, message, wParam, lParam);
}

HINSTANCE ModuleA() { return reinterpret_cast<HINSTANCE>(0x6000); }
HINSTANCE ModuleB() { return reinterpret_cast<HINSTANCE>(0x7000); }

// Answers 0 when registration is refused and leaves the error code for the caller to read. The
// extra bytes double as a mark: two classes of one name can be told apart by them.
ATOM RegisterFor(HINSTANCE module, const char* name, int windowExtra = 0) {
  WNDCLASSA info{};
  info.lpfnWndProc = Plain;
  info.hInstance = module;
  info.cbWndExtra = windowExtra;
  info.lpszClassName = name;
  return RegisterClassA(&info);
}

TEST(WindowClassTest, AClassBelongsToItsModuleAndIsFoundByAnyModuleAfterItsOwn) {
  ASSERT_NE(RegisterFor(ModuleA(), "ZefShared", 4), 0);
  EXPECT_EQ(RegisterFor(ModuleA(), "zefshared"), 0) << "names are compared without regard to case";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_ALREADY_EXISTS));
  ASSERT_NE(RegisterFor(ModuleB(), "ZefShared", 12), 0) << "another module may have its own";

  WNDCLASSEXA info{};
  info.cbSize = sizeof(info);
  // Module A registered 4 extra bytes and module B 12, so the number read back shows which class
  // was found.
  ASSERT_TRUE(GetClassInfoExA(ModuleB(), "ZefShared", &info));
  EXPECT_EQ(info.cbWndExtra, 12) << "a module's own class comes first";
  ASSERT_TRUE(GetClassInfoExA(reinterpret_cast<HINSTANCE>(0x8000), "ZefShared", &info));
  EXPECT_STREQ(info.lpszClassName, "ZefShared") << "a module without one finds another module's";
  EXPECT_TRUE(GetClassInfoExA(nullptr, "button", &info)) << "then the built-in classes";

  const HWND window = CreateWindowExA(0, "ZefShared", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ModuleA(), nullptr);
  ASSERT_NE(window, nullptr);
  // The window made above still uses the class, so unregistering must fail and leave the class in
  // place; after DestroyWindow the same call succeeds.
  EXPECT_FALSE(UnregisterClassA("ZefShared", ModuleA()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_HAS_WINDOWS));
  DestroyWindow(window);
  EXPECT_TRUE(UnregisterClassA("ZefShared", ModuleA()));
  EXPECT_FALSE(UnregisterClassA("ZefShared", ModuleA()));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CLASS_DOES_NOT_EXIST));
  // Module A has no class of this name any more, so the lookup falls through to module B's, with
  // 12 bytes instead of 4.
  ASSERT_TRUE(GetClassInfoExA(ModuleA(), "ZefShared", &info));
  EXPECT_EQ(info.cbWndExtra, 12) << "module B's class is still there";
  EXPECT_TRUE(UnregisterClassA("ZefShared", ModuleB()));
}

TEST(WindowClassTest, RegistrationRefusesIncompleteClasses) {
  WNDCLASSEXA info{};
  info.cbSize = sizeof(info);
  info.lpszClassName = "ZefIncomplete";
  // The structure is mended after each refusal before the next field is spoiled, so each call has
  // one reason to fail. Here it is the null lpfnWndProc.
  EXPECT_EQ(RegisterClassExA(&info), 0) << "no procedure";
  info.lpfnWndProc = Plain;
  info.cbWndExtra = -1;
  EXPECT_EQ(RegisterClassExA(&info), 0) << "negative extra bytes";
  info.cbWndExtra = 0;
  // The procedure and the extra bytes are valid by now; the size of the shorter WNDCLASSA is the
  // one thing wrong.
  info.cbSize = sizeof(WNDCLASSA);
  EXPECT_EQ(RegisterClassExA(&info), 0) << "wrong size";
  // None of the three refused calls may have left a class behind under this name.
  EXPECT_EQ(CreateWindowExA(0, "ZefIncomplete", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr),
            nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CANNOT_FIND_WND_CLASS));
}

TEST_F(WindowTest, CreationSendsItsMessagesInOrderAndAChildNeedsAParent) {
  const HWND parent = Make();
  EXPECT_EQ(Take({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE}),
            (std::vector<LoggedMessage>{{parent, WM_NCCREATE}, {parent, WM_CREATE}, {parent, WM_SIZE},
                                        {parent, WM_MOVE}}));
  // Called directly because Make would take WS_CHILD away when there is no parent, and the refusal
  // would not be seen.
  EXPECT_EQ(CreateWindowExA(0, kClass, "", WS_CHILD, 0, 0, 1, 1, nullptr, nullptr, Instance(), nullptr), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TLW_WITH_WSCHILD));
  // For a child the menu argument carries the control id, which is how 77 comes back from
  // GetDlgCtrlID and GetDlgItem.
  const HWND child = Make(parent, WS_CHILD, 77);
  EXPECT_EQ(GetParent(child), parent);
  EXPECT_EQ(GetDlgCtrlID(child), 77);
  EXPECT_EQ(GetDlgItem(parent, 77), child);
  EXPECT_EQ(GetDlgItem(parent, 78), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_CONTROL_ID_NOT_FOUND));
}

// A procedure that refuses its creation at one message.
UINT gRefusedAt = 0;
// Global because a window procedure gets no test object; cleared before each case.
std::vector<UINT> gRefusalLog;
LRESULT CALLBACK Refusing(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  gRefusalLog.push_back(message);
  // The two messages refuse in different ways: WM_NCCREATE by FALSE, WM_CREATE by -1. A 0 from
  // WM_CREATE would let the creation go on.
  if (message == gRefusedAt) return message == WM_CREATE ? -1 : FALSE;
  return DefWindowProcA(window, message, wParam, lParam);
}

TEST(WindowCreationTest, AProcedureThatRefusesItsCreationLeavesNoWindow) {
  ASSERT_NE(RegisterFor(ModuleA(), "ZefRefusing"), 0);
  WNDCLASSA info{};
  // Reads back the class registered with Plain, to register it again below with another procedure.
  ASSERT_TRUE(GetClassInfoA(ModuleA(), "ZefRefusing", &info));
  // The name has to be free first, since a second registration of it for the same module would be
  // refused.
  UnregisterClassA("ZefRefusing", ModuleA());
  info.lpszClassName = "ZefRefusing";  // the class's own text went with it
  info.lpfnWndProc = Refusing;
  ASSERT_NE(RegisterClassA(&info), 0);
  struct Case {
    UINT refusedAt;
    std::vector<UINT> expected;
  };
  const Case cases[] = {
      {WM_NCCREATE, {WM_NCCREATE, WM_DESTROY, WM_NCDESTROY}},
      {WM_CREATE, {WM_NCCREATE, WM_CREATE, WM_DESTROY, WM_NCDESTROY}},
  };
  // Both cases end with WM_DESTROY and WM_NCDESTROY, so a procedure can free what it set up even
  // when it refused at WM_NCCREATE and never saw WM_CREATE.
  for (const Case& test : cases) {
    gRefusedAt = test.refusedAt;
    gRefusalLog.clear();
    EXPECT_EQ(CreateWindowExA(0, "ZefRefusing", "", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, ModuleA(), nullptr),
              nullptr);
    EXPECT_EQ(gRefusalLog, test.expected) << "refused at " << test.refusedAt;
  }
  // This would fail with ERROR_CLASS_HAS_WINDOWS if a refused window had stayed behind.
  EXPECT_TRUE(UnregisterClassA("ZefRefusing", ModuleA())) << "no window of the class is left";
}

TEST_F(WindowTest, DestructionTellsTheWindowThenEachChildAndEndsWithTheWindow) {
  const HWND owner = Make();
  // A popup is not a child: the window passed as its parent becomes its owner, which GW_OWNER
  // shows below.
  const HWND parent = Make(owner, WS_POPUP);
  const HWND first = Make(parent);
  const HWND grandchild = Make(first);
  const HWND second = Make(parent);
  EXPECT_EQ(GetWindow(owner, GW_OWNER), nullptr);
  EXPECT_EQ(GetWindow(parent, GW_OWNER), owner);
  Take({});
  ASSERT_TRUE(DestroyWindow(owner));
  // WM_DESTROY comes before a window's children are taken down and WM_NCDESTROY after them: first,
  // grandchild, grandchild, first. The owned popup goes through both with its whole tree before
  // its owner hears anything.
  EXPECT_EQ(Take({WM_DESTROY, WM_NCDESTROY}),
            (std::vector<LoggedMessage>{{parent, WM_DESTROY},
                                        {first, WM_DESTROY},
                                        {grandchild, WM_DESTROY},
                                        {grandchild, WM_NCDESTROY},
                                        {first, WM_NCDESTROY},
                                        {second, WM_DESTROY},
                                        {second, WM_NCDESTROY},
                                        {parent, WM_NCDESTROY},
                                        {owner, WM_DESTROY},
                                        {owner, WM_NCDESTROY}}))
      << "owned windows go first";
  // One call on the owner has to take all five windows.
  for (HWND gone : {owner, parent, first, grandchild, second}) EXPECT_FALSE(IsWindow(gone));
  EXPECT_FALSE(DestroyWindow(owner));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_WINDOW_HANDLE));
}

TEST_F(WindowTest, ChildrenKeepTheirOrderAndEnumerationWalksDepthFirst) {
  const HWND parent = Make();
  const HWND a = Make(parent), b = Make(parent), c = Make(parent);
  const HWND inner = Make(b);
  EXPECT_EQ(GetWindow(parent, GW_CHILD), a) << "the first one made is first";
  EXPECT_EQ(GetWindow(a, GW_HWNDNEXT), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDPREV), b);
  EXPECT_EQ(GetWindow(c, GW_HWNDNEXT), nullptr);
  EXPECT_EQ(GetWindow(b, GW_HWNDLAST), c);
  EXPECT_TRUE(IsChild(parent, inner));
  EXPECT_FALSE(IsChild(a, inner));

  struct Walk {
    std::vector<HWND> seen;
    // A null value matches no window, so the walk then runs to its end.
    HWND stopAt;
  } walk{{}, nullptr};
  auto collect = [](HWND window, LPARAM lParam) -> BOOL {
    auto* state = reinterpret_cast<Walk*>(lParam);
    state->seen.push_back(window);
    return window != state->stopAt;
  };
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&walk));
  // The inner window follows its parent b and comes before b's sibling c.
  EXPECT_EQ(walk.seen, (std::vector<HWND>{a, b, inner, c}));
  // A fresh Walk also empties the list of the first run.
  walk = Walk{{}, inner};
  EnumChildWindows(parent, collect, reinterpret_cast<LPARAM>(&walk));
  EXPECT_EQ(walk.seen, (std::vector<HWND>{a, b, inner})) << "FALSE stops the walk";

  const HWND other = Make();
  // The answer is the former parent, here b, which is left without children.
  EXPECT_EQ(SetParent(inner, other), b);
  EXPECT_EQ(GetParent(inner), other);
  EXPECT_EQ(GetWindow(b, GW_CHILD), nullptr);
  // The inner window now lies in the other one, so this move would close a circle.
  EXPECT_EQ(SetParent(other, inner), nullptr) << "a window cannot go inside its own child";
}

TEST_F(WindowTest, TextsGoThroughTheWindowMessagesAndAreCutToTheBuffer) {
  const HWND window = Make(nullptr, WS_POPUP, 0, "Initial");
  // Seven characters and the terminator fill the buffer exactly, so "Initial" fits uncut.
  char text[8] = "xxxxxxx";
  EXPECT_EQ(GetWindowTextA(window, text, sizeof(text)), 7);
  EXPECT_STREQ(text, "Initial");
  Take({});
  ASSERT_TRUE(SetWindowTextA(window, "A longer text"));
  EXPECT_EQ(Take({WM_SETTEXT}).size(), 1u);
  EXPECT_EQ(GetWindowTextLengthA(window), 13);
  // The size counts the terminator: 5 leaves room for the four characters "A lo", and the answer
  // is 4.
  EXPECT_EQ(GetWindowTextA(window, text, 5), 4);
  EXPECT_STREQ(text, "A lo");
  // One message from the length query and one from the read since the last Take.
  EXPECT_EQ(Take({WM_GETTEXT, WM_GETTEXTLENGTH}).size(), 2u);
  EXPECT_EQ(GetWindowTextA(window, text, 0), 0) << "no room, nothing written";
  // The first letter is still that of "A lo", so even the terminator was not written.
  EXPECT_EQ(text[0], 'A');
  ASSERT_TRUE(SetWindowTextA(window, nullptr));
  EXPECT_EQ(GetWindowTextLengthA(window), 0);
  char className[32];
  EXPECT_EQ(GetClassNameA(window, className, sizeof(className)), static_cast<int>(std::string(kClass).size()));
  EXPECT_STREQ(className, kClass);
}

TEST_F(WindowTest, VisibilityEnablingAndFocusFollowTheTree) {
  // Created without WS_VISIBLE, so the child's own visible style is not enough.
  const HWND parent = Make(nullptr, WS_POPUP);
  const HWND child = Make(parent, WS_CHILD | WS_VISIBLE);
  EXPECT_FALSE(IsWindowVisible(child)) << "a hidden parent hides its children";
  Take({});
  // The answer is whether the window was visible before the call: first not, then yes.
  EXPECT_FALSE(ShowWindow(parent, SW_SHOW));
  EXPECT_TRUE(ShowWindow(parent, SW_SHOW));
  EXPECT_EQ(Take({WM_SHOWWINDOW}).size(), 1u) << "only a change is told";
  EXPECT_TRUE(IsWindowVisible(child));

  EXPECT_EQ(SetFocus(child), nullptr);
  EXPECT_EQ(GetFocus(), child);
  EXPECT_EQ(Take({WM_SETFOCUS}), (std::vector<LoggedMessage>{{child, WM_SETFOCUS}}));
  EXPECT_FALSE(EnableWindow(parent, FALSE));
  EXPECT_TRUE(EnableWindow(parent, FALSE)) << "answers that it was disabled";
  EXPECT_FALSE(IsWindowEnabled(parent));
  EXPECT_EQ(GetFocus(), nullptr) << "a disabled window loses the focus, also to a child";
  // The count covers both EnableWindow calls, so the second, which changes nothing, may add no
  // message.
  EXPECT_EQ(Take({WM_ENABLE, WM_KILLFOCUS}).size(), 2u);
  // The parent is enabled again so that the child can take the focus it is to lose by its
  // destruction.
  EnableWindow(parent, TRUE);
  SetFocus(child);
  DestroyWindow(child);
  EXPECT_EQ(GetFocus(), nullptr) << "nor does a destroyed one keep it";
}

}  // namespace
