#pragma once
// WrdStoryRun: the story run and its per-frame step, a part of the story's
// manager. RunStory starts a run from the mode dispatcher's story start name
// and calls Step once per frame until the run has ended, then chooses the
// next game mode (wrd_story_run.cpp); Step runs the frame in its fixed order
// (wrd_story_step.cpp), with the handbook over the story
// (wrd_story_handbook.cpp), the screens' answers (wrd_choice_services.cpp)
// and the trial's work back to the story (wrd_trial_scene.cpp). It works on
// the manager's run (its state, fields and other parts) through its owner.
#include <cstdint>

class WrdScriptManager;
struct WrdRuntimeState;
struct WrdScriptState;

class WrdStoryRun {
 public:
  explicit WrdStoryRun(WrdScriptManager& manager) : manager_(manager) {}
  WrdStoryRun(const WrdStoryRun&) = delete;
  WrdStoryRun& operator=(const WrdStoryRun&) = delete;

  // One whole story run on the logic thread, from the story start name of the
  // mode dispatcher (GetStoryStartName): "Continue", "ContinueVodeza", a name
  // containing "vodeza/vodeza_top", a script reference "group/name", or empty
  // (nothing to run). Returns once the run has ended, with the next game mode
  // chosen (the title; the second story line's menu after a "vodeza" run).
  void RunStory();
  // True after a RunStory whose start could not be made: its script could not
  // be called (or the save record not taken), or could not be loaded before
  // any of its commands ran (a reference that names no script). False after
  // any other run.
  bool StartFailed() const { return start_failed_; }
  // The start of a run from save-image record 0 or 1 (BeginRun), then by
  // kind: 1 the start name's script at "lab_Top" on a fresh call stack, 2 the
  // saved state resumed (its groups requested again, the scene restored).
  // False (logged) when the record cannot be taken or the script not called.
  bool StartRun(int32_t start_kind, int32_t record);
  // A short run (state number 2) of the script at the label, from the
  // galleries and debug menus, which then call Step until it returns 0 and
  // StopRun. False (logged) for a reference CallScript refuses.
  bool StartTemporaryRun(const char* reference, const char* label);
  // Ends a run started with StartTemporaryRun (nothing without a run).
  void StopRun();
  // One story frame: 1 while the run goes on, 0 once it has ended (the
  // scene kind is then 6). A script fault the interpreter reports, a script
  // that cannot be loaded and the end of the code end the run with one log
  // line; nothing here waits without limit.
  int32_t Step();
  // Builds the scene of the kind work 2 asks for (1-5), ending the old one.
  void ApplyMode();
  // Tears the scene of the kind in effect down; the kind in effect becomes 0.
  void EndScene();
  // The per-frame update of the scene objects of the kind in effect, the
  // movie request and the flash UI.
  void UpdateScene();
  // The mode and chapter resident switches the scene asked for: 1 while one
  // is in progress (the step ends for the frame), -1 when one's package can
  // never load (the story has ended with an error naming it).
  int32_t UpdateResidentSwitch();
  // The speed factor of the frame: 16 fast-forward, 6 cancel held, else 1.
  void UpdateSpeed();
  // The views back to one plain view, the cameras enabled.
  void ResetViews();
  // The views and cameras back to the plain layout; flag 5 cleared.
  void ResetScreenLayout();
  // The handbook's map jump to `selected_map` from its choice `selected_choice`
  // (over the map-jump table): to the current map the call stack stays and the
  // script goes back to its mode start; to another map every call depth is
  // cleared for the scene controller to call the new map's script.
  void MapJump(int32_t selected_map, int32_t selected_choice);
  // How the story waits for the next logic frame (WaitNextFrame unless a
  // test installs its own; null: WaitNextFrame again).
  static void SetFrameWait(void (*wait)());
  static void WaitFrame();

  // ---- Waits that can never end (wrd_story_step.cpp)
  // What the scene objects report when the thing the story waits on can never
  // come (a script the map change cannot call): the next step ends the story
  // with one error line naming the script, the code position and `text`. The
  // first report of a frame stands.
  void FailStoryAtNextStep(const char* text);
  const char* GetPendingStoryFailure() const { return pending_failure_; }
  void ClearPendingStoryFailure() { pending_failure_[0] = '\0'; }
  // The end of a run for a fault: one error line naming the script of the
  // current depth, the code position and the fault, then the run's end; 0.
  int32_t FailStory(uint32_t position, const char* text);

