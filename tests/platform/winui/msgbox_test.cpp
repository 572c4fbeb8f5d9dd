// Message boxes: recorded, answered by script, presenter or default button.
#include "winui/msgbox.h"

#include <gtest/gtest.h>

namespace {

// Calls MessageBoxA without a person at the screen and checks both its answer and the record it
// leaves. An answer comes from the script first, then from the presenter, then from the default
// button. Script, presenter and record are shared by the whole process, so SetUp clears all three
// before each test.
class MessageBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Taking the calls also empties the record, so counts start from zero.
    zefwin::TakeMessageBoxCalls();
    zefwin::ScriptMessageBoxAnswers({});
    zefwin::SetMessageBoxPresenter(nullptr);
  }
  // A presenter may hold references to a test's local variables and must not outlive the test.
  void TearDown() override { zefwin::SetMessageBoxPresenter(nullptr); }
};

TEST_F(MessageBoxTest, DefaultButtonAnswersWithoutScriptOrPresenter) {
  struct Case {
    UINT type;
    int answer;
  } cases[] = {
      {MB_OK | MB_ICONINFORMATION, IDOK},
      {MB_OKCANCEL, IDOK},
      {MB_OKCANCEL | MB_DEFBUTTON2, IDCANCEL},
      {MB_YESNO | MB_ICONQUESTION, IDYES},
      {MB_YESNO | MB_DEFBUTTON2, IDNO},
      {MB_RETRYCANCEL, IDRETRY},
      {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL},
      {MB_OK | MB_DEFBUTTON3, IDOK},  // no third button: the first one
  };
  // MB_DEFBUTTON2 picks the second button, so a Yes/No box answers IDNO with it and IDYES without
  // it.
  for (const Case& c : cases) EXPECT_EQ(MessageBoxA(nullptr, "t", "c", c.type), c.answer) << c.type;
}

TEST_F(MessageBoxTest, ScriptedAnswersComeFirstAndEveryBoxIsRecorded) {
  int presented = 0;
  zefwin::SetMessageBoxPresenter([&](const zefwin::MessageBoxCall&) {
    ++presented;
    return IDNO;
  });
  zefwin::ScriptMessageBoxAnswers({IDCANCEL, IDRETRY});
  EXPECT_EQ(MessageBoxA(nullptr, "SCSI", "SCSI Command Hung", MB_RETRYCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "again", "SCSI Command Hung", MB_RETRYCANCEL), IDRETRY);
  // The script's two answers are used up, so this third box is the only one that reaches the
  // presenter.
  EXPECT_EQ(MessageBoxA(nullptr, "q", "Q", MB_YESNO), IDNO);
  EXPECT_EQ(presented, 1);
  const auto calls = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(calls.size(), 3u);
  EXPECT_EQ(calls[0].text, "SCSI");
  EXPECT_EQ(calls[0].caption, "SCSI Command Hung");
  EXPECT_EQ(calls[0].type, static_cast<UINT>(MB_RETRYCANCEL));
  EXPECT_EQ(calls[2].answer, IDNO);
  EXPECT_TRUE(zefwin::TakeMessageBoxCalls().empty());
}

TEST_F(MessageBoxTest, AnswerThatIsNoButtonOfTheBoxIsAClose) {
  zefwin::ScriptMessageBoxAnswers({IDYES, IDRETRY});
  // The box has no Yes button, so the scripted IDYES counts as closing it, which is Cancel. The
  // next box has only OK, and closing that one gives IDOK.
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OKCANCEL), IDCANCEL);
  EXPECT_EQ(MessageBoxA(nullptr, "t", "c", MB_OK), IDOK);
}

TEST_F(MessageBoxTest, NullTextsAreEmptyAndTheCaptionIsError) {
  MessageBoxA(nullptr, nullptr, nullptr, MB_OK);
  const auto calls = zefwin::TakeMessageBoxCalls();
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0].text, "");
  EXPECT_EQ(calls[0].caption, "Error");
}

}  // namespace
