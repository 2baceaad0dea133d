#pragma once
// The story-script runtime's one object. Made once on the window thread after
// the resident data has loaded (while the logic thread already steps, so the
// instance is published atomically) and never deleted; everything else runs
// on the logic thread, without locks.
//
// It owns the nineteen label tables (wrd_script_label_table.h), the reader,
// image and text table of each call depth, the working copy of the running
// script state with the unsaved runtime block beside it, the scene objects of
// the scene kind in effect and the flags through which the message window,
// the menus and the story step talk to each other. A run never works on the
// save image: BeginRun copies a record into the working copy and StoreState
// writes it back (a temporary run, state number 2, is never stored).
//
// The services over the running story (flags, permissions, the message
// window, fades, event flashes, character and screen effects) are in
// wrd_script_services.cpp and wrd_flash_services.cpp.
//
// The story run and its per-frame step (RunStory, StartRun, Step, the scene
// kinds) are in wrd_story_run.cpp and wrd_story_step.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "script_vm/wrd_runtime_state.h"
#include "script_vm/wrd_script_file.h"
#include "script_vm/wrd_script_label_table.h"
#include "script_vm/wrd_script_state.h"
#include "tables/stx_table.h"

class AdvFlashUi;
class AdvSceneController;
class AdvUiManager;
class ChapterEndDialog;
class DebatePrepScreen;
class ModeDialog;
class TechouMenu;
class TrialController;
class TrialHud;
class VodezaSceneController;
class WrdInterpreter;

// Where a screen effect reaches the views (the views' postprocess chains come
// with their own work): slot 0-5, view slot % 3, the effect file's data (null:
// clear the view, strength 1.0) and the strength step per frame.
using WrdScreenEffectSink = void (*)(int32_t slot, int32_t view, const void* data, float strength);

class WrdScriptManager {
 public:
  static constexpr int32_t kWrdDataCount = 5;
  static constexpr int32_t kPathSize = 256;
  static constexpr int32_t kHelpIdLength = 33;    // characters of the state's help id
  static constexpr int32_t kLabelLength = 63;     // characters of a flash label
  static constexpr int32_t kCharaEffectRecordSize = 48;
  static constexpr int32_t kScreenEffectKinds = 16;
  static constexpr float kDefaultFadeSpeed = 60.0f;

  // Flags with a fixed meaning.
  enum Flag : int32_t {
    kFlagAutoMode = 0,
    kFlagPlayerControl = 5,
    kFlagKinema = 6,
    kFlagTemporaryRun = 7,
    kFlagDebatePrep = 8,
    kFlagWindowKept = 9,  // the window may not be hidden
    kFlagCancellableWait = 119,
    kFlagMessageWindow = 129,
    kFlagHandbook = 142,
    kFlagNoSpeedUp = 157,
    kFlagHelp = 158,
  };
  // Work variables with a fixed meaning.
  enum Work : int32_t { kWorkChapterFlow = 0, kWorkMode = 2, kWorkChapter = 25 };

  // Makes the manager unless it exists (the label tables from the resident data).
  static WrdScriptManager* Create();
  // Null before Create.
  static WrdScriptManager* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();

  // The flash slot of the message window for view 0-2, which the logic
  // thread's end of frame hands to the views; -1 without a manager, without an
  // adventure UI or for another view.
  static int32_t GetMessageWindowSlot(int32_t view);

  // One whole story run on the logic thread, from the story start name of the
  // mode dispatcher (GetStoryStartName): "Continue", "ContinueVodeza", a name
  // containing "vodeza/vodeza_top", a script reference "group/name", or empty
  // (nothing to run). Returns once the run has ended, with the next game mode
  // chosen (the title; the second story line's menu after a "vodeza" run).
  void RunStory();

  // --- Run fields
  // Clears the run fields (permissions back to 1, fade speed 60.0, speed
  // factor 1.0, resident requests -1); step started stays when keep_started.
  void Reset(int32_t keep_started);

