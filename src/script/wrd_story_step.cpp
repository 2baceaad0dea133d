// The story's per-frame step (WrdScriptManager::Step), the speed factor of a
// frame, the handbook's map jump and the end of a run, normal or for a fault.
//
// The step drives the handbook (wrd_story_handbook.cpp), the scene
// controllers and the due fades; the backlog and help viewers and the world
// pause come with their own work, and until then the step skips them. The
// scene restore of a continued game is in wrd_scene_restore*.cpp.
#include <cstdio>
#include <cstring>

#include "adventure/adv_ui_manager.h"
#include "kernel/byte_order.h"
#include "kernel/log.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/menu_pad_input.h"
#include "menus/mode_dialog.h"
#include "menus/save_point_prompt.h"
#include "postprocess/fade_screen_manager.h"
#include "postprocess/map_change_data_table.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/loading_screen.h"
#include "trial_hud/debate_prep_screen.h"
#include "trial_hud/trial_hud.h"

namespace {

constexpr int32_t kEndedSceneKind = 6;
constexpr int32_t kLoadStateReadersToBuild = 4;
// Key actions: pad_circle (cancel) and message_skip (fast-forward).
constexpr int32_t kActionCancel = 11;
constexpr int32_t kActionMessageSkip = 28;
// The pad button that fast-forwards together with decide held.
constexpr uint32_t kPadFastForward = 0x200;
// Work variables of the two waits: 6 a wait cancel may cut short, 5 a plain one.
constexpr int32_t kWorkCancellableWait = 6;
constexpr int32_t kWorkPlainWait = 5;
constexpr int32_t kWorkMapCondition = 50;
constexpr int32_t kFlagKinemaDisplay = 6;
// The special works that mirror the two difficulty settings.
constexpr int32_t kSpecialFirstDifficulty = 3;
constexpr int32_t kSpecialSecondDifficulty = 4;
// A run ended by a fault fades a covered screen back in over half a second.
constexpr float kFailedRunFadeInSpeed = 2.0f;

const KtPad* Pad(const PadInputManager* input) { return input != nullptr ? input->pad() : nullptr; }

bool IsCancelHeld() {
  const PadInputManager* input = PadInputManager::GetInstance();
  const KtPad* pad = Pad(input);
  return (pad != nullptr && (pad->held() & pad->cancel_mask()) != 0) ||
         (input != nullptr && input->IsKeyActionHeld(kActionCancel) != 0);
}

bool IsCancelPressed() {
  const PadInputManager* input = PadInputManager::GetInstance();
  const KtPad* pad = Pad(input);
  return (pad != nullptr && pad->IsCancelTrigger()) ||
         (input != nullptr && input->IsKeyActionTrigger(kActionCancel) != 0);
}

bool IsFastForwardHeld() {
  const PadInputManager* input = PadInputManager::GetInstance();
  const KtPad* pad = Pad(input);
  return (pad != nullptr && (pad->held() & kPadFastForward) != 0 && (pad->held() & pad->decide_mask()) != 0) ||
         (input != nullptr && input->IsKeyActionHeld(kActionMessageSkip) != 0);
}


}  // namespace

// ---------------------------------------------------------------- the step

