// The character slots frame by frame: a character loads, is placed at its
// point, shows, switches animations (with the costume overlay of the
// character whose costume follows its animation) and is released again; the
// pending show modes, the tint and the brightness flash reach the model;
// the services that reset and query the slots; "no slot" when all 32 hold
// other characters; and a model that never loads ends the story.
#include <gtest/gtest.h>

#include <string>

#include "adventure/adv_flash_ui.h"
#include "support/log_capture.h"
#include "script/wrd_chara_commands.h"
#include "wrd_chara_fixture.h"

namespace {

using q7test::kAsha;
using q7test::kHero;
using q7test::kMasker;

class WrdCharaSlotsTest : public q7test::WrdCharaTest {};

TEST_F(WrdCharaSlotsTest, ACharacterLoadsIsPlacedShowsAndIsReleased) {
  state_->chara_id[0] = kAsha;
  state_->chara_anim[0][0] = 5;
  state_->chara_point[0] = 3;
  state_->chara_hide[0] = 1;
  state_->chara_selectable[0] = 0;

  EXPECT_EQ(SlotFrame(), 1) << "the load starts: the script waits";
  EXPECT_EQ(SlotState(0), 3);
  EXPECT_EQ(models_->GetCharaModel(runtime_->chara_model[0][0])->GetCharaId(), kAsha);
  EXPECT_EQ(SlotFrame(), 1);
  EXPECT_EQ(SlotState(0), 4) << "loaded";
  EXPECT_EQ(SlotFrame(), 0) << "a loaded character waits for its placement without holding the script";
  EXPECT_EQ(SlotState(0), 4);

  state_->chara_placed[0] = 1;
  SlotFrame();
  EXPECT_EQ(SlotState(0), 5);
  EXPECT_EQ(state_->chara_anim[0][0], -1);
  EXPECT_EQ(state_->chara_anim[0][1], 5);
  EXPECT_EQ(runtime_->chara_model[0][0], -1);
  CharaModel* model = ModelOf(0);
  ASSERT_NE(model, nullptr);
  EXPECT_FLOAT_EQ(model->position[0], 3.0f);
  EXPECT_FLOAT_EQ(model->rotation[1], 90.0f);
  EXPECT_EQ(model->billboard_flag, 0) << "the slot's billboard flag replaces the point's";
  EXPECT_EQ(model->hide_flag, 1);
  EXPECT_EQ(model->selectable, 0);

  SlotFrame();
  EXPECT_EQ(SlotState(0), 5) << "not visible: it waits";
  state_->chara_visible[0] = 1;
  SlotFrame();
  EXPECT_EQ(SlotState(0), 7);
  EXPECT_EQ(model->shown, 1);
  EXPECT_FLOAT_EQ(model->GetAlpha(), 1.0f);

  // Placed cleared: state 1 in the same frame, empty once the model is gone.
  state_->chara_placed[0] = 0;
  CharaModelManager::SetBackgroundHeld(true);
  SlotFrame();
  EXPECT_EQ(SlotState(0), 1);
  EXPECT_EQ(state_->chara_visible[0], 0);
  SlotFrame();
  EXPECT_EQ(SlotState(0), 1) << "the release is still running";
  CharaModelManager::SetBackgroundHeld(false);
  SlotFrame();  // the manager finishes the release
  SlotFrame();
  EXPECT_EQ(SlotState(0), 2);
  EXPECT_EQ(state_->chara_id[0], -1);
  EXPECT_EQ(runtime_->chara_model[0][1], -1);
  EXPECT_TRUE(models_->AreAllReleased());
}

TEST_F(WrdCharaSlotsTest, TheSpeakerStaysHiddenInTheAdventureKinds) {
  state_->SetWork(1, kAsha);
  const int32_t slot = Ready(kAsha, 5);
  EXPECT_EQ(state_->chara_visible[slot], 0);
  EXPECT_EQ(ModelOf(slot)->shown, 0);
  EXPECT_EQ(ModelOf(slot)->parts_shown[0], 0);
}

TEST_F(WrdCharaSlotsTest, PendingShowModesReachTheModelWhenItIsPlaced) {
  struct Case {
    int32_t pending;
    int32_t display;  // the slot's display animation type after
    int32_t visible;
    int32_t billboard;
    float alpha;  // a fade-out at speed 60 takes one frame
  };
  const Case kCases[] = {
      {-1, -1, 1, 0, 1.0f},  // shown at once
      {-2, -1, 1, 1, 1.0f},  // display animation reset
      {-3, -1, 0, 1, 0.0f},  // fades out
      {3, 3, 1, 1, 1.0f},    // display animation 3
      {5, 5, 1, 0, 1.0f},    // type 5 stands without a billboard
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.pending);
    manager_->ResetCharaSlots();
    models_->ReleaseAll();
    runtime_->chara_pending_show[0] = c.pending;
    state_->chara_display_anim[0] = -1;
    const int32_t slot = Ready(kAsha, 5);
    ASSERT_EQ(slot, 0);
    EXPECT_EQ(state_->chara_display_anim[0], c.display);
    EXPECT_EQ(state_->chara_visible[0], c.visible);
    EXPECT_EQ(ModelOf(0)->billboard_flag, c.billboard);
    EXPECT_FLOAT_EQ(ModelOf(0)->GetAlpha(), c.alpha);
    EXPECT_EQ(runtime_->chara_pending_show[0], -1);
  }
}