  // --- Label tables
  // Parses the image as the table of that kind (the image stays in memory
  // while bound); null unbinds. False (logged) for a kind outside 0-18 or an
  // image the table refuses; the table is then empty.
  bool BindLabelTable(int32_t kind, const void* image, size_t size);
  // Each table from its file in the resident data; a missing file leaves it empty.
  void BindLabelTablesFromResident();
  const WrdScriptLabelTbl* GetLabelTable(int32_t kind) const;
  // The row of that table whose label equals the name; nothing for a kind
  // outside 0-18, an empty table, a null or unknown name.
  std::optional<WrdLabel> LookupName(int32_t kind, const char* name) const;
  // The same, with a warning naming the table and the name when not found.
  std::optional<WrdLabel> LookupNameOrLog(int32_t kind, const char* name) const;
  // Kinds 0-18 in order; the first table that holds the name.
  std::optional<WrdLabel> LookupNameAnyTable(const char* name) const;
  // The first row of that table with this kind text and number.
  std::optional<WrdLabel> FindLabelRow(int32_t kind, const char* kind_text, uint16_t number) const;

  // --- The start and end of a run's state
  // State of save-image record 0 or 1: saved slot := the record, the record
  // copied into the working copy, reset with the start kind (0 nothing to run,
  // 1 a new script, 2 resume), the runtime block reset, the flash names fixed
  // to the language, the save-point label taken. False (logged, nothing
  // changed) without a save image or for another record.
  bool BeginRun(int32_t start_kind, int32_t record);
  // A temporary run (state number 2) from a fresh reset: flags 75, 76, 199
  // and the set ones of 80-95 from record 0, flag 7, work 0 := 10, the
  // progress flags refreshed. No saved slot: StoreState never writes it.
  void BeginTemporaryRun();
  // The working and runtime state pointers cleared, the flash UI deleted.
  void EndRun();
  bool HasRun() const { return working_ != nullptr; }
  // Writes the working copy back into its saved slot (kind 0 save screen, 1
  // the trial's save prompt, 2 a chapter end), with the shared flags and
  // block of the other story line; see the .cpp. False without a run or for
  // a temporary run.
  bool StoreState(int32_t kind);

  WrdScriptState* GetWorkingState() { return working_; }
  const WrdScriptState* GetWorkingState() const { return working_; }
  WrdRuntimeState* GetRuntimeState() { return runtime_; }
  uint8_t* GetSavedSlot() { return saved_slot_; }
  // The start name's test for runs that do not touch the saved copy.
  void SetStartName(const char* name);
  const char* GetStartName() const { return start_name_; }

  // --- Call depths (loading fills them; the interpreter reads them)
  // Opens depth d's reader on the script image and its text table on the
  // text image (null: none). False with the reason when the depth is out of
  // range or the reader refuses the image (the depth stays empty).
  bool BindDepth(int32_t depth, const uint8_t* image, size_t size, const void* text_image, size_t text_size,
                 std::string* reason = nullptr);
  // Closes depth d's reader, its program counter := 0, its text table deleted.
  void UnloadDepth(int32_t depth);
  // The open reader of depth d, or null.
  const WrdScriptFile* GetReader(int32_t depth) const;
  const uint8_t* GetScriptImage(int32_t depth) const;
  // The text of that line in the current depth's text table; null when none.
  const char16_t* GetScriptText(uint32_t line) const;
  // The map's object-name texts (loading binds them); null when none.
  void BindMapText(const void* image, size_t size);
  const char16_t* GetMapText(uint32_t line) const;
  // The package names asked for depth d: refused (false, logged, nothing
  // changed) when either does not fit a 64-byte field.
  bool SetPackageNames(int32_t depth, const char* script_package, const char* text_package);
  const char* GetScriptPackageName(int32_t depth) const;
  const char* GetTextPackageName(int32_t depth) const;

  // --- The interpreter (owned; created and deleted with the manager once it exists)
  WrdInterpreter* GetInterpreter() { return interpreter_; }

  // --- wrd_data tables (loading binds them from their packages)
  void BindCharaEffectTable(const uint8_t* data, size_t size);
  // The records of "chareffectanim.dat" and their count (null / 0 when unbound).
  const uint8_t* GetCharaEffectTable(int32_t* count) const;