int32_t WrdStoryRun::Step() {
  if (_Working() == nullptr) return 0;
  WrdScriptState& state = *_Working();

  // 1. Speed; the first step of a run clears the scene kind.
  UpdateSpeed();
  if (step_started == 0) {
    state.scene_kind = 0;
    step_started = 1;
  } else if (state.scene_kind == kEndedSceneKind) {
    return 0;
  }

  // A scene object reported a wait that can never end.
  if (pending_failure_[0] != '\0') {
    char text[sizeof(pending_failure_)];
    std::memcpy(text, pending_failure_, sizeof(text));
    pending_failure_[0] = '\0';
    return FailStory(manager_.Loader().GetCurrentPosition(), text);
  }

  // 2. Loading: nothing else runs in a frame in which it is still busy. A
  // negative answer is a load that failed; a depth that names a script but
  // has no reader once loading is idle is one that could not be read.
  const int32_t loading = manager_.Loader().UpdateLoad();
  if (loading < 0) {
    start_failed_ = !start_loaded_;
    char text[WrdScriptLoader::kLoadErrorSize + 32];
    std::snprintf(text, sizeof(text), "loading failed: %s",
                  manager_.Loader().HasLoadError() ? manager_.Loader().GetLoadError() : "(no cause reported)");
    return FailStory(manager_.Loader().GetCurrentPosition(), text);
  }
  if (loading != 0) return 1;
  if (manager_.Loader().load_state != kLoadStateReadersToBuild && manager_.Loader().readers_rebuild == 0 &&
      state.depth < kWrdDepthCount && state.script_file[state.depth][0] != '\0' &&
      manager_.Loader().GetReader(state.depth) == nullptr) {
    start_failed_ = !start_loaded_;
    return FailStory(state.pc[state.depth], "the script could not be loaded (missing or refused)");
  }
  // The run's first script is in: what fails from here on is no failed start.
  if (manager_.Loader().load_state != kLoadStateReadersToBuild && manager_.Loader().readers_rebuild == 0)
    start_loaded_ = true;

  // 3. The characters' brightness flashes and the screen effects.
  manager_.UpdateCharaFlashes();
  manager_.Flash().UpdateScreenEffects();

  // 4. A continued scene being rebuilt, a resident switch (one whose package
  // can never load has ended the story: -1).
  if (manager_.Restore().Step() != 0) return 1;
  if (const int32_t residents = UpdateResidentSwitch(); residents != 0) return residents < 0 ? 0 : 1;

  // 5. The chapter-end dialog until it answers (-1 ends the story).
  if (manager_.Scene().GetChapterEndDialog() != nullptr) {
    manager_.Scene().GetChapterEndDialog()->Update();
    const int32_t result = manager_.Scene().GetChapterEndDialog()->GetResult();
    if (result == ChapterEndDialog::kNoResult) return 1;
    if (result == -1) end_requested = 1;
    manager_.Scene().DeleteChapterEndDialog();
    if (end_requested != 0) {
      end_requested = 0;
      return _EndStory();
    }
    state.external_wait = 0;
    return 1;
  }

  // 5b. A save point's question and the save it leads to.
  if (SavePointPrompt* prompt = manager_.Scene().GetSavePointPrompt()) {
    const int32_t report = prompt->Step(ReadMenuPadInput(PadInputManager::GetInstance()));
    if (report == SavePointPrompt::kSaveChosen) {
      // Stored as a continued game goes on: past the save point, not waiting on it.
      state.external_wait = 0;
      manager_.StoreState(0);
      state.external_wait = 1;
      SaveData::CopyLiveToSaved();
      prompt->StartSave();
      return 1;
    }
    if (report != SavePointPrompt::kDone) return 1;
    manager_.Scene().DeleteSavePointPrompt();
    state.external_wait = 0;
    return 1;
  }

  // 6. The debate preparation: taken over while the command waits, closed
  // when it has finished.
  if (DebatePrepRunner* prep = manager_.Scene().GetDebatePrep(); prep != nullptr) {
    prep->Update();
    if (manager_.Scene().IsDebatePrepared() == 0 && state.external_wait != 0 && prep->IsStarted() != 0) {
      // The player said yes: the script goes on while the screen plays out.
      manager_.Scene().SetDebatePrepared(1);
      state.external_wait = 0;
    } else if (prep->IsIdle() != 0) {
      // Ended without a yes: the player left the story from the handbook.
      const bool left = prep->IsStarted() == 0;
      manager_.Scene().DeleteDebatePrep();
      if (_Runtime() != nullptr) {
        _Runtime()->special_work[kSpecialFirstDifficulty] = static_cast<int16_t>(SaveData::GetFirstDifficulty());
        _Runtime()->special_work[kSpecialSecondDifficulty] = static_cast<int16_t>(SaveData::GetSecondDifficulty());
      }
      manager_.Scene().SetDebatePrepared(0);
      state.SetFlag(WrdScriptManager::kFlagDebatePrep, false);
      story_busy = 0;
      if (left) return _EndStory();
      if (state.external_wait != 0) {
        state.external_wait = 0;
      } else {
        LoadingScreen::ShowIfIdle(0, 2);
      }
    }
  }

  // 7. The handbook over the story: while it is open the story stands.
  if (StepHandbook() != 0) return state.scene_kind == kEndedSceneKind ? 0 : 1;

  // 8. The backlog over the story. 9. (The help viewer comes with its own
  // work.) The mode dialog.
  if (StepBacklog() != 0) return 1;
  if (manager_.Scene().GetModeDialog() != nullptr) manager_.Scene().GetModeDialog()->Update();

  // 10. The interruption screens, while no movie runs: the handbook by the X
  // button (the backlog and help come with their viewers).
  if (manager_.Movie().GetMovieState() == 0 && OpenHandbookByButton() != 0) return 1;
  if (manager_.Movie().GetMovieState() == 0 && OpenBacklogByButton() != 0) return 1;

  // 11. The character slots; while they change, the script waits. A model
  // that can never load ends the story instead of holding it.
  const int32_t slots = manager_.UpdateCharaSlots();
  if (slots == WrdScriptManager::kCharaSlotsFailed) {
    return FailStory(manager_.Loader().GetCurrentPosition(), manager_.GetCharaSlotError());
  }
  if (slots == 0) {
    // 12. The script of the current depth.
    if (state.depth >= kWrdDepthCount) return FailStory(0, "the current call depth is outside 0-4");
    const int32_t depth = state.depth;
    const WrdScriptFile* reader = manager_.Loader().GetReader(depth);
    if (reader != nullptr && manager_.IsScriptPaused() == 0) {
      if (return_pending != 0) {
        if (depth + 1 < kWrdDepthCount) manager_.Loader().UnloadDepth(depth + 1);
        return_pending = 0;
      }
      const int16_t cancellable = state.GetWork(kWorkCancellableWait);
      const int16_t plain = state.GetWork(kWorkPlainWait);
      if (cancellable != 0) {
        int16_t left = cancellable;
        if (state.GetFlag(WrdScriptManager::kFlagCancellableWait) && IsCancelHeld()) {
          state.SetFlag(WrdScriptManager::kFlagCancellableWait, false);
          left = 1;
        }
        state.SetWork(kWorkCancellableWait, static_cast<int16_t>(left - 1));
        if (plain != 0) state.SetWork(kWorkPlainWait, static_cast<int16_t>(plain - 1));
      } else if (plain != 0) {
        state.SetWork(kWorkPlainWait, static_cast<int16_t>(plain - 1));
      } else if (_CanRunScript() && manager_.GetInterpreter() != nullptr) {
        manager_.GetInterpreter()->SetScript(reader);
        WrdExecute(manager_.GetInterpreter(), reader->GetCode(), &state.pc[depth]);
        if (manager_.GetInterpreter()->HasError()) {
          const WrdInterpreterError& error = manager_.GetInterpreter()->GetError();
          return FailStory(error.position, error.text);
        }
      }
    }

    // 13. A due fade request starts: direction 2 is the map-change effect
    // (a covered effect returns, an idle one starts), any other the screen fade.
    WrdScriptManager::FadeRequest fade;
    if (manager_.TakeDueFade(&fade)) {
      MapChangeDataTable* effect = MapChangeDataTable::GetInstance();
      if (fade.direction != 2) {
        FadeScreenManager::GetInstance()->Start(fade.direction, fade.kind, fade.speed);
      } else if (effect->IsCovered()) {
        effect->SetStart(1);
      } else {
        effect->StartEffect(0, fade.kind);
      }
    }

    // 14. A command asked for a script: it loads next frame. The end of the
    // current depth's code ends the run.
    if (manager_.Loader().load_state == kLoadStateReadersToBuild) return 1;
    if (_Working() == nullptr) return 0;
    if (state.depth < kWrdDepthCount) {
      const WrdScriptFile* current = manager_.Loader().GetReader(state.depth);
      if (current != nullptr && state.pc[state.depth] >= current->GetCodeLength()) {
        char reference[2 * kWrdNameSize];
        manager_.Loader().GetScriptReference(state.depth, reference, sizeof(reference));
        KtLog(KtLogLevel::kInfo, "story: %s ran to the end of its code", reference);
        _EndStory();
      }
    }
  }

  // 15-16. The end asked for ("END", the chapter-end dialog), else the scene.
  if (end_requested != 0) {
    end_requested = 0;
    return _EndStory();
  }
  if (state.scene_kind == kEndedSceneKind) return 0;
  UpdateScene();
  return 1;
}

