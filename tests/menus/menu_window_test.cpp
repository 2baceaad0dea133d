// The menu window's yes/no question as a table of input runs: where the
// cursor starts, how moves and the two buttons answer, that it stays open
// until answered and that a second question does not replace an open one.
#include <gtest/gtest.h>

#include <string>

#include "menus/menu_window.h"

namespace {

class MenuWindowTest : public testing::Test {
 protected:
  void SetUp() override {
    menu_ = MenuWindow::Create();
    ASSERT_NE(menu_, nullptr);
    menu_->ResetToIdle();
  }
  void TearDown() override { MenuWindow::Destroy(); }
  MenuWindow* menu_ = nullptr;
};

// One frame's input by letter: u d l r (moves), D decide, C cancel, . none.
MenuWindowInput Input(char c) {
  MenuWindowInput in;
  in.up = c == 'u';
  in.down = c == 'd';
  in.left = c == 'l';
  in.right = c == 'r';
  in.decide = c == 'D';
  in.cancel = c == 'C';
  return in;
}

TEST_F(MenuWindowTest, TheQuestionIsAnsweredByItsCursorOrCancel) {
  const struct {
    const char* frames;
    int32_t answer;       // -1: still open after the frames
    int32_t open_frames;  // frames it stayed open
  } cases[] = {
      {"D", MenuWindow::kNo, 1},       // the cursor starts on no
      {"rD", MenuWindow::kYes, 2},     // any move goes to the other answer
      {"uD", MenuWindow::kYes, 2},
      {"dlD", MenuWindow::kNo, 3},     // and back
      {"....", -1, 4},                 // nothing answers it
      {"r.C", MenuWindow::kNo, 3},     // cancel is no wherever the cursor is
      {"rDr", MenuWindow::kYes, 2},    // input after the answer does nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.frames);
    menu_->ResetToIdle();
    menu_->OpenMessage(1, 1, u"Give up the argument?", -1, 1);
    ASSERT_TRUE(menu_->IsOpen());
    int32_t open = 0;
    for (const char* f = c.frames; *f != 0; ++f) {
      if (menu_->IsOpen()) ++open;
      menu_->Update(Input(*f));
    }
    EXPECT_EQ(open, c.open_frames);
    EXPECT_EQ(menu_->IsOpen(), c.answer == -1);
    if (c.answer != -1) {
      EXPECT_EQ(menu_->GetResult(), c.answer);
    }
  }
}

TEST_F(MenuWindowTest, AnOpenQuestionIsKeptAndItsTextCopied) {
  std::u16string text = u"Give up the argument?";
  menu_->OpenMessage(1, 1, text.c_str(), -1, 1);
  text[0] = u'X';
  menu_->OpenMessage(1, 1, u"Another question", -1, 1);
  EXPECT_EQ(std::u16string(menu_->GetText()), u"Give up the argument?");
  menu_->Update(Input('r'));
  EXPECT_EQ(menu_->GetCursor(), MenuWindow::kYes);
  menu_->OpenMessage(1, 1, nullptr, -1, 1);
  EXPECT_EQ(menu_->GetCursor(), MenuWindow::kYes) << "not reset by the ignored question";
  menu_->Update(Input('D'));
  EXPECT_FALSE(menu_->IsOpen());
  // Idle: updates do nothing, and a null text opens an empty question.
  menu_->Update(Input('C'));
  EXPECT_EQ(menu_->GetResult(), MenuWindow::kYes);
  menu_->OpenMessage(1, 1, nullptr, -1, 1);
  EXPECT_TRUE(menu_->IsOpen());
  EXPECT_EQ(std::u16string(menu_->GetText()), u"");
}

// The mouse: pointing at an answer puts the cursor there (off the answers
// it stays), the left button then answers with it and the right one is no.
TEST_F(MenuWindowTest, PointingAtAnAnswerPutsTheCursorThere) {
  // The answers' rows under the question's heading at 420: yes from 510, no from 562.
  const struct {
    int32_t y;
    int32_t cursor;
  } points[] = {{530, MenuWindow::kYes}, {300, MenuWindow::kYes}, {580, MenuWindow::kNo}, {530, MenuWindow::kYes}};
  menu_->OpenMessage(1, 1, u"Give up the argument?", -1, 1);
  for (const auto& p : points) {
    SCOPED_TRACE(p.y);
    MenuWindowInput in;
    in.pointed = true;
    in.point_x = 960;
    in.point_y = p.y;
    menu_->Update(in);
    EXPECT_EQ(menu_->GetCursor(), p.cursor);
  }
  menu_->Update(Input('D'));
  EXPECT_EQ(menu_->GetResult(), MenuWindow::kYes);
}

}  // namespace