  // --- Scene objects
  AdvFlashUi* GetFlashUi() { return flash_ui_; }
  AdvUiManager* GetAdvUi() { return adv_ui_; }
  TrialController* GetTrialController() { return trial_controller_; }
  TrialHud* GetTrialHud() { return trial_hud_; }
  DebatePrepScreen* GetDebatePrep() { return debate_prep_; }
  // The scene controllers of kinds 1 and 3 (wrd_adv_scene_controller.h):
  // made by ApplyMode in phase 1, deleted by EndScene; null outside.
  AdvSceneController* GetAdvSceneController() { return adv_scene_; }
  VodezaSceneController* GetVodezaSceneController() { return vodeza_scene_; }
  // Makes or deletes the objects (ApplyMode and EndScene of the story run
  // call these; each make does nothing when the object exists). The facade's
  // kind is 0-3.
  void CreateAdvUi(int32_t kind);
  void DeleteAdvUi();
  void CreateTrialScene();  // the controller with its two run flags, and the HUD
  void DeleteTrialScene();

  // ===== Script loading (wrd_script_loading.cpp)
  // Script groups 0-14 ("chap0" ... "chap10"): their names and the package
  // names of a group for a folder number and a language word ("US").
  static constexpr int32_t kMascotAnimRecordSize = 180;
  static constexpr size_t kLoadErrorSize = 256;
  static const char* GetScriptGroupName(int32_t group);  // null outside 0-14
  static int32_t FindScriptGroup(const char* name, size_t length);  // -1 when none
  // False (nothing written) for a group outside 0-14 or a name that does not fit.
  static bool MakeGroupPackageNames(int32_t group, int32_t folder, const char* language,
                                    char (&script)[kWrdNameSize], char (&text)[kWrdNameSize]);
  // The i-th wrd_data package (0-4) in the language; null outside.
  static const char* MakeWrdDataPackageName(int32_t i, const char* language, char (&out)[kWrdNameSize]);

  // Prepares call depth d for the script "group/name" at its start label
  // (the packages load in later steps); false (logged, nothing changed) for a
  // malformed reference (no '/', an empty part or one of 100 characters or
  // more, an unknown group, a name that does not fit its 64-byte field), a
  // label that does not fit, or a depth outside 0-4.
  bool CallScript(const char* reference, const char* label, int32_t depth);
  // Polls the package loads once: 1 while anything still loads (the story
  // step ends for this frame), 0 when the scripts of every depth are ready,
  // kLoadFailed when a package cannot load, a package lacks the script or its
  // text table, or the reader refuses the script. The story step must then
  // end the run: the depth is left without a reader, GetLoadError names the
  // package or script, and every later call answers kLoadFailed until
  // UnloadScripts (or Reset) clears it.
  static constexpr int32_t kLoadFailed = -1;
  int32_t UpdateLoad();
  bool HasLoadError() const { return load_error_[0] != '\0'; }
  const char* GetLoadError() const { return load_error_; }
  // Releases the current depth's script and every package requested (the
  // readers of the other depths are closed too: their images were in those
  // packages), clears the screen effects and waits one frame.
  void UnloadScripts();
  // Replaces the map text table by the object-name texts of that map from
  // the loaded map text package; the maps without such texts get none (true).
  // False (logged, no table) when the package or its entry is missing.
  bool LoadMapText(const char* map_name);
  // The wrd_data tables of the loaded packages; null (count 0) while a
  // package is not loaded or lacks its entry.
  const uint8_t* GetMascotAnim(int32_t n) const;         // record n of 180 bytes, null outside
  // Map-point table 0 "mpf_setting.dat" (rows of 39 i16), 1 "mpf_map.dat"
  // (5), 2 "mpf_cursol.dat" (20), with its whole rows.
  const uint8_t* GetMapPointTable(int32_t which, int32_t* rows) const;