bool WrdStoryRun::_CanRunScript() const {
  const WrdScriptState& state = *_Working();
  const int32_t kind = state.scene_kind;
  // (Exploration's idle test joins the adventure UI's once it exists.)
  if ((kind == 1 || kind == 3 || kind == 5) && manager_.Scene().GetAdvUi() != nullptr &&
      manager_.Scene().GetAdvUi()->IsBusy() != 0)
    return false;
  // The cut-in screen opening, playing a panel's label or fading its panels.
  if ((kind == 1 || kind == 3) && manager_.Scene().GetCutInStory().IsCutInBusy() != 0) return false;
  if (state.message_waiting != 0 || state.interpreter_hold != 0 || state.external_wait != 0) return false;
  if (state.GetFlag(WrdScriptManager::kFlagPlayerControl)) return false;
  const int32_t mode = state.GetWork(WrdScriptManager::kWorkMode);
  if ((mode == 1 || mode == 3 || mode == 4) && manager_.Scene().GetAdvUi() != nullptr &&
      manager_.Scene().GetAdvUi()->IsReady() == 0)
    return false;
  return true;
}

int32_t WrdStoryRun::_EndStory() {
  if (_Working() == nullptr) return 0;
  EndScene();
  manager_.Loader().UnloadScripts();
  if (_Working() == nullptr) return 0;
  // Every depth, not only the current one: no reader outlives its run.
  for (int32_t depth = 0; depth < kWrdDepthCount; ++depth) manager_.Loader().UnloadDepth(depth);
  end_requested = 0;
  pending_failure_[0] = '\0';
  _Working()->scene_kind = kEndedSceneKind;
  return 0;
}

