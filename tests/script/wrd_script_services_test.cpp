#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_ui_manager.h"
#include "menus/mode_dialog.h"
#include "script/wrd_script_manager.h"
#include "support/log_capture.h"
#include "trial/trial_controller.h"
#include "trial_hud/debate_prep_screen.h"
#include "trial_hud/trial_hud.h"
#include "wrd_test_fixture.h"

namespace {

using q7test::WrdManagerTest;

class WrdServicesTest : public WrdManagerTest {
 protected:
  void SetUp() override {
    WrdManagerTest::SetUp();
    ASSERT_TRUE(manager_->BeginRun(1, 0));
    state_ = manager_->GetWorkingState();
    runtime_ = manager_->GetRuntimeState();
    ASSERT_NE(manager_->GetFlashUi(), nullptr);
  }
  WrdScriptState* state_ = nullptr;
  WrdRuntimeState* runtime_ = nullptr;
};

TEST_F(WrdManagerTest, ServicesWithoutARunDoNothing) {
  manager_->SetFlag(3, 1);
  EXPECT_EQ(manager_->GetFlag(3), 0);
  EXPECT_EQ(manager_->IsHandbookAllowed(), 0);
  EXPECT_EQ(manager_->IsHelpAllowed(), 0);
  EXPECT_EQ(manager_->GetEventFlashHandle("x"), -1);
  manager_->ShowEventFlash("x", "fl_in", 0, 0);
  manager_->ClearMessageWindow();
  EXPECT_FALSE(manager_->StartScreenEffect(0, 1, 1, 1, 1));
}

TEST_F(WrdServicesTest, FlagsAndModes) {
  manager_->SetFlag(33, 1);
  EXPECT_EQ(state_->flags[1], 2u);
  EXPECT_EQ(manager_->GetFlag(33), 1);
  manager_->SetPlayerControl(1);
  EXPECT_EQ(manager_->GetFlag(5), 1);
  manager_->SetAutoMode(1);
  EXPECT_EQ(manager_->IsAutoMode(), 1);
  manager_->Story().speed_factor = 6.0f;
  EXPECT_EQ(manager_->IsSkipping(), 1);
  manager_->Story().speed_factor = 5.9f;
  EXPECT_EQ(manager_->IsSkipping(), 0);
}

TEST_F(WrdServicesTest, PermissionsFollowFlagsAndTheRunKind) {
  struct Case {
    int32_t state_number;
    bool flag142, flag158;
    int32_t allowed;  // the manager's three permission words
    int32_t handbook, help, backlog;
  };
  const Case kCases[] = {
      {0, true, true, 1, 1, 1, 1},  {0, false, false, 1, 0, 0, 1}, {1, true, false, 1, 1, 0, 1},
      {0, true, true, 0, 0, 0, 0},  {2, true, true, 1, 0, 0, 0},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(&c - kCases);
    state_->state_number = c.state_number;
    manager_->SetFlag(142, c.flag142);
    manager_->SetFlag(158, c.flag158);
    manager_->SetHandbookAllowed(c.allowed);
    manager_->SetHelpAllowed(c.allowed);
    manager_->SetBacklogAllowed(c.allowed);
    EXPECT_EQ(manager_->IsHandbookAllowed(), c.handbook);
    EXPECT_EQ(manager_->IsHelpAllowed(), c.help);
    EXPECT_EQ(manager_->IsBacklogAllowed(), c.backlog);
  }
}

TEST_F(WrdServicesTest, MessageWindowAndInput) {
  manager_->SetWindowHidden(1);
  EXPECT_EQ(manager_->IsWindowHidden(), 1);
  manager_->SetFlag(9, 1);  // the window may not be hidden
  manager_->SetWindowHidden(1);
  EXPECT_EQ(manager_->IsWindowHidden(), 0);

  manager_->SetMessageWaiting(1);
  EXPECT_EQ(state_->message_waiting, 1);

  EXPECT_EQ(manager_->IsInputBlocked(), 0);
  manager_->Story().story_busy = 1;
  EXPECT_EQ(manager_->IsInputBlocked(), 1);
}

TEST_F(WrdServicesTest, ClearMessageWindowByWorkMode) {
  manager_->CreateAdvUi(AdvUiManager::kKindAdventure);
  manager_->CreateTrialScene();
  for (int16_t mode : {0, 1, 2, 3, 4, 5}) {
    SCOPED_TRACE(mode);
    manager_->GetAdvUi()->SetMessageText(u"hello");
    manager_->GetTrialHud()->SetMessageText(u"hello");
    state_->SetWork(2, mode);
    manager_->ClearMessageWindow();
    const bool adv = mode == 1 || mode == 3 || mode == 4;
    EXPECT_EQ(manager_->GetAdvUi()->GetMessageText()[0] == u'\0', adv);
    EXPECT_EQ(manager_->GetTrialHud()->GetMessageText()[0] == u'\0', mode == 2);
    // A line opens the window (state 2); a cleared window is closed (state 1).
    EXPECT_EQ(manager_->GetAdvUi()->GetWindowState(), adv ? 1 : 2);
  }
  // The trial controller starts with its two run flags set.
  EXPECT_EQ(manager_->GetTrialController()->phase, 1);
  EXPECT_EQ(manager_->GetTrialController()->talk_state, 1);
}

TEST_F(WrdServicesTest, BoundedNames) {
  const std::string fits(63, 'a');
  const std::string too_long(64, 'b');
  const std::string ninety_nine(99, 'c');
  EXPECT_TRUE(manager_->SetPackageNames(0, fits.c_str(), "wrd_script/006/chap1_text_US.KTC"));
  EXPECT_EQ(manager_->GetScriptPackageName(0), fits);
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] {
    EXPECT_FALSE(manager_->SetPackageNames(0, too_long.c_str(), "x"));
    EXPECT_FALSE(manager_->SetPackageNames(1, "x", ninety_nine.c_str()));
  });
  EXPECT_NE(log.find("longer than 63"), std::string::npos) << log;
  EXPECT_EQ(manager_->GetScriptPackageName(0), fits);  // unchanged
  EXPECT_STREQ(manager_->GetTextPackageName(1), "");
  EXPECT_FALSE(manager_->SetPackageNames(5, "x", "y"));

  EXPECT_TRUE(manager_->SetHelpName(std::string(33, 'h').c_str()));
  EXPECT_EQ(std::string(state_->help_id), std::string(33, 'h'));
  q7test::CaptureLog(KtLogLevel::kError, [&] { EXPECT_FALSE(manager_->SetHelpName(std::string(34, 'i').c_str())); });
  EXPECT_EQ(std::string(state_->help_id), std::string(33, 'h'));
}