  // ===== Story run (wrd_story_run.cpp, wrd_story_step.cpp)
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
  // The movie request's state machine (wrd_movie_services.cpp): plays the
  // prepared movie through the game's movie player; a movie that cannot be
  // prepared counts as finished at once (logged).
  void UpdateMovie();
  // The handbook's map jump to `selected_map` from its choice `selected_choice`
  // (over the map-jump table): to the current map the call stack stays and the
  // script goes back to its mode start; to another map every call depth is
  // cleared for the scene controller to call the new map's script.
  void MapJump(int32_t selected_map, int32_t selected_choice);
  // "mapjump_data.dat": 12-byte records of six i16 (loading binds them when
  // their package has loaded; null, count 0, before).
  static constexpr int32_t kMapJumpRecordSize = 12;
  void BindMapJumpTable(const uint8_t* data, size_t size);
  const uint8_t* GetMapJumpTable(int32_t* count) const;
  // The scene restore of a continued game (wrd_scene_restore*.cpp): 1 when
  // the story step is to end for this frame, 0 when it goes on.
  int32_t StepSceneRestore();
  // "group/name" of the script at depth d, from the state's names of that
  // depth ("wrd_script/group.KTC", "name.wrd"); "depth d" when it has none.
  // False when nothing fits.
  bool GetScriptReference(int32_t depth, char* out, size_t size) const;
  // How the story waits for the next logic frame (WaitNextFrame unless a
  // test installs its own; null: WaitNextFrame again).
  static void SetFrameWait(void (*wait)());
  static void WaitFrame();

  // ===== Character slots (wrd_chara_slots.cpp)
  // The slot holding the character, else the first free slot; -1 when every
  // slot holds another character (callers must handle "no slot").
  int32_t FindCharaSlot(int32_t chara) const;
  int32_t IsCharaLoadable(int32_t chara) const;
  int32_t IsCharaReady(int32_t chara) const;
  int32_t GetCharaAnim(int32_t chara) const;
  void SetCharaTint(int32_t chara, int32_t on, const float (&color)[4], int32_t tint_index);
  // 0 while a slot's active model is still fading out (the commands that
  // clear or hand over the scene wait for it), else 1.
  int32_t IsNoCharaFadingOut() const;
  // A camera shake of target 0-6 (amplitude x 160, frames, -1 endless) where
  // the scene shows it: the kinema layer while the kinema is on, else game
  // camera 0-2 (kinds 1, 3) or courtroom camera 0-2 (kind 2); VIB and the
  // scene restore (wrd_sound_commands.cpp).
  void ApplyShake(int32_t target, int32_t amplitude, int32_t duration);
  // The kinema highlight: for every slot with a model (active, else loading)
  // the hero's model gets bit n (0-2) of its effect mask alone, every other
  // model the other two; n = 3 highlights nobody.
  void HighlightKinemaPosition(int32_t n);
  int32_t AreCharaModelsReady() const;
  int32_t AreCharaAnimTypesDone() const;
  void CancelPreloads();
  void ReloadCharaSlots();
  void ResetAllAnims();
  void ResetCharaSlots();
  void ResetObjects();
  void ResetStageObjects();
  // The slots' per-frame work: 1 while a slot loads or switches (the script
  // waits), 0 when idle, kCharaSlotsFailed when a model can never load
  // (GetCharaSlotError says which; the story step ends the run).
  static constexpr int32_t kCharaSlotsFailed = -1;
  int32_t UpdateCharaSlots();
  const char* GetCharaSlotError() const { return chara_slot_error_; }
  // The brightness flashes of the shown characters.
  void UpdateCharaFlashes();
  // In the program world: the hero's position (character 0) kept in its
  // slot for the scene restore, before a screen opens over the story
  // (wrd_map_commands.cpp).
  void StoreProgramWorldHeroPosition();

  // ===== Script-state services (wrd_script_services.cpp)
  // Flags and modes: 0 / nothing without a working state.
  int32_t GetFlag(int32_t n) const;
  void SetFlag(int32_t n, int32_t on);
  int32_t IsAutoMode() const { return GetFlag(kFlagAutoMode); }
  void SetAutoMode(int32_t on) { SetFlag(kFlagAutoMode, on); }
  int32_t IsPlayerControl() const { return GetFlag(kFlagPlayerControl); }
  void SetPlayerControl(int32_t on) { SetFlag(kFlagPlayerControl, on); }
  int32_t IsSkipping() const { return speed_factor >= 6.0f ? 1 : 0; }
  // Work 25 from the open chapters, flags 75 and 76 from the casino games played.
  void RefreshProgressFlags();