int32_t WrdStoryRun::FailStory(uint32_t position, const char* text) {
  char reference[2 * kWrdNameSize];
  manager_.Loader().GetScriptReference(_Working() != nullptr ? _Working()->depth : 0, reference, sizeof(reference));
  KtLog(KtLogLevel::kError, "story: %s at code position %04X: %s; the story ends", reference, position,
        text != nullptr ? text : "");
  if (manager_.GetInterpreter() != nullptr) manager_.GetInterpreter()->ClearError();
  // The script may have faded the screen out or shown the loading screen for
  // what never came: whatever runs next starts from a clear screen.
  if (FadeScreenManager* fade = FadeScreenManager::GetInstance()) fade->FadeIn(kFailedRunFadeInSpeed);
  if (MapChangeDataTable* effect = MapChangeDataTable::GetInstance(); effect != nullptr && !effect->IsIdle()) {
    effect->SetReturn(1);
    effect->SetStart(1);
  }
  LoadingScreen::Hide();
  return _EndStory();
}

void WrdStoryRun::FailStoryAtNextStep(const char* text) {
  if (pending_failure_[0] != '\0') return;
  std::snprintf(pending_failure_, sizeof(pending_failure_), "%s", text != nullptr && text[0] != '\0' ? text : "?");
}

// ---------------------------------------------------------------- speed

