// The two menus the story saves through: a save point's question and the
// handbook's system page. Without a save/load screen their save and load
// flows end at once, unsaved and unloaded, so each goes back to its question.
#include <gtest/gtest.h>

#include <string>

#include "menus/handbook_system_page.h"
#include "menus/menu_keys.h"
#include "menus/save_point_prompt.h"

namespace {

using q7test::Drive;
using q7test::Key;

TEST(SavePointPromptTest, YesLeadsToTheSaveAndNoGoesOn) {
  struct Case {
    const char* keys;
    int32_t report;
  };
  const Case cases[] = {
      {".", SavePointPrompt::kAsking},        {"D", SavePointPrompt::kSaveChosen},
      {"dD", SavePointPrompt::kDone},         {"C", SavePointPrompt::kDone},
      {"ddD", SavePointPrompt::kSaveChosen},  // the cursor wraps
      {"DdD", SavePointPrompt::kSaveChosen},  // chosen: no more input until the save starts
  };
  for (const Case& c : cases) {
    SavePointPrompt prompt;
    EXPECT_EQ(Drive(prompt, c.keys), c.report) << c.keys;
  }
  SavePointPrompt prompt;
  prompt.StartSave();  // not chosen yet: ignored
  EXPECT_EQ(prompt.report(), SavePointPrompt::kAsking);
  prompt.Step(Key('D'));
  prompt.StartSave();
  EXPECT_EQ(prompt.report(), SavePointPrompt::kSaving);
  EXPECT_EQ(prompt.Step(Key('.')), SavePointPrompt::kDone);
}

TEST(HandbookSystemPageTest, SaveAndLoadComeBackToThePageCloseCloses) {
  struct Case {
    const char* keys;
    int32_t report;
  };
  const Case cases[] = {
      {".", HandbookSystemPage::kChoosing},   {"D", HandbookSystemPage::kSaveChosen},
      {"ddD", HandbookSystemPage::kClosed},   {"uD", HandbookSystemPage::kClosed},
      {"C", HandbookSystemPage::kClosed},     {"dD", HandbookSystemPage::kBusy},
  };
  for (const Case& c : cases) {
    HandbookSystemPage page;
    EXPECT_EQ(Drive(page, c.keys), c.report) << c.keys;
  }
  HandbookSystemPage loading;
  Drive(loading, "dD");
  EXPECT_EQ(loading.Step(Key('.')), HandbookSystemPage::kChoosing);  // nothing loaded: back on the page
  HandbookSystemPage page;
  page.Step(Key('D'));
  page.StartSave();
  EXPECT_EQ(page.Step(Key('.')), HandbookSystemPage::kChoosing);  // the save ended, unsaved
  EXPECT_EQ(page.cursor(), HandbookSystemPage::kEntrySave);
  EXPECT_FALSE(HandbookSystemPage::TakeContinueRequest());
}

}  // namespace