  // Message window and input.
  void SetMessageWaiting(int32_t value);
  int32_t IsMessageWaiting() const { return working_ != nullptr ? working_->message_waiting : 0; }
  void SetWindowHidden(int32_t value);
  int32_t IsWindowHidden() const { return window_hidden_; }
  void SetScriptPaused(int32_t value) { script_paused_ = value; }
  int32_t IsScriptPaused() const { return script_paused_; }
  int32_t IsInputBlocked() const;
  int32_t IsBacklogAllowed() const;
  int32_t IsHelpAllowed() const;
  int32_t IsHandbookAllowed() const;
  void SetBacklogAllowed(int32_t on) { backlog_allowed_ = on; }
  void SetHelpAllowed(int32_t on) { help_allowed_ = on; }
  void SetHandbookAllowed(int32_t on) { handbook_allowed_ = on; }
  void ClearMessageWindow();
  // Copies the help id into the state (at most 33 characters; longer: refused, logged).
  bool SetHelpName(const char* name);
  // The stage being preloaded (at most 255 characters; longer: refused, logged).
  bool SetPreloadedMap(const char* name);
  const char* GetPreloadedMap() const { return preload_stage_; }

  // Choices (wrd_choice_services.cpp): the pick of a choice window or of
  // exploration moves the current depth's program counter to its branch
  // (the interpreter's choice-label jump), clears the interpreter hold and,
  // when the player had control, takes it back and hides the name plate.
  // Return the new program counter (unchanged without a run or a block).
  uint16_t JumpToChoiceLabel(const char* name);
  uint16_t JumpToNumberLabel(int32_t n);
  // Exploration points at object n: the stage its branch changes to starts loading.
  void PreloadMap(int32_t n);
  uint16_t GetModeStartPosition() const { return working_ != nullptr ? working_->mode_start_position : 0; }

  // Screens opened by commands.
  void OpenDebatePrep(int32_t value);
  int32_t IsDebatePrepared() const { return debate_prepared_; }
  // The chapter-end dialog with the value (a new one replaces an old one);
  // the story step runs it until it reports a result.
  void OpenChapterEndDialog(int32_t value);
  // The mode dialog with the value and text, unless one exists.
  void OpenModeDialog(int32_t value, const char16_t* text);
  // 0 while the dialog is busy; else it is closed and deleted, mode dialog
  // closed := 1 and the result is 1 (also when there was none).
  int32_t CloseModeDialog();
  ChapterEndDialog* GetChapterEndDialog() { return chapter_end_dialog_; }
  ModeDialog* GetModeDialog() { return mode_dialog_; }

  // Movie and fade.
  void SetMovieRequest(int32_t state, int32_t no_skip);
  int32_t GetMovieState() const { return movie_state_; }
  int32_t IsMovieSkipForbidden() const { return movie_no_skip_; }
  void RequestFade(int32_t direction, int32_t kind, float speed = kDefaultFadeSpeed, int32_t delay = 0);
  struct FadeRequest {
    int32_t requested;
    int32_t direction;  // 2: the map-change effect
    int32_t kind;
    int32_t delay;
    float speed;
  };
  const FadeRequest& GetFadeRequest() const { return fade_; }
  // One frame of the request's delay (a delay of n is due in the n-th
  // frame, 0 at once); true when the fade is due now (the
  // request is then cleared and `out` holds it). The story step starts it.
  bool TakeDueFade(FadeRequest* out);

  // Event-flash layers (wrd_flash_services.cpp).
  void ShowEventFlash(const char* name, const char* label, int32_t value, int32_t priority);
  void SetEventFlashMode(const char* name, const char* mode, float a, float b, float c);
  void DestroyEventFlashes();
  int32_t GetEventFlashHandle(const char* name) const;
  void FixFlashLanguage();
  const char* GetEventFlashPath(int32_t layer) const;