void WrdStoryRun::UpdateSpeed() {
  speed_factor = 1.0f;
  if (button_guard != 0) {
    // The press that showed the window again must be let go and pressed anew.
    if (IsCancelPressed()) button_guard = 0;
    return;
  }
  if (manager_.GetFlag(WrdScriptManager::kFlagNoSpeedUp) != 0) return;
  if (IsFastForwardHeld()) {
    speed_factor = 16.0f;
  } else if (IsCancelHeld()) {
    speed_factor = 6.0f;
  }
}

// ---------------------------------------------------------------- map jump

void WrdStoryRun::MapJump(int32_t selected_map, int32_t selected_choice) {
  if (_Working() == nullptr) return;
  WrdScriptState& state = *_Working();
  int32_t count = 0;
  const uint8_t* records = manager_.Loader().GetMapJumpTable(&count);
  struct Record {
    int16_t first, second, source, choice, target, entry;
  };
  auto record_at = [&](int32_t i) {
    const uint8_t* p = records + static_cast<size_t>(i) * WrdScriptLoader::kMapJumpRecordSize;
    return Record{int16_t(ReadLe16(p)), int16_t(ReadLe16(p + 2)), int16_t(ReadLe16(p + 4)), int16_t(ReadLe16(p + 6)),
                  int16_t(ReadLe16(p + 8)), int16_t(ReadLe16(p + 10))};
  };

  // A later matching record overrides an earlier one.
  state.map_jump_entry = -1;
  int32_t target = selected_map;
  for (int32_t i = 0; i < count; ++i) {
    const Record r = record_at(i);
    if (r.first <= state.GetWork(WrdScriptManager::kWorkChapterFlow) && r.second <= state.GetWork(kWorkMapCondition) &&
        r.source == selected_map && r.choice == selected_choice) {
      target = r.target;
      state.map_jump_entry = r.entry;
    }
  }

  if (target == state.map_id) {
    // The same map: the player is placed again and the script goes back to
    // the start of its mode.
    state.SetFlag(WrdScriptManager::kFlagMessageWindow, false);
    state.SetFlag(kFlagKinemaDisplay, false);
    if (player_applied == 0) {
      // The exploration controller takes the player again once placed.
      if (manager_.Scene().GetAdvSceneController() != nullptr) manager_.Scene().GetAdvSceneController()->request = 2;
      if (state.depth < kWrdDepthCount) state.pc[state.depth] = state.mode_start_position;
    }
    player_applied = 0;
    WaitFrame();
    state.SetFlag(WrdScriptManager::kFlagPlayerControl, true);
    WaitFrame();
    state.SetFlag(WrdScriptManager::kFlagPlayerControl, true);
  } else if (manager_.Scene().GetAdvSceneController() == nullptr) {
    // Only the exploration controller calls a new map's script: without it
    // the call stack stays, or the story would have nothing left to run.
    KtLog(KtLogLevel::kWarning, "story: no exploration controller for the map jump to map %d; the story stays",
          selected_map);
  } else {
    // Another map: its scene controller calls the new map's script on a clear call stack.
    int32_t new_map = selected_map;
    for (int32_t i = 0; i < count; ++i) {
      const Record r = record_at(i);
      if (r.first == 0 && r.source == selected_map && r.choice == selected_choice) {
        new_map = r.target;
        break;
      }
    }
    state.map_id = static_cast<int16_t>(new_map);
    state.previous_map_id = 0;
    // The exploration controller calls the new map's script (its map change).
    manager_.Scene().GetAdvSceneController()->phase = 1;
    manager_.Scene().GetAdvSceneController()->request = 26;
    story_busy = 1;
    for (int32_t depth = 0; depth < kWrdDepthCount; ++depth) {
      manager_.Loader().UnloadDepth(depth);
      state.script_package[depth][0] = '\0';
      state.script_file[depth][0] = '\0';
      state.text_package[depth][0] = '\0';
      state.text_file[depth][0] = '\0';
      manager_.Loader().SetPackageNames(depth, "", "");
      state.pc[depth] = 0;
    }
    state.depth = 0;
    player_applied = 0;
  }
  handbook_open = 0;
}
