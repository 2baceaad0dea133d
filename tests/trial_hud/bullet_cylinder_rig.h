#pragma once
// The bullet cylinder with the screens beside it, over recording flash slots
// and the fake story, and the steps that open the debates' cylinder.
#include <gtest/gtest.h>

#include "support/recording_flash_slots.h"
#include "trial_hud/bullet_cylinder_hud.h"
#include "trial_hud/debate_hud.h"
#include "trial_hud/trial_status_hud.h"
#include "trial_hud_fake_story.h"

struct BulletCylinderRig {
  // Prepares, starts and flies the debate's bullets (ids first, first + 1,
  // ...) in, up to the choice.
  void OpenDebate(int32_t bullets, int32_t first = 100) {
    for (int32_t i = 0; i < bullets; ++i) story_.debate_bullets.push_back(first + i);
    story_.debate_kind = 0;
    cylinder_.SetMode(0);
    cylinder_.Command(0);
    Step(8);
    ASSERT_EQ(cylinder_.GetPhase(), 7);
    cylinder_.Command(1);
    story_.input.cancel_held = true;  // skips the fly-in
    Step(4);
    story_.input.cancel_held = false;
    ASSERT_EQ(cylinder_.GetPhase(), 9);
    cylinder_.Command(2);
    Step(12);
    ASSERT_EQ(cylinder_.GetPhase(), 15);
  }
  void Step(int32_t frames) {
    for (int32_t i = 0; i < frames; ++i) cylinder_.Update();
  }
  RecordingFlashSlots flash_;
  TrialHudFakeStory story_;
  TrialStatusHud status_{flash_, story_};
  DebateHud debate_{flash_, story_};
  TruthBulletDraw draw_;
  BulletCylinderHud cylinder_{flash_, story_, draw_, status_, debate_};
};