  // Character effects (wrd_flash_services.cpp).
  void ShowCharaEffect(int32_t show, int32_t slot, int32_t character, int32_t effect);
  void UpdateCharaEffects();

  // Screen effects (wrd_flash_services.cpp).
  // Starts effect id 0-15 in slot 0-5 over in / hold / out frames; false for
  // a slot or id out of range or without a run.
  bool StartScreenEffect(int32_t slot, int32_t id, int32_t in_frames, int32_t hold_frames, int32_t out_frames);
  void ClearScreenEffects();
  void UpdateScreenEffects();
  static void SetScreenEffectSink(WrdScreenEffectSink sink);
  // "color_white_in.ppp" ... for id 0-15, null outside; the strength at full effect.
  static const char* GetScreenEffectFile(int32_t id);
  static float GetScreenEffectStrength(int32_t id);

  // The text language (1 JP .. 6 KR) the services use: the game server's
  // unless set here (tests; -1 follows the game server again).
  void SetTextLanguage(int32_t language) { text_language_override_ = language; }
  int32_t GetTextLanguage() const;
  // "JP", "US", ... of the text language ("US" outside 1-6).
  const char* GetLanguageWord() const;

  // ===== Movies and flash names (wrd_movie_services.cpp)
  // Prepares the story's movie: a name containing '/' is a path, any other
  // a row of the movie table (its gallery entry unlocked). While the last
  // movie's task still lives the preparation waits for it (UpdateMovie).
  void PrepareStoryMovie(const char* name);
  // Frames a requested movie may take to become ready, or to stop, before
  // it counts as finished (a movie that can never open must not hold the story).
  static constexpr int32_t kMovieStuckFrames = 600;
  // A flash name of FLS and FLM: `format` with the language word through its
  // first "%s" (only that conversion; "%%" is a percent sign), or, for the
  // event names that carry the language as a suffix, the raw text, "_" and
  // the word. False when the result has more than kFlashNameLength characters.
  static constexpr int32_t kFlashNameLength = 99;
  static bool MakeFlashName(const char* format, const char* word, char* out, size_t capacity);
  // `format` with the word through its first "%s" into out; false when it does not fit.
  static bool FormatLanguageName(const char* format, size_t format_size, const char* word, char* out,
                                 size_t capacity);

  // ===== Plain manager fields the story run, loading and the commands use
  int32_t load_state = 0;
  int32_t return_pending = 0;
  int32_t step_started = 0;
  int32_t story_busy = 0;
  int32_t backlog_open = 0;
  int32_t handbook_open = 0;
  int32_t help_open = 0;
  int32_t message_restored = 0;
  int32_t end_requested = 0;
  int32_t button_guard = 0;
  int32_t restore_counter = 0;
  int32_t restore_state = 0;
  int32_t mode_dialog_closed = 0;
  int32_t preload_cancelled = 0;
  int32_t bgm_paused_by_help = 0;
  int32_t player_applied = 0;
  int32_t return_hook = 0;
  int32_t readers_rebuild = 0;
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
  uint8_t wrd_data_state[kWrdDataCount] = {};
  int32_t truth_bullet_count = 0;
  int32_t truth_bullet_value = 0;
  int32_t truth_bullets[9] = {};
  char save_point_label[64] = {};
  // The voice of the line being shown (VOI sets it, BTN clears it, LOC gives it to the backlog).
  char voice_name[64] = {};

