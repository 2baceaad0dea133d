// The prize machine's turns: a medal for the first locked gallery entry, the
// changed flag once something was won, and nothing spent without a prize.
#include "casino/prize_machine_game.h"

#include <gtest/gtest.h>

#include "save/save_table_fixture.h"
#include "tables/gallery_tables.h"

namespace {

class PrizeMachineTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Load(SoundGalleryTable::Get(resident_), 1, {{"bgm_a", 0}, {"bgm_b", 1}});
    ResetPrizeMachineChanged();
  }
  void TearDown() override {
    ResetPrizeMachineChanged();
    SaveTableTest::TearDown();
  }
  static MenuPadInput Press(bool decide, bool cancel = false) {
    MenuPadInput input;
    input.decide = decide;
    input.cancel = cancel;
    return input;
  }
};

TEST_F(PrizeMachineTest, TurnsSpendAMedalForEachPrizeUntilNothingIsLeft) {
  SaveData::SetMedals(0);
  PrizeMachine machine;
  // No medal: no turn, no prize.
  EXPECT_FALSE(machine.Step(Press(true)));
  EXPECT_EQ(machine.turns(), 0);
  EXPECT_EQ(IsPrizeMachineChanged(), 0);

  SaveData::SetMedals(3);
  EXPECT_FALSE(machine.Step(Press(false)));  // idle frames do nothing
  EXPECT_FALSE(machine.Step(Press(true)));
  EXPECT_STREQ(machine.last_prize(), "bgm_a");
  EXPECT_EQ(SaveData::IsSoundGalleryNew("bgm_a"), 1);
  EXPECT_EQ(SaveData::GetMedals(), 2);
  EXPECT_EQ(IsPrizeMachineChanged(), 1);
  EXPECT_FALSE(machine.Step(Press(true)));
  EXPECT_STREQ(machine.last_prize(), "bgm_b");
  // Everything won: the medal stays.
  EXPECT_FALSE(machine.Step(Press(true)));
  EXPECT_STREQ(machine.last_prize(), "");
  EXPECT_EQ(SaveData::GetMedals(), 1);
  EXPECT_EQ(machine.turns(), 2);
  // Cancel leaves; the flag stays until the extras reset it.
  EXPECT_TRUE(machine.Step(Press(false, true)));
  EXPECT_EQ(IsPrizeMachineChanged(), 1);
  ResetPrizeMachineChanged();
  EXPECT_EQ(IsPrizeMachineChanged(), 0);
}

}  // namespace