TEST_F(WrdServicesTest, DialogsAndScreens) {
  manager_->OpenModeDialog(3, u"choose");
  ModeDialog* dialog = manager_->GetModeDialog();
  ASSERT_NE(dialog, nullptr);
  manager_->OpenModeDialog(4, u"again");  // one at a time
  EXPECT_EQ(manager_->GetModeDialog(), dialog);
  EXPECT_EQ(dialog->GetValue(), 3);
  EXPECT_EQ(manager_->CloseModeDialog(), 1);
  EXPECT_EQ(manager_->GetModeDialog(), nullptr);
  EXPECT_EQ(manager_->Story().mode_dialog_closed, 1);

  manager_->OpenChapterEndDialog(3);
  ASSERT_NE(manager_->GetChapterEndDialog(), nullptr);
  EXPECT_EQ(manager_->GetChapterEndDialog()->GetResult(), ChapterEndDialog::kNoResult);

  manager_->OpenDebatePrep(2);
  ASSERT_NE(manager_->GetDebatePrep(), nullptr);
  EXPECT_EQ(manager_->GetDebatePrep()->GetRebriefing(), 2);
  EXPECT_EQ(manager_->IsDebatePrepared(), 0);

  manager_->SetMovieRequest(1, 1);
  EXPECT_EQ(manager_->GetMovieState(), 1);
  EXPECT_EQ(manager_->IsMovieSkipForbidden(), 1);
}