  // ===== The mode-switch command (wrd_mode_commands.cpp)
  // The labels of the truth-bullet list (beside truth_bullets); a longer one is refused.
  char truth_bullet_names[10][32] = {};
  // The kinema display was turned off and the story waits (external wait)
  // until the kinema part is idle; UpdateKinemaOffWait ends that wait.
  int32_t kinema_off_wait = 0;
  void UpdateKinemaOffWait();
  // The adventure screens a mode hands its hold to and that answer by
  // themselves (the second story line's choice window, the key-item
  // display): their pick or their end goes back to the story. Run with the
  // adventure screens' frame.
  void UpdateModeScreens();
  // ===== Scene menus and controllers (wrd_scene_menus.cpp; the adventure-scene controllers' topic)
  // The handbook of the scene (the help viewer comes with its own work): made
  // where absent by EnsureMenus, deleted by CloseMenus (a side game hides
  // the scene); null outside.
  void EnsureMenus();
  void CloseMenus();
  TechouMenu* GetTechouMenu() { return techou_; }
  // The scene controllers of kinds 1 and 3 deleted (exploration's free
  // player applied first, the fonts given back); EndScene and the manager's
  // end.
  void DeleteSceneControllers();
  // The stage scene cleared for MAP's delete and the map change: the models,
  // objects, area points, character slots and speaker, the chapter-6 menu
  // (kind 1), the field markers (kind 1) or the seats (kind 2), the stage
  // unloaded and work 5 = 8 frames (wrd_map_commands.cpp).
  void ClearStageScene(int32_t kind);
  // ===== Waits that can never end (wrd_story_step.cpp; the story waits' topic)
  // What the scene objects report when the thing the story waits on can never
  // come (a script the map change cannot call): the next step ends the story
  // with one error line naming the script, the code position and `text`. The
  // first report of a frame stands.
  void FailStoryAtNextStep(const char* text);
  const char* GetPendingStoryFailure() const { return pending_failure_; }

  // ===== The handbook over the story (wrd_story_handbook.cpp; the story
  // step's interruption screens)
  // The handbook opened by the player on page 0: a pending stage preload is
  // cancelled (and asked again once the handbook closes), the program
  // world's hero keeps its place for the scene restore, the world pauses.
  // False without a handbook.
  bool OpenHandbook();
  // The story step's part of it: the open handbook's frame (1: the step ends
  // here), and the X button that opens it where the story lets the player
  // (1: opened, the step ends here).
  int32_t StepHandbook();
  int32_t OpenHandbookByButton();
  // The stage preload a screen over the story cancelled (preload_cancelled),
  // asked again once it closes.
  void _RestartCancelledPreload();

  // ===== Scene restore of a continued game (wrd_scene_restore*.cpp)
  // The restore states 1-11 (0 idle); StartRun with start kind 2 sets 1.
  enum RestoreState : int32_t {
    kRestoreIdle = 0,
    kRestoreBegin = 1,
    kRestoreProgramWorld = 2,
    kRestoreLoads = 3,
    kRestoreUi = 4,
    kRestoreScene = 5,
    kRestoreKinema = 6,
    kRestoreFlashes = 7,
    kRestoreSettle = 8,
    kRestoreResume = 9,
    kRestoreReset = 10,
    kRestoreReseat = 11,
  };
  // The code position of the current call depth (0 when the depth is none
  // of the call depths): where an error of the running story is reported.
  uint32_t GetCurrentPosition() const;
  // The label of row n of label table `kind`; null when there is no such row.
  const char* GetLabelName(int32_t kind, int32_t n) const;
  // ===== end of the scene restore's block

  ~WrdScriptManager();
  WrdScriptManager(const WrdScriptManager&) = delete;
  WrdScriptManager& operator=(const WrdScriptManager&) = delete;