  // ---- The handbook over the story (wrd_story_handbook.cpp; the step's
  // interruption screens)
  // The handbook opened by the player on page 0: a pending stage preload is
  // cancelled (and asked again once the handbook closes), the program
  // world's hero keeps its place for the scene restore, the world pauses.
  // False without a handbook.
  bool OpenHandbook();
  // The step's part of it: the open handbook's frame (1: the step ends
  // here), and the X button that opens it where the story lets the player
  // (1: opened, the step ends here).
  int32_t StepHandbook();
  int32_t OpenHandbookByButton();
  // The same for the backlog (wrd_story_backlog.cpp): its frame while open,
  // and BACK or the touch pad, which opens it where lines exist.
  int32_t StepBacklog();
  int32_t OpenBacklogByButton();
  // The stage preload a screen over the story cancelled (preload_cancelled),
  // asked again once it closes.
  void RestartCancelledPreload();

  // ---- The run's fields, through which the message window, the menus, the
  // commands and the step talk to each other (cleared by the manager's Reset).
  int32_t return_pending = 0;
  int32_t step_started = 0;
  int32_t story_busy = 0;
  int32_t backlog_open = 0;
  int32_t handbook_open = 0;
  int32_t help_open = 0;
  int32_t end_requested = 0;
  int32_t button_guard = 0;
  int32_t mode_dialog_closed = 0;
  int32_t preload_cancelled = 0;
  int32_t bgm_paused_by_help = 0;
  int32_t player_applied = 0;
  int32_t return_hook = 0;
  int32_t mode_switch_state = 0;
  int32_t chapter_switch_state = 0;
  int32_t requested_mode_resident = -1;
  int32_t requested_chapter_resident = -1;
  int32_t return_to_logo = 0;
  float speed_factor = 1.0f;
  int32_t jump_marker = 0;
  // The scene-kind-5 object: present, started, its counter.
  int32_t plain_scene = 0;
  int32_t plain_scene_started = 0;
  int32_t plain_scene_counter = 0;
  // The chapter "wkChapter" chose for the story run (0: none).
  int32_t chapter_word = 0;
  int32_t truth_bullet_count = 0;
  int32_t truth_bullet_value = 0;
  int32_t truth_bullets[9] = {};
  // The labels of the truth-bullet list (beside truth_bullets); a longer one is refused.
  char truth_bullet_names[10][32] = {};
  char save_point_label[64] = {};
  // The voice of the line being shown (VOI sets it, BTN clears it, LOC gives it to the backlog).
  char voice_name[64] = {};
  // The kinema display was turned off and the story waits (external wait)
  // until the kinema part is idle; the manager's UpdateKinemaOffWait ends it.
  int32_t kinema_off_wait = 0;
  // The trial choice prompt's check marks: 1 once the answer of that index
  // was confirmed (the prompt clears them when it is built and on request).
  uint8_t choice_checks[4] = {};

 private:
  // The line RunStory logs when the program's quit stops a run that has not
  // ended: the start name, the script and code position it stood at.
  void LogCutOff() const;
  // The end of a run from the step: the scene torn down, the scripts of every
  // depth unloaded, the scene kind 6; returns 0 for the step to return.
  int32_t _EndStory();
  // Whether the interpreter may run this frame (the scene, the message
  // window and the waits let it).
  bool _CanRunScript() const;
  // The frame of the screens that show the story's lines and what they
  // report back to the story: the button wait ended, a choice picked
  // (wrd_choice_services.cpp). The adventure facade serves scene kinds 1, 3,
  // 4 and 5, the trial HUD kind 2.
  void _UpdateAdventureScreens();
  void _UpdateTrialScreens();
  // In a trial scene, after the trial's frame and its screens: the end of
  // the work a mode handed the trial (the hold released, or its pick's
  // jump), the end of a HUD screen that held the story (the external wait
  // released), and a hold nothing works on handed to the trial to resume.
  void _UpdateTrialWork();
  // The closing-argument comic while the trial runs it (wrd_trial_climax.cpp).
  void _UpdateTrialClimax();
  // The trial's result screen while the trial runs it (wrd_trial_result.cpp).
  void _UpdateTrialResult();

  // The manager's working state and runtime block (null without a run).
  WrdScriptState* _Working() const;
  WrdRuntimeState* _Runtime() const;

  WrdScriptManager& manager_;
  // RunStory's start: failed before a command ran; the start script loaded.
  bool start_failed_ = false;
  bool start_loaded_ = false;
  char pending_failure_[160] = {};  // FailStoryAtNextStep's text, "" when none
};