TEST_F(WrdServicesTest, FadeRequestWaitsItsDelay) {
  manager_->RequestFade(1, 3, 30.0f, 2);
  WrdScriptManager::FadeRequest fade{};
  EXPECT_FALSE(manager_->TakeDueFade(&fade));
  EXPECT_TRUE(manager_->TakeDueFade(&fade));
  EXPECT_EQ(fade.direction, 1);
  EXPECT_EQ(fade.kind, 3);
  EXPECT_EQ(fade.speed, 30.0f);
  EXPECT_FALSE(manager_->TakeDueFade(&fade));  // taken once
}

// ---------------------------------------------------------------- event flashes

TEST_F(WrdServicesTest, EventFlashLayers) {
  AdvFlashUi* ui = manager_->GetFlashUi();
  manager_->ShowEventFlash("ev_rain_US", "fl_in", 3, 7);
  const int32_t rain = manager_->GetEventFlashHandle("ev_rain_US");
  ASSERT_NE(rain, -1);
  EXPECT_STREQ(manager_->GetEventFlashPath(0), "flash/event/ev_rain_US.ktc");
  EXPECT_STREQ(ui->GetEventFlash(rain)->path, "flash/event/ev_rain_US.ktc");
  EXPECT_STREQ(state_->flash_label[0], "fl_in");
  EXPECT_EQ(state_->flash_priority[0], 7);

  manager_->SetEventFlashMode("ev_rain_US", "flmodeColor", 0.5f, 0.25f, 1.0f);
  manager_->SetEventFlashMode("ev_rain_US", "flmodeVib", 3.0f, 4.0f, 0.0f);
  EXPECT_EQ(state_->flash_color[0][1], 0.25f);
  EXPECT_EQ(state_->flash_vib[0][1], 4);
  EXPECT_EQ(ui->GetEventFlash(rain)->color[2], 1.0f);

  // Another label on a playing layer: its priority and value, then the label.
  manager_->ShowEventFlash("ev_rain_US", "fl_loop", 5, 9);
  EXPECT_EQ(state_->flash_priority[0], 9);
  EXPECT_STREQ(ui->GetEventFlash(rain)->label, "fl_loop");
  manager_->ShowEventFlash("ev_rain_US", "fl_stop", 0, 0);
  EXPECT_STREQ(state_->flash_label[0], "fl_loop");

  // "fl_out" keeps it playing its out-label but drops it from a continued game.
  manager_->ShowEventFlash("ev_rain_US", "fl_out", 0, 0);
  EXPECT_STREQ(state_->flash_name[0], "");
  EXPECT_STREQ(ui->GetEventFlash(rain)->label, "fl_out");
  EXPECT_EQ(runtime_->event_flash_handle[0], rain);

  // Destroy and out on a layer that does not exist do nothing.
  manager_->ShowEventFlash("ev_none", "fl_destroy", 0, 0);
  manager_->ShowEventFlash("ev_none", "fl_out", 0, 0);
  EXPECT_EQ(ui->GetUsedEventFlashCount(), 1);

  // Ten layers at most; the eleventh request is dropped.
  for (int32_t i = 1; i <= 10; ++i) manager_->ShowEventFlash(("ev_" + std::to_string(i)).c_str(), "fl_in", 0, 0);
  EXPECT_EQ(ui->GetUsedEventFlashCount(), 10);
  EXPECT_EQ(manager_->GetEventFlashHandle("ev_10"), -1);

  manager_->ShowEventFlash("ev_4", "fl_destroy", 0, 0);
  EXPECT_EQ(manager_->GetEventFlashHandle("ev_4"), -1);
  EXPECT_EQ(state_->flash_priority[4], -2);
  EXPECT_EQ(ui->GetUsedEventFlashCount(), 9);

  manager_->DestroyEventFlashes();
  EXPECT_EQ(ui->GetUsedEventFlashCount(), 0);
  for (int32_t layer = 0; layer < kWrdEventFlashCount; ++layer) EXPECT_EQ(runtime_->event_flash_handle[layer], -1);
}