 private:
  WrdScriptManager();
  void _ResetRuntime();
  // The end of a run from the step: the scene torn down, the scripts of every
  // depth unloaded, the scene kind 6; returns 0 for the step to return.
  int32_t _EndStory();
  // The end of a run for a fault: one error line naming the script of the
  // current depth, the code position and the fault, then _EndStory.
  int32_t _FailStory(uint32_t position, const char* text);
  char pending_failure_[160] = {};  // FailStoryAtNextStep's text, "" when none
  // Whether the interpreter may run this frame (the scene, the message
  // window and the waits let it).
  bool _CanRunScript() const;
  // The frame of the screens that show the story's lines and what they
  // report back to the story: the button wait ended, a choice picked
  // (wrd_choice_services.cpp). The adventure facade serves scene kinds 1, 3,
  // 4 and 5, the trial HUD kind 2.
  void _UpdateAdventureScreens();
  void _UpdateTrialScreens();
  // The scene restore's states (wrd_scene_restore*.cpp): each returns what
  // StepSceneRestore returns; _FailRestore ends the story with one error line.
  bool _CheckRestoreState(char* why, size_t size) const;
  int32_t _FailRestore(const char* format, ...) __attribute__((format(printf, 2, 3)));
  int32_t _RestoreBegin();
  int32_t _RestoreProgramWorld();
  int32_t _RestoreLoads();
  int32_t _RestoreUi();
  int32_t _RestoreScene();
  void _RestoreObjects();
  void _RestoreCharacters();
  void _RestoreProgramWorldScene();
  void _RestoreSceneKind();
  void _RestoreMessage();
  int32_t _RestoreKinema();
  int32_t _RestoreFlashes();
  int32_t _RestoreSettle();
  int32_t _RestoreResume();
  int32_t _RestoreReseat();
  // ===== The trial's work back to the story (wrd_trial_scene.cpp)
  // In a trial scene, after the trial's frame and its screens: the end of
  // the work a mode handed the trial (the hold released, or its pick's
  // jump), the end of a HUD screen that held the story (the external wait
  // released), and a hold nothing works on handed to the trial to resume.
  void _UpdateTrialWork();
  // ===== end of the trial's work
  // Loading (wrd_script_loading.cpp).
  void _FailLoad(const char* format, ...) __attribute__((format(printf, 2, 3)));
  void _CloseReader(int32_t depth);  // the program counter stays
  bool _BuildReader(int32_t depth);
  const uint8_t* _LoadedEntry(const char* package, const char* entry, int32_t* size) const;
  // The effect file's data from the resident data, null when absent.
  static const void* _ScreenEffectData(int32_t id);

  WrdScriptLabelTbl label_tables_[kWrdLabelKindCount];
  uint8_t* saved_slot_ = nullptr;  // inside the save image, null for a temporary run
  WrdScriptState* working_ = nullptr;
  WrdRuntimeState* runtime_ = nullptr;
  const uint8_t* images_[kWrdDepthCount] = {};
  WrdScriptFile readers_[kWrdDepthCount];
  StxTable text_tables_[kWrdDepthCount];
  StxTable map_text_;
  // Owned. The interpreter's own work creates it in the constructor and
  // deletes it in the destructor; null until then.
  WrdInterpreter* interpreter_ = nullptr;
  WrdScriptState working_copy_;
  WrdRuntimeState runtime_block_;

  AdvFlashUi* flash_ui_ = nullptr;
  AdvUiManager* adv_ui_ = nullptr;
  TrialController* trial_controller_ = nullptr;
  TrialHud* trial_hud_ = nullptr;
  DebatePrepScreen* debate_prep_ = nullptr;
  AdvSceneController* adv_scene_ = nullptr;
  VodezaSceneController* vodeza_scene_ = nullptr;
  ChapterEndDialog* chapter_end_dialog_ = nullptr;
  ModeDialog* mode_dialog_ = nullptr;
  TechouMenu* techou_ = nullptr;  // the scene menus' block

  int32_t movie_state_ = 0;
  int32_t movie_no_skip_ = 0;
  // The movie waiting for the last movie's task to go (empty: none) and the
  // frames the request has waited in its state.
  char movie_pending_[kPathSize] = {};
  int32_t movie_wait_frames_ = 0;
  int32_t handbook_allowed_ = 1;
  int32_t backlog_allowed_ = 1;
  int32_t help_allowed_ = 1;
  int32_t script_paused_ = 0;
  int32_t window_hidden_ = 0;
  int32_t debate_prepared_ = 0;
  char flash_paths_[kWrdEventFlashCount][kPathSize] = {};
  char preload_stage_[kPathSize] = {};
  FadeRequest fade_ = {};
  char script_package_names_[kWrdDepthCount][kWrdNameSize] = {};
  char text_package_names_[kWrdDepthCount][kWrdNameSize] = {};
  char start_name_[kPathSize] = {};
  char load_error_[kLoadErrorSize] = {};
  const uint8_t* chara_effect_data_ = nullptr;
  const uint8_t* map_jump_data_ = nullptr;
  size_t map_jump_size_ = 0;
  size_t chara_effect_size_ = 0;
  int32_t text_language_override_ = -1;
  char chara_slot_error_[128] = {};
};
