#include "menus/save_load_screen.h"

#include <gtest/gtest.h>

namespace {

// The start-up reset keeps slot state 5 and makes every other state 1.
TEST(SaveLoadScreenTest, StartUpResetOfTheSlotStates) {
  SaveLoadScreen* screen = SaveLoadScreen::Create();
  ASSERT_NE(screen, nullptr);
  const int32_t expected[] = {1, 1, 1, 1, 1, 5};
  for (int32_t in = 0; in <= 5; ++in) {
    for (int32_t slot = 0; slot < SaveLoadScreen::kSlotStateCount; ++slot) screen->SetSlotState(slot, in);
    screen->ResetForStartUp();
    for (int32_t slot = 0; slot < SaveLoadScreen::kSlotStateCount; ++slot) {
      EXPECT_EQ(screen->GetSlotState(slot), expected[in]) << "state " << in << ", slot " << slot;
    }
    EXPECT_EQ(screen->GetScreenState(), SaveLoadScreen::kScreenStateIdle);
  }
  // Mixed slots are reset each on its own.
  screen->SetSlotState(0, 5);
  screen->SetSlotState(1, 3);
  screen->SetSlotState(2, 0);
  screen->ResetForStartUp();
  EXPECT_EQ(screen->GetSlotState(0), 5);
  EXPECT_EQ(screen->GetSlotState(1), 1);
  EXPECT_EQ(screen->GetSlotState(2), 1);
  SaveLoadScreen::Destroy();
}

}  // namespace