TEST_F(WrdServicesTest, EventFlashNamesAreBounded) {
  const std::string name(64, 'n');
  q7test::CaptureLog(KtLogLevel::kError, [&] { manager_->ShowEventFlash(name.c_str(), "fl_in", 0, 0); });
  EXPECT_EQ(manager_->GetFlashUi()->GetUsedEventFlashCount(), 0);
  EXPECT_STREQ(state_->flash_name[0], "");
}

TEST_F(WrdServicesTest, FixFlashLanguage) {
  struct Case {
    int32_t language;
    const char* name;
    const char* fixed;
  };
  const Case kCases[] = {
      {kTextLanguageFr, "ev_sign_JP", "ev_sign_FR"},
      {kTextLanguageFr, "ev_sign_FR", "ev_sign_FR"},
      {kTextLanguageFr, "ev_US_sign_JP", "ev_US_sign_FR"},  // tags are tried in the order JP, US, ...
      {kTextLanguageJp, "ev_a_KR_b_US", "ev_a_KR_b_JP"},
      {kTextLanguageUs, "ev_plain", "ev_plain"},
      {kTextLanguageUs, "", ""},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    manager_->SetTextLanguage(c.language);
    std::strcpy(state_->flash_name[2], c.name);
    manager_->FixFlashLanguage();
    EXPECT_STREQ(state_->flash_name[2], c.fixed);
  }
}

// ---------------------------------------------------------------- character effects

std::vector<uint8_t> EffectRecord(int16_t character, int16_t effect, int32_t x, int32_t y, int16_t kind,
                                  const char* format) {
  std::vector<uint8_t> record(48, 0);
  std::memcpy(&record[0], &character, 2);
  std::memcpy(&record[2], &effect, 2);
  std::memcpy(&record[4], &x, 4);
  std::memcpy(&record[8], &y, 4);
  std::memcpy(&record[12], &kind, 2);
  std::memcpy(&record[16], format, std::min<size_t>(std::strlen(format), 32));
  return record;
}

constexpr char kFullFormat[] = "ef_01234567890123456789012345678";
static_assert(sizeof(kFullFormat) == 33);

