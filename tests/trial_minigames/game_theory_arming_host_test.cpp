// The game's argument battle host writes the battle's voice back into the
// save, whose gauge is a u16 from 0 to its maximum: a lost battle's voice
// below 0 must not wrap to a full gauge, and a fever's gain past the
// maximum is the maximum.
#include "trial_minigames/game_theory_arming_host.h"

#include <gtest/gtest.h>

#include "save/save_data.h"

namespace {

TEST(GameTheoryArmingHost, TheVoiceWrittenBackStaysWithinTheSavesGauge) {
  ASSERT_NE(CreateSaveData(), nullptr);
  SaveData::AddVoiceBaseMax(5000 - int32_t(SaveData::GetMaxPowerfulVoice()));
  ASSERT_EQ(SaveData::GetMaxPowerfulVoice(), 5000u);
  struct Case {
    int32_t written;
    uint16_t kept;
  };
  const Case kCases[] = {
      {3000, 3000}, {0, 0},       {5000, 5000},
      {-1, 0},      {-1500, 0},   {-70000, 0},  // a loss past empty: never a wrapped 16-bit value
      {5001, 5000}, {65536, 5000}, {70000, 5000},  // a fever's gain past the maximum
  };
  GameTheoryArmingHost host;
  for (const Case& c : kCases) {
    SaveData::SetVoice(1234);
    host.SetVoice(c.written);
    EXPECT_EQ(SaveData::GetVoice(), c.kept) << c.written;
    EXPECT_EQ(host.GetVoice(), int32_t(c.kept)) << c.written;
  }
  SaveData::Destroy();
}

}  // namespace
