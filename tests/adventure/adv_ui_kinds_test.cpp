// The facade of each scene kind: every operation reaches the screen that
// serves it in that kind and is ignored in the others (the kind-0-only and
// date-mode calls included); queries of a kind without the screen answer
// what lets the story go on.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "adventure/adv_ui_manager.h"
#include "support/recording_flash_slots.h"

// Named so that the file can share a chunk with the folder's other test files.
namespace adv_ui_kinds_test {

namespace {

constexpr uint32_t kAll = 0xF, k0To2 = 0x7, k0To1 = 0x3, k0 = 0x1, k1 = 0x2, k2 = 0x4;

const char16_t* const kTexts[4] = {u"Yes", u"No", nullptr, nullptr};
const char16_t* const kList[2] = {u"Harbour", u"Dormitory"};

TEST(AdvUiKindsTest, EachOperationReachesItsKindsAndIsIgnoredElsewhere) {
  using Ui = AdvUiManager;
  struct Case {
    const char* name;
    uint32_t kinds;  // bit k: kind k serves it
    std::function<void(Ui&)> call;
    std::function<bool(const Ui&)> reached;
  };
  const Case cases[] = {
      {"SetMessageText", kAll, [](Ui& ui) { ui.SetMessageText(u"Gulls.", 2.0f); },
       [](const Ui& ui) { return std::u16string(ui.GetMessageText()) == u"Gulls."; }},
      {"SetNamePlate", kAll, [](Ui& ui) { ui.SetNamePlate(15, 15, 0); },
       [](const Ui& ui) { return ui.GetNamePlate().IsShown(); }},
      {"OpenChoice", k0To2, [](Ui& ui) { ui.OpenChoice(2, 0, 0, kTexts, 0); },
       [](const Ui& ui) { return ui.GetChoiceWindow().IsOpen(); }},
      {"ShowKinemaPosition", k0To1, [](Ui& ui) { ui.ShowKinemaPosition(1, 1, 3); },
       [](const Ui& ui) { return ui.GetShownKinemaPosition() == 1; }},
      {"SetKinemaMode", k0To1, [](Ui& ui) { ui.SetKinemaMode(1, 2, 3); },
       [](const Ui& ui) { return ui.GetKinemaView().on == 1; }},
      {"SetKinemaBgColor", k0To1, [](Ui& ui) { ui.SetKinemaBgColor(4, 5); },
       [](const Ui& ui) { return ui.GetKinemaView().bg_color[1] == 5; }},
      {"SetKinemaChara", k0To1, [](Ui& ui) { ui.SetKinemaChara(0, 5, 1); },
       [](const Ui& ui) { return ui.GetKinemaView().chara[0] == 5; }},
      {"SetKinemaLabel", k0To1, [](Ui& ui) { ui.SetKinemaLabel(2, "fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetKinemaView().label[2], "fl_in") == 0; }},
      {"SetKinemaFlash", k0To1, [](Ui& ui) { ui.SetKinemaFlash(1, 0, 0); },
       [](const Ui& ui) { return ui.GetKinemaView().flash[0] == 1; }},
      {"SetKinemaAngleMask", k0To1, [](Ui& ui) { ui.SetKinemaAngleMask(0, 0, 0, 7); },
       [](const Ui& ui) { return ui.GetKinemaView().angle_mask[3] == 7; }},
      {"SetKinemaAngleBg", k0To1, [](Ui& ui) { ui.SetKinemaAngleBg(0, 6, 0, 0); },
       [](const Ui& ui) { return ui.GetKinemaView().angle_bg[1] == 6; }},
      {"SetKinemaNotFreeze", k0To1, [](Ui& ui) { ui.SetKinemaNotFreeze(0, 0, 1); },
       [](const Ui& ui) { return ui.GetKinemaView().not_freeze[2] == 1; }},
      {"SetKinemaSpeaker", k0To1, [](Ui& ui) { ui.SetKinemaSpeaker(2); },
       [](const Ui& ui) { return ui.GetKinemaSpeaker() == 2; }},
      {"ShakeKinema", k0To1, [](Ui& ui) { ui.ShakeKinema(3, 4, 20); },
       [](const Ui& ui) { return ui.GetWorldView().shake_amplitude[3] == 4; }},
      {"SetMap", k0To1, [](Ui& ui) { ui.SetMap(7); }, [](const Ui& ui) { return ui.GetWorldView().map == 7; }},
      {"SetFieldMarker", k0, [](Ui& ui) { ui.SetFieldMarker(1, 9, 0, 0.0f); },
       [](const Ui& ui) { return ui.GetWorldView().marker[1] == 9; }},
      {"SetTimerMode", k0, [](Ui& ui) { ui.SetTimerMode(0); },
       [](const Ui& ui) { return ui.GetTimerDisplay().started == 1; }},
      {"SetKeyItemDisplay", k0, [](Ui& ui) { ui.SetKeyItemDisplay(2, 1); },
       [](const Ui& ui) { return ui.GetSceneView().key_item_mode == 2; }},
      {"ShowFieldHud", k0To1, [](Ui& ui) { ui.ShowFieldHud(1); },
       [](const Ui& ui) { return ui.GetSceneView().field_hud == 1; }},
      {"ShowVisualiser", k0To2, [](Ui& ui) { ui.ShowVisualiser("fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetSceneView().visualiser_label, "fl_in") == 0; }},
      {"ShowCasinoCoin", k0To1, [](Ui& ui) { ui.ShowCasinoCoin("fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetSceneView().casino_coin_label, "fl_in") == 0; }},
      {"StartVodezaList", k1, [](Ui& ui) { ui.StartVodezaList(kList, 2); },
       [](const Ui& ui) { return ui.GetVodezaView().list_started == 1; }},
      {"ShowVodezaChoices", k1, [](Ui& ui) { ui.ShowVodezaChoices(2, 0, 0, kTexts); },
       [](const Ui& ui) { return ui.GetVodezaView().choices_shown == 1; }},
      {"SetVodezaNumbers", k1, [](Ui& ui) { ui.SetVodezaNumbers(1, 2, 3, 4); },
       [](const Ui& ui) { return ui.GetVodezaView().numbers_mode == 1; }},
      {"StartVodezaDiagnosis", k1, [](Ui& ui) { ui.StartVodezaDiagnosis(); },
       [](const Ui& ui) { return ui.GetSceneView().diagnosis_started == 1; }},
      {"ShowDrink", k1, [](Ui& ui) { ui.ShowDrink("fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetDrinkLabel(), "fl_in") == 0; }},
      {"ShowPWorldFame", k2, [](Ui& ui) { ui.ShowPWorldFame("fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetPWorldFameLabel(), "fl_in") == 0; }},
      {"ShowPWorldZoom", k2, [](Ui& ui) { ui.ShowPWorldZoom("fl_in"); },
       [](const Ui& ui) { return std::strcmp(ui.GetPWorldZoomLabel(), "fl_in") == 0; }},
      {"SetCameraArrows", k0To1, [](Ui& ui) { ui.SetCameraArrows(1, 0, 0, 1, 0); },
       [](const Ui& ui) { return ui.GetFieldHudView().arrows[2] == 1; }},
      {"SetDamageEffect", k0, [](Ui& ui) { ui.SetDamageEffect(1); },
       [](const Ui& ui) { return ui.GetFieldHudView().damage_effect == 1; }},
      {"AddDamageLevel", k0, [](Ui& ui) { ui.AddDamageLevel(2); },
       [](const Ui& ui) { return ui.GetFieldHudView().damage_level == 2; }},
      {"ShowGuide", k0, [](Ui& ui) { ui.ShowGuide(1); }, [](const Ui& ui) { return ui.GetFieldHudView().guide == 1; }},
      {"SetTargetInfo", k0To1, [](Ui& ui) { ui.SetTargetInfo(1, 10.0f, 20.0f, 1, 2, 33); },
       [](const Ui& ui) { return ui.GetFieldHudView().target.id == 33; }},
      {"SetActionSpeed", k0To1, [](Ui& ui) { ui.SetActionSpeed(1.5f); },
       [](const Ui& ui) { return ui.GetFieldHudView().action_speed == 1.5f; }},
      {"ShowMedalTotal", k0To1, [](Ui& ui) { ui.ShowMedalTotal(12); },
       [](const Ui& ui) { return ui.GetFieldHudView().medal_total == 12; }},
      {"SetGunGauge", k0, [](Ui& ui) { ui.SetGunGauge(0.5f); },
       [](const Ui& ui) { return ui.GetFieldHudView().gun_gauge == 0.5f; }},
      {"ShowMedalGet", k0To1, [](Ui& ui) { ui.ShowMedalGet(4, 1.0f, 2.0f); },
       [](const Ui& ui) { return ui.GetFieldHudView().medal_get == 4; }},
  };
  for (int32_t kind = 0; kind < AdvUiManager::kKindCount; ++kind) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.name) + " in kind " + std::to_string(kind));
      AdvUiManager ui(kind);
      ASSERT_FALSE(c.reached(ui)) << "reached before the call";
      c.call(ui);
      EXPECT_EQ(c.reached(ui), ((c.kinds >> kind) & 1u) != 0);
    }
  }
}

TEST(AdvUiKindsTest, QueriesOfAKindWithoutTheScreenLetTheStoryGoOn) {
  struct Answers {
    int32_t complete_while_typing, kinema_idle, view_slot, menu_busy, choice_opened;
  };
  // Kinds 0-3; the message window types slowly, so kinds with it are not complete.
  const Answers expected[AdvUiManager::kKindCount] = {
      {0, 1, -1, 0, 1}, {0, 1, -1, 0, 1}, {0, 0, -1, 0, 1}, {1, 0, -1, 0, 0}};
  for (int32_t kind = 0; kind < AdvUiManager::kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    AdvUiManager ui(kind);
    ui.SetMessageText(u"A long line that types slowly.", 0.1f);
    EXPECT_EQ(ui.IsMessageComplete(), expected[kind].complete_while_typing);
    EXPECT_EQ(ui.IsKinemaIdle(), expected[kind].kinema_idle);
    for (int32_t view = 0; view < 3; ++view) EXPECT_EQ(ui.GetMessageWindowSlot(view), expected[kind].view_slot);
    ui.SetMenuBusy(1);
    EXPECT_EQ(ui.IsMenuBusy(), kind == AdvUiManager::kKindAdventure ? 1 : 0);
    EXPECT_EQ(ui.OpenChoice(2, 0, 0, kTexts, 0), expected[kind].choice_opened);
    EXPECT_EQ(ui.IsActionHit(), 0);
    EXPECT_EQ(ui.IsTargetBusy(), 0);
    EXPECT_EQ(ui.GetMessageHold(), 0);
    EXPECT_EQ(ui.IsVodezaDiagnosisDone(), 1);
  }
  // The damage level stays within 0..3.
  AdvUiManager ui(AdvUiManager::kKindAdventure);
  for (const auto& [delta, level] : {std::pair{2, 2}, {5, 3}, {-1, 2}, {-9, 0}}) {
    ui.AddDamageLevel(delta);
    EXPECT_EQ(ui.GetFieldHudView().damage_level, level) << delta;
  }
}

// A restored kinema waits until the cut-in screen's packages are in (its
// panels, dot filter and background; the date mode's screen is the same); a
// package that can never load does not hold it, and kinds without the
// screen wait on nothing.
TEST(AdvUiKindsTest, TheKinemaIsReadyOnceTheCutInScreensPackagesHaveLoaded) {
  for (int32_t kind = 0; kind < AdvUiManager::kKindCount; ++kind) {
    for (const bool fail : {false, true}) {
      SCOPED_TRACE(std::to_string(kind) + (fail ? " failing" : " loading"));
      const int32_t held = kind <= AdvUiManager::kKindVodeza ? 0 : 1;
      RecordingFlashSlots flash;
      AdvUiManager ui(kind);
      ui.SetCutInFlash(flash);
      EXPECT_EQ(ui.IsKinemaReady(), held) << "nothing requested yet";
      flash.pending = {0, 1, 2, 3, 4};  // the three packages, then panels 1-2 made from panel 0
      for (int32_t frame = 0; frame < 5; ++frame) ui.Update();
      EXPECT_EQ(ui.IsKinemaReady(), held) << "still loading";
      flash.pending.clear();
      if (fail) flash.failed = {0};
      ui.Update();
      // Panel 0 in: panels 1 and 2 are made from it and load in turn.
      if (!fail) {
        EXPECT_EQ(ui.IsKinemaReady(), held);
      }
      for (int32_t frame = 0; frame < 3; ++frame) ui.Update();
      EXPECT_EQ(ui.IsKinemaReady(), 1);
    }
  }
}

}  // namespace

}  // namespace adv_ui_kinds_test