TEST_F(WrdServicesTest, CharaEffects) {
  std::vector<uint8_t> table;
  for (const auto& record : {EffectRecord(7, 1, 10, 20, -1, "chara_ef_07_%s"), EffectRecord(7, 2, 30, 40, 0, "ef_b"),
                             // A format that fills all 32 bytes without a terminator.
                             EffectRecord(8, 1, 0, 0, 0, kFullFormat)}) {
    table.insert(table.end(), record.begin(), record.end());
  }
  table.push_back(0);  // a partial record is not counted
  manager_->BindCharaEffectTable(table.data(), table.size());
  int32_t count = 0;
  ASSERT_NE(manager_->GetCharaEffectTable(&count), nullptr);
  EXPECT_EQ(count, 3);

  manager_->ShowCharaEffect(1, 0, 7, 1);
  EXPECT_EQ(state_->chara_effect_entry[0], 0);
  const int32_t handle = manager_->GetEventFlashHandle("chara_ef_07_US");
  ASSERT_NE(handle, -1);
  EXPECT_EQ(runtime_->chara_effect_handle[0], handle);
  EXPECT_EQ(state_->flash_value[0], 1000);  // kind -1
  EXPECT_EQ(state_->flash_pos[0][0], 10.0f);
  EXPECT_EQ(state_->flash_pos[0][1], 20.0f);

  manager_->ShowCharaEffect(1, 1, 7, 2);
  EXPECT_EQ(state_->flash_value[1], 400);
  manager_->ShowCharaEffect(1, 2, 8, 1);
  EXPECT_EQ(state_->chara_effect_entry[2], 2);
  EXPECT_NE(manager_->GetEventFlashHandle(kFullFormat), -1);

  // Hiding clears the slot only.
  manager_->ShowCharaEffect(0, 1, 7, 2);
  EXPECT_EQ(state_->chara_effect_entry[1], -1);
  EXPECT_NE(manager_->GetEventFlashHandle("ef_b"), -1);

  // Character -1 destroys the flashes of the slots that have a record.
  manager_->ShowCharaEffect(1, 0, -1, 0);
  for (int32_t s = 0; s < 3; ++s) EXPECT_EQ(state_->chara_effect_entry[s], -1);
  EXPECT_EQ(manager_->GetEventFlashHandle("chara_ef_07_US"), -1);
  EXPECT_NE(manager_->GetEventFlashHandle("ef_b"), -1);

  // An effect no record names and a slot out of range change nothing.
  q7test::CaptureLog(KtLogLevel::kError, [&] {
    manager_->ShowCharaEffect(1, 0, 9, 9);
    manager_->ShowCharaEffect(1, 3, 7, 1);
  });
  EXPECT_EQ(state_->chara_effect_entry[0], -1);
}

// ---------------------------------------------------------------- screen effects

struct SinkCall {
  int32_t slot, view;
  bool has_data;
  float strength;
};
std::vector<SinkCall> g_sink_calls;
class RecordSink final : public WrdScreenEffectSink {
 public:
  void Apply(int32_t slot, int32_t view, const void* data, size_t size, float strength) override {
    g_sink_calls.push_back({slot, view, data != nullptr, strength});
    if (data == nullptr) {
      EXPECT_EQ(size, 0u);
    }
  }
};
RecordSink g_record_sink;

TEST_F(WrdServicesTest, ScreenEffectFadesInHoldsAndFadesOut) {
  g_sink_calls.clear();
  WrdScriptManager::SetScreenEffectSink(&g_record_sink);
  EXPECT_STREQ(WrdScriptManager::GetScreenEffectFile(6), "gaussblur_in.ppp");
  ASSERT_TRUE(manager_->StartScreenEffect(4, 6, 30, 2, 10));  // slot 4 drives view 1
  EXPECT_FALSE(manager_->StartScreenEffect(6, 0, 1, 1, 1));
  EXPECT_FALSE(manager_->StartScreenEffect(0, 16, 1, 1, 1));

  for (int32_t frame = 0; frame < 30 + 2 + 10; ++frame) manager_->UpdateScreenEffects();
  ASSERT_EQ(g_sink_calls.size(), 3u);
  EXPECT_EQ(g_sink_calls[0].slot, 4);
  EXPECT_EQ(g_sink_calls[0].view, 1);
  EXPECT_FLOAT_EQ(g_sink_calls[0].strength, 10.0f);  // 300 over 30 frames
  EXPECT_FLOAT_EQ(g_sink_calls[1].strength, -30.0f);
  EXPECT_FALSE(g_sink_calls[2].has_data);  // cleared
  EXPECT_EQ(g_sink_calls[2].strength, 1.0f);
  EXPECT_EQ(state_->screen_effect_id[4], -1);

  g_sink_calls.clear();
  ASSERT_TRUE(manager_->StartScreenEffect(0, 1, 0, 100, 0));
  manager_->ClearScreenEffects();
  ASSERT_EQ(g_sink_calls.size(), 1u);
  EXPECT_EQ(state_->screen_effect_id[0], -1);
  WrdScriptManager::SetScreenEffectSink(nullptr);
}

}  // namespace