TEST_F(WrdCharaSlotsTest, AnAnimationChangeLoadsThenAppliesIt) {
  const int32_t slot = Ready(kAsha, 5);
  state_->chara_anim[slot][0] = 5;
  EXPECT_EQ(SlotFrame(), 0);
  EXPECT_EQ(state_->chara_anim[slot][0], -1) << "the current animation: the request is dropped";
  EXPECT_EQ(SlotState(slot), 7);

  CharaModelManager::SetBackgroundHeld(true);
  state_->SetFlag(159, false);  // the switch may be skipped
  state_->chara_anim[slot][0] = 8;
  EXPECT_EQ(SlotFrame(), 1);
  EXPECT_EQ(SlotState(slot), 8);
  EXPECT_EQ(ModelOf(slot)->GetPendingAnimation(), 8);
  EXPECT_EQ(SlotFrame(), 1) << "the animation is still loading";
  EXPECT_EQ(ModelOf(slot)->GetAnimation(), 5);
  CharaModelManager::SetBackgroundHeld(false);
  models_->Update();
  EXPECT_EQ(SlotFrame(), 1);
  EXPECT_EQ(SlotState(slot), 9);
  EXPECT_EQ(ModelOf(slot)->GetAnimation(), 8);
  EXPECT_EQ(state_->chara_anim[slot][1], 8);
  EXPECT_EQ(state_->GetWork(5), 4) << "a skippable switch lets four frames pass";
  EXPECT_EQ(ModelOf(slot)->switch_flag, 0);
  SlotFrame();
  EXPECT_EQ(SlotState(slot), 7);

  // A preloaded animation waits for its hold to be let go.
  state_->chara_anim[slot][0] = 9;
  runtime_->chara_preload_hold[slot] = 1;
  SlotFrame();
  SlotFrame();
  EXPECT_EQ(SlotState(slot), 8);
  manager_->CancelPreloads();
  EXPECT_EQ(SlotState(slot), 7);
  EXPECT_EQ(state_->chara_anim[slot][0], -1);
  EXPECT_EQ(ModelOf(slot)->GetPendingAnimation(), -1);
}

TEST_F(WrdCharaSlotsTest, ACostumeChangePlaysTheOverlayAndTakesEightFrames) {
  struct Case {
    int32_t from, to;
    bool overlay;
    int32_t frames;  // switch frames until the new animation shows
  };
  const Case kCases[] = {{279, 283, false, 1}, {279, 285, true, 8}, {398, 399, false, 1}, {305, 309, true, 8}};
  manager_->CreateAdvUi(0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(c.from) + " -> " + std::to_string(c.to));
    manager_->ResetCharaSlots();
    models_->ReleaseAll();
    state_->SetFlag(123, true);
    const int32_t slot = Ready(kMasker, c.from);
    const int32_t plays = manager_->GetFlashUi() != nullptr ? manager_->GetFlashUi()->GetCostumeOverlayPlays() : 0;
    state_->chara_anim[slot][0] = c.to;
    SlotFrame();  // state 8
    int frames = 0;
    while (SlotState(slot) == 8 && frames < 20) {
      SlotFrame();
      ++frames;
    }
    EXPECT_EQ(frames, c.frames);
    EXPECT_EQ(ModelOf(slot)->GetAnimation(), c.to);
    if (manager_->GetFlashUi() != nullptr) {
      EXPECT_EQ(manager_->GetFlashUi()->GetCostumeOverlayPlays() - plays, c.overlay ? 1 : 0);
    }
  }
  EXPECT_EQ(WrdCharaCostumeGroup(279), 15);
  EXPECT_EQ(WrdCharaCostumeGroup(285), 16);
  EXPECT_EQ(WrdCharaCostumeGroup(250), 0);
  EXPECT_EQ(WrdCharaCostumeGroup(300), 1);
  EXPECT_EQ(WrdCharaCostumeGroup(397), 32);
  EXPECT_EQ(WrdCharaCostumeGroup(398), 0);
}

