// Cursors: one handle per system cursor, SetCursor answering the cursor it
// replaces, and the record of every cursor shown.
#include "winui/cursor.h"

#include <gtest/gtest.h>

#include <set>

#include "win32/error.h"

namespace {

// Checks the cursor functions against process-wide state: the current cursor and the list of
// changes that TakeCursorChanges hands out and clears. The constructor puts both back to empty, so
// the tests do not depend on the order they run in.
class CursorTest : public ::testing::Test {
 protected:
  CursorTest() {
    // SetCursor itself adds to the record, so the reset comes first and the record is emptied
    // after it. The other way round, a test would start with a stray null entry.
    SetCursor(nullptr);
    zefwin::TakeCursorChanges();
  }
};

TEST_F(CursorTest, EverySystemCursorHasAHandleOfItsOwnThatStays) {
  const LPCSTR names[] = {IDC_ARROW,    IDC_WAIT,   IDC_UPARROW, IDC_SIZENWSE, IDC_SIZENESW,
                          IDC_SIZEWE,   IDC_SIZENS, IDC_SIZEALL, IDC_HAND};
  std::set<HCURSOR> handles;
  for (const LPCSTR name : names) {
    const HCURSOR cursor = LoadCursorA(nullptr, name);
    // The name is a small number held in a pointer, so it is printed as a number; streamed as text
    // it would be read as an address.
    EXPECT_NE(cursor, nullptr) << reinterpret_cast<ULONG_PTR>(name);
    EXPECT_EQ(LoadCursorA(nullptr, name), cursor) << "loading again gives the same cursor";
    handles.insert(cursor);
  }
  // A set drops duplicates, so the sizes match only if no two names share a handle.
  EXPECT_EQ(handles.size(), std::size(names));
}

TEST_F(CursorTest, ANameThatIsNoSystemCursorLoadsNothing) {
  struct Case {
    const char* what;
    HINSTANCE module;
    LPCSTR name;
  } cases[] = {
      {"an unknown number", nullptr, MAKEINTRESOURCEA(1)},
      {"a number between two cursors", nullptr, MAKEINTRESOURCEA(32513)},
      {"a name as text", nullptr, "IDC_ARROW"},
      {"a module's cursor", reinterpret_cast<HINSTANCE>(0x10000), IDC_ARROW},
  };
  for (const Case& c : cases) {
    // Cleared in each round, or the error of the case before could pass for this one's.
    SetLastError(ERROR_SUCCESS);
    EXPECT_EQ(LoadCursorA(c.module, c.name), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_RESOURCE_NAME_NOT_FOUND)) << c.what;
  }
}

TEST_F(CursorTest, SetCursorAnswersTheCursorItReplacesAndEveryChangeIsRecorded) {
  const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
  const HCURSOR wait = LoadCursorA(nullptr, IDC_WAIT);
  EXPECT_EQ(GetCursor(), nullptr);
  EXPECT_EQ(SetCursor(arrow), nullptr);
  EXPECT_EQ(SetCursor(wait), arrow);
  EXPECT_EQ(GetCursor(), wait);
  EXPECT_EQ(SetCursor(arrow), wait);
  EXPECT_EQ(SetCursor(nullptr), arrow);
  EXPECT_EQ(GetCursor(), nullptr);
  // Taking the cursor away counts as a change too, hence the null at the end.
  EXPECT_EQ(zefwin::TakeCursorChanges(), (std::vector<HCURSOR>{arrow, wait, arrow, nullptr}));
  EXPECT_TRUE(zefwin::TakeCursorChanges().empty()) << "taking the record empties it";
}

}  // namespace
