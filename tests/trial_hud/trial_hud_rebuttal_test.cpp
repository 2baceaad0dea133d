// The facade's rebuttal calls reach the sword cylinder: the swords' package
// goes through the story (held until it loads, released at the end), the
// thrust picks the bullet under the cursor, and the release asks for it back.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "support/recording_flash_slots.h"
#include "trial_hud/trial_hud.h"
#include "trial_hud_fake_story.h"

namespace {

constexpr const char* kSwords = "flash/trial/ktcpack/t_kotonoha.ktc";

bool Noted(const TrialHudFakeStory& story, const std::string& note) {
  return std::find(story.notes.begin(), story.notes.end(), note) != story.notes.end();
}

TEST(TrialHudRebuttalTest, TheLinkDrivesTheSwordCylinder) {
  RecordingFlashSlots flash;
  TrialHudFakeStory story;
  story.debate_bullets = {4, 7, 9};
  story.held_packages.insert(kSwords);
  TrialHud hud(flash, story);
  TrialHudLink& link = hud;

  link.RebuttalCylinderCommand(0);
  link.RebuttalCylinderCommand(1);
  for (int32_t i = 0; i < 30; ++i) hud.Update();
  // The swords' package is asked for, and nothing goes on while it loads.
  EXPECT_TRUE(Noted(story, std::string("request ") + kSwords));
  EXPECT_EQ(hud.Rebuttal().GetPhase(), 6);
  EXPECT_EQ(link.IsRebuttalCylinderReady(), 0);

  story.held_packages.clear();
  story.input.cancel_held = true;  // the loading effect and the arrival hurried
  for (int32_t i = 0; i < 40 && link.IsRebuttalCylinderReady() == 0; ++i) hud.Update();
  story.input = {};
  ASSERT_EQ(link.IsRebuttalCylinderReady(), 1);
  EXPECT_EQ(hud.Rebuttal().GetBulletCount(), 3);
  EXPECT_TRUE(flash.HasCall("Load flash/trial/t_hr_cylinder.ktc 6 -1"));

  link.RebuttalCylinderCommand(2);
  for (int32_t i = 0; i < 20 && hud.Rebuttal().GetPhase() != 15; ++i) hud.Update();
  ASSERT_EQ(hud.Rebuttal().GetPhase(), 15);
  link.RebuttalCylinderInput(4, 10.0f);  // the next sword
  for (int32_t i = 0; i < 20 && hud.Rebuttal().GetPhase() != 15; ++i) hud.Update();
  EXPECT_EQ(link.GetSelectedRebuttalBullet(), 7);

  link.RebuttalCylinderCommand(4);
  hud.Update();
  EXPECT_EQ(hud.Rebuttal().GetPhase(), 0);
  EXPECT_TRUE(Noted(story, std::string("release ") + kSwords));
  EXPECT_EQ(link.GetSelectedRebuttalBullet(), -1);
}

}  // namespace