TEST_F(WrdCharaSlotsTest, TintAndBrightnessFlashReachTheModel) {
  const int32_t slot = Ready(kAsha, 5);
  const float colour[4] = {0.6f, 0.8f, 1.0f, 1.0f};
  manager_->SetCharaTint(kAsha, 1, colour, 2);
  SlotFrame();
  CharaModel* model = ModelOf(slot);
  EXPECT_EQ(model->tint_flag, 1);
  EXPECT_FLOAT_EQ(model->tint_color[1], 0.8f);
  EXPECT_EQ(model->tint_part_selected[2], 1);
  EXPECT_EQ(model->tint_part_selected[0], 0);
  manager_->SetCharaTint(-1, 0, colour, 0);
  SlotFrame();
  EXPECT_EQ(model->tint_flag, 0);

  // Amount 1: up over two frames, one frame held, down over two.
  state_->chara_brightness_flash[slot] = 1;
  int32_t* flash = runtime_->chara_flash[slot];
  flash[0] = 2, flash[1] = 1, flash[2] = 2, flash[3] = 0, flash[4] = 2;
  const float expected[] = {1.5f, 2.0f, 2.0f, 1.5f, 1.0f};
  for (float f : expected) {
    manager_->UpdateCharaFlashes();
    EXPECT_FLOAT_EQ(model->color_factor[0], f);
    EXPECT_FLOAT_EQ(model->color_factor[3], 1.0f);
  }
  EXPECT_EQ(state_->chara_brightness_flash[slot], -1);
}

TEST_F(WrdCharaSlotsTest, TheProgramWorldLeavesTheSlotsAlone) {
  state_->SetWork(WrdScriptManager::kWorkMode, 4);
  state_->chara_id[0] = kAsha;
  state_->chara_anim[0][0] = 5;
  EXPECT_EQ(SlotFrame(), 0);
  EXPECT_EQ(SlotState(0), 2);
}

TEST_F(WrdCharaSlotsTest, ResetsAndQueries) {
  const int32_t slot = Ready(kHero, 305);
  state_->chara_point[slot] = 2;
  runtime_->chara_pending_show[slot] = 4;
  EXPECT_EQ(manager_->GetCharaAnim(kHero), 305);
  EXPECT_EQ(manager_->IsCharaReady(kHero), 1);
  EXPECT_EQ(manager_->IsNoCharaFadingOut(), 1);

  manager_->ResetAllAnims();
  EXPECT_EQ(state_->chara_anim[slot][0], 300) << "character 0 in 300-399 goes back to 300";

  runtime_->chara_fading_out[slot] = 1;
  EXPECT_EQ(manager_->IsNoCharaFadingOut(), 0);
  runtime_->chara_fading_out[slot] = 0;

  ModelOf(slot)->StartAnimType(2, 1.0f, 0.0f);
  EXPECT_EQ(manager_->AreCharaAnimTypesDone(), 0);
  for (int i = 0; i < CharaModel::kAnimTypeFrames; ++i) models_->Update();
  EXPECT_EQ(manager_->AreCharaAnimTypesDone(), 1);

  state_->chara_display_anim[slot] = 4;
  manager_->ReloadCharaSlots();
  EXPECT_EQ(SlotState(slot), 2);
  EXPECT_EQ(state_->chara_anim[slot][0], 305);
  EXPECT_EQ(state_->chara_anim[slot][1], -1);
  EXPECT_EQ(runtime_->chara_pending_show[slot], 4);

  // While a continued scene is rebuilt only the runtime words are reset.
  manager_->Restore().restore_state = 1;
  manager_->ResetCharaSlots();
  EXPECT_EQ(state_->chara_id[slot], kHero);
  EXPECT_EQ(runtime_->chara_model[slot][1], -1);
  manager_->Restore().restore_state = 0;
  manager_->ResetCharaSlots();
  EXPECT_EQ(state_->chara_id[slot], -1);
  EXPECT_EQ(state_->chara_point[slot], -1);
  EXPECT_EQ(state_->chara_selectable[slot], 1);
  EXPECT_EQ(state_->chara_start_motion[slot], -1);

  state_->stage_object_value[3] = 7;
  state_->object_kind[5] = 2;
  manager_->ResetObjects();
  manager_->ResetStageObjects();
  EXPECT_EQ(state_->object_kind[5], 0);
  EXPECT_EQ(state_->stage_object_value[3], 255);
}

TEST_F(WrdCharaSlotsTest, EverySlotTakenMeansNoSlot) {
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) state_->chara_id[s] = 100 + s;
  EXPECT_EQ(manager_->FindCharaSlot(kAsha), -1);
  EXPECT_EQ(manager_->FindCharaSlot(105), 5);
  EXPECT_EQ(manager_->IsCharaReady(kAsha), 1);
  EXPECT_EQ(manager_->IsCharaLoadable(kAsha), 1);
  EXPECT_EQ(manager_->GetCharaAnim(kAsha), 0);
  const float colour[4] = {1.0f, 0.0f, 0.0f, 1.0f};
  manager_->SetCharaTint(kAsha, 1, colour, 1);
  for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) EXPECT_EQ(state_->chara_tint_on[s], 0);

  // Every command that takes a character's slot goes on without it.
  const char* kScripts[] = {
      "CHR 3d chrAsha 5 1 swCharaLoad\nLOG\n",
      "CHR 3d chrAsha 5 1 swCharaPosSet\nLOG\n",
      "CHR 3d chrAsha 5 1 swCharaStartAnim\nLOG\n",
      "CHR 3d chrAsha 5 1 swAnimChange\nLOG\n",
      "CHR 3d chrAsha 5 2 swPosSet\nLOG\n",
      "CHR 3d chrAsha 5 CharaPosHero swCharaPosSet\nLOG\n",
      "CHR pw chrAsha 5 1 swCharaPosSet\nLOG\n",
      "POS chrAsha swCharaPosSet 1 2 3\nLOG\n",
      "ADF chrAsha 1 2 3 4\nLOG\n",
      "ICO chrAsha 1 0 swStartAnim\nLOG\n",
      "SZM chrAsha 1.5 2.5 0\nLOG\n",
      "EAI AiDataWait chrAsha 0 1 0 0 0 0 5 0\nLOG\n",
  };
  for (const char* script : kScripts) {
    SCOPED_TRACE(script);
    Load(script);
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      for (int i = 0; i < 3 && state_->pc[0] < manager_->GetReader(0)->GetCodeLength(); ++i) Run();
    });
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->pc[0], manager_->GetReader(0)->GetCodeLength()) << "the command went on";
    EXPECT_NE(log.find("every character slot holds another character"), std::string::npos) << log;
    for (int32_t s = 0; s < kWrdCharaSlotCount; ++s) ASSERT_EQ(state_->chara_id[s], 100 + s);
  }
}

TEST_F(WrdCharaSlotsTest, AModelThatNeverLoadsEndsTheStory) {
  models_->MarkCharaFailing(kAsha);
  Load("CHR 3d chrAsha 5 1 swCharaLoad\nLOG\nLOG\n");
  std::string log;
  int32_t result = 1;
  log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
    for (int i = 0; i < 5 && result != 0; ++i) result = Frame();
  });
  EXPECT_EQ(result, 0);
  EXPECT_EQ(state_->scene_kind, 6) << "the run has ended";
  EXPECT_NE(log.find("story: chap0/test_top at code position 000C: CHR: the model of character 3 (animation 5, slot "
                     "0) could not be loaded"),
            std::string::npos)
      << log;
}

}  // namespace
