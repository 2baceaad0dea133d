#pragma once
// The story-script runtime's one object. Made once on the window thread after
// the resident data has loaded (while the logic thread already steps, so the
// instance is published atomically) and never deleted; everything else runs
// on the logic thread, without locks.
//
// It owns the nineteen label tables (wrd_script_label_table.h), the working
// copy of the running script state with the unsaved runtime block beside it,
// the interpreter, the run's fields through which the message window, the
// menus and the story step talk to each other, and one of each of its parts:
//   WrdScriptLoader   script loading and the call stack (wrd_script_loader.h)
//   WrdStoryRun       the story run and its per-frame step (wrd_story_run.h)
//   WrdSceneRestore   the scene restore of a continued game (wrd_scene_restore.h)
//   WrdFlashServices  event flashes, character and screen effects (wrd_flash_services.h)
//   WrdMovieServices  the movie request (wrd_movie_services.h)
//   WrdSceneObjects   the scene objects of the scene kind in effect (wrd_scene_objects.h)
// Code in script/ calls a part directly; the forwards below keep the names
// other folders and the tests use. The command handlers get the manager and
// its parts through the interpreter's command context (wrd_command_context.h).
//
// A run never works on the save image: BeginRun copies a record into the
// working copy and StoreState writes it back (a temporary run, state number
// 2, is never stored). The services over the running story (flags,
// permissions, the message window, fades) are in wrd_script_services.cpp.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "script/wrd_command_context.h"
#include "script/wrd_flash_services.h"
#include "script/wrd_movie_services.h"
#include "script/wrd_scene_objects.h"
#include "script/wrd_scene_restore.h"
#include "script/wrd_script_loader.h"
#include "script/wrd_story_run.h"
#include "script_vm/wrd_runtime_state.h"
#include "script_vm/wrd_script_file.h"
#include "script_vm/wrd_script_label_table.h"
#include "script_vm/wrd_script_state.h"
#include "tables/stx_table.h"

// The scene objects' classes are declared by wrd_scene_objects.h.
class KtTask;
class WrdInterpreter;

class WrdScriptManager {
 public:
  static constexpr int32_t kWrdDataCount = WrdScriptLoader::kWrdDataCount;
  static constexpr int32_t kPathSize = 256;
  static constexpr int32_t kHelpIdLength = 33;  // characters of the state's help id
  static constexpr int32_t kLoadFailed = WrdScriptLoader::kLoadFailed;
  static constexpr int32_t kMovieStuckFrames = WrdMovieServices::kMovieStuckFrames;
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
  // The game's task root, parent of the tasks the story's minigames make;
  // null where none is given (tools and tests of the story alone).
  void SetTaskParent(KtTask* parent) { task_parent_ = parent; }
  KtTask* TaskParent() const { return task_parent_; }

  // The flash slot of the message window for view 0-2, which the logic
  // thread's end of frame hands to the views; -1 without a manager, without an
  // adventure UI or for another view.
  static int32_t GetMessageWindowSlot(int32_t view);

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

  // --- The interpreter (owned; created and deleted with the manager once it exists)
  WrdInterpreter* GetInterpreter() { return interpreter_; }

  // --- The parts the manager owns, one of each. Code in script/ calls them
  // directly; the forwards below keep the names other folders and the tests use.
  WrdScriptLoader& Loader() { return loader_; }
  const WrdScriptLoader& Loader() const { return loader_; }
  WrdFlashServices& Flash() { return flash_; }
  WrdMovieServices& Movie() { return movie_; }
  WrdStoryRun& Story() { return story_; }
  const WrdStoryRun& Story() const { return story_; }
  WrdSceneRestore& Restore() { return restore_; }
  const WrdSceneRestore& Restore() const { return restore_; }
  WrdSceneObjects& Scene() { return scene_; }
  const WrdSceneObjects& Scene() const { return scene_; }
  WrdCommandContext& CommandContext() { return context_; }
  // The world managers the commands and the parts work on (the context's).
  const WrdWorld& World() const { return context_.world; }

  // Script loading and the call stack (WrdScriptLoader).
  static const char* GetScriptGroupName(int32_t group) { return WrdScriptLoader::GetScriptGroupName(group); }
  static int32_t FindScriptGroup(const char* name, size_t length) {
    return WrdScriptLoader::FindScriptGroup(name, length);
  }
  static bool MakeGroupPackageNames(int32_t group, int32_t folder, const char* language, char (&script)[kWrdNameSize],
                                    char (&text)[kWrdNameSize]) {
    return WrdScriptLoader::MakeGroupPackageNames(group, folder, language, script, text);
  }
  static const char* MakeWrdDataPackageName(int32_t i, const char* language, char (&out)[kWrdNameSize]) {
    return WrdScriptLoader::MakeWrdDataPackageName(i, language, out);
  }
  bool BindDepth(int32_t depth, const uint8_t* image, size_t size, const void* text_image, size_t text_size,
                 std::string* reason = nullptr) {
    return loader_.BindDepth(depth, image, size, text_image, text_size, reason);
  }
  void UnloadDepth(int32_t depth) { loader_.UnloadDepth(depth); }
  const WrdScriptFile* GetReader(int32_t depth) const { return loader_.GetReader(depth); }
  const uint8_t* GetScriptImage(int32_t depth) const { return loader_.GetScriptImage(depth); }
  const char16_t* GetScriptText(uint32_t line) const { return loader_.GetScriptText(line); }
  const char16_t* GetMapText(uint32_t line) const { return loader_.GetMapText(line); }
  bool SetPackageNames(int32_t depth, const char* script_package, const char* text_package) {
    return loader_.SetPackageNames(depth, script_package, text_package);
  }
  const char* GetScriptPackageName(int32_t depth) const { return loader_.GetScriptPackageName(depth); }
  const char* GetTextPackageName(int32_t depth) const { return loader_.GetTextPackageName(depth); }
  bool GetScriptReference(int32_t depth, char* out, size_t size) const {
    return loader_.GetScriptReference(depth, out, size);
  }
  uint32_t GetCurrentPosition() const { return loader_.GetCurrentPosition(); }
  bool CallScript(const char* reference, const char* label, int32_t depth) {
    return loader_.CallScript(reference, label, depth);
  }
  int32_t UpdateLoad() { return loader_.UpdateLoad(); }
  bool HasLoadError() const { return loader_.HasLoadError(); }
  const char* GetLoadError() const { return loader_.GetLoadError(); }
  void UnloadScripts() { loader_.UnloadScripts(); }
  bool LoadMapText(const char* map_name) { return loader_.LoadMapText(map_name); }
  const uint8_t* GetMascotAnim(int32_t n) const { return loader_.GetMascotAnim(n); }
  const uint8_t* GetMapPointTable(int32_t which, int32_t* rows) const { return loader_.GetMapPointTable(which, rows); }
  void BindCharaEffectTable(const uint8_t* data, size_t size) { loader_.BindCharaEffectTable(data, size); }
  const uint8_t* GetCharaEffectTable(int32_t* count) const { return loader_.GetCharaEffectTable(count); }
  void BindMapJumpTable(const uint8_t* data, size_t size) { loader_.BindMapJumpTable(data, size); }
  const uint8_t* GetMapJumpTable(int32_t* count) const { return loader_.GetMapJumpTable(count); }

  // The flash services (WrdFlashServices).
  void ShowEventFlash(const char* name, const char* label, int32_t value, int32_t priority) {
    flash_.ShowEventFlash(name, label, value, priority);
  }
  void SetEventFlashMode(const char* name, const char* mode, float a, float b, float c) {
    flash_.SetEventFlashMode(name, mode, a, b, c);
  }
  void DestroyEventFlashes() { flash_.DestroyEventFlashes(); }
  int32_t GetEventFlashHandle(const char* name) const { return flash_.GetEventFlashHandle(name); }
  void FixFlashLanguage() { flash_.FixFlashLanguage(); }
  const char* GetEventFlashPath(int32_t layer) const { return flash_.GetEventFlashPath(layer); }
  void ShowCharaEffect(int32_t show, int32_t slot, int32_t character, int32_t effect) {
    flash_.ShowCharaEffect(show, slot, character, effect);
  }
  bool StartScreenEffect(int32_t slot, int32_t id, int32_t in_frames, int32_t hold_frames, int32_t out_frames) {
    return flash_.StartScreenEffect(slot, id, in_frames, hold_frames, out_frames);
  }
  void ClearScreenEffects() { flash_.ClearScreenEffects(); }
  void UpdateScreenEffects() { flash_.UpdateScreenEffects(); }
  static void SetScreenEffectSink(WrdScreenEffectSink* sink) { WrdFlashServices::SetScreenEffectSink(sink); }
  static const char* GetScreenEffectFile(int32_t id) { return WrdFlashServices::GetScreenEffectFile(id); }

  // The movie request (WrdMovieServices).
  void SetMovieRequest(int32_t state, int32_t no_skip) { movie_.SetMovieRequest(state, no_skip); }
  int32_t GetMovieState() const { return movie_.GetMovieState(); }
  int32_t IsMovieSkipForbidden() const { return movie_.IsMovieSkipForbidden(); }
  void UpdateMovie() { movie_.UpdateMovie(); }

  // The scene objects (WrdSceneObjects).
  AdvFlashUi* GetFlashUi() { return scene_.GetFlashUi(); }
  AdvUiManager* GetAdvUi() { return scene_.GetAdvUi(); }
  TrialController* GetTrialController() { return scene_.GetTrialController(); }
  const TrialController* GetTrialController() const { return scene_.GetTrialController(); }
  TrialHud* GetTrialHud() { return scene_.GetTrialHud(); }
  DebatePrepRunner* GetDebatePrep() { return scene_.GetDebatePrep(); }
  AdvSceneController* GetAdvSceneController() { return scene_.GetAdvSceneController(); }
  VodezaSceneController* GetVodezaSceneController() { return scene_.GetVodezaSceneController(); }
  ChapterEndDialog* GetChapterEndDialog() { return scene_.GetChapterEndDialog(); }
  ModeDialog* GetModeDialog() { return scene_.GetModeDialog(); }
  TechouMenu* GetTechouMenu() { return scene_.GetTechouMenu(); }
  void CreateAdvUi(int32_t kind) { scene_.CreateAdvUi(kind); }
  void DeleteAdvUi() { scene_.DeleteAdvUi(); }
  void CreateTrialScene() { scene_.CreateTrialScene(); }
  void DeleteTrialScene() { scene_.DeleteTrialScene(); }
  void EnsureMenus() { scene_.EnsureMenus(); }
  void OpenDebatePrep(int32_t value) { scene_.OpenDebatePrep(value); }
  int32_t IsDebatePrepared() const { return scene_.IsDebatePrepared(); }
  void OpenChapterEndDialog(int32_t value) { scene_.OpenChapterEndDialog(value); }
  void OpenModeDialog(int32_t value, const char16_t* text) { scene_.OpenModeDialog(value, text); }
  int32_t CloseModeDialog() { return scene_.CloseModeDialog(); }

  // The story run and its step (WrdStoryRun).
  void RunStory() { story_.RunStory(); }
  bool StartRun(int32_t start_kind, int32_t record) { return story_.StartRun(start_kind, record); }
  bool StartTemporaryRun(const char* reference, const char* label) {
    return story_.StartTemporaryRun(reference, label);
  }
  void StopRun() { story_.StopRun(); }
  int32_t Step() { return story_.Step(); }
  void ApplyMode() { story_.ApplyMode(); }
  void EndScene() { story_.EndScene(); }
  void UpdateScene() { story_.UpdateScene(); }
  void UpdateSpeed() { story_.UpdateSpeed(); }
  void MapJump(int32_t selected_map, int32_t selected_choice) { story_.MapJump(selected_map, selected_choice); }
  void FailStoryAtNextStep(const char* text) { story_.FailStoryAtNextStep(text); }
  const char* GetPendingStoryFailure() const { return story_.GetPendingStoryFailure(); }
  int32_t StepHandbook() { return story_.StepHandbook(); }
  int32_t OpenHandbookByButton() { return story_.OpenHandbookByButton(); }
  static void SetFrameWait(void (*wait)()) { WrdStoryRun::SetFrameWait(wait); }
  static void WaitFrame() { WrdStoryRun::WaitFrame(); }

  // The scene restore of a continued game (WrdSceneRestore): 1 when the
  // story step is to end for this frame, 0 when it goes on.
  int32_t StepSceneRestore() { return restore_.Step(); }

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
  // Around a trial minigame (wrd_chara_courtroom.cpp): the slots' pending
  // fade-outs end at once (hidden, their marks cleared); the slots holding a
  // model and marked visible are hidden with their marks cleared; and every
  // slot holding a model is marked visible again (its update shows it).
  void SettleCharaSlots();
  void HideCharaSlots();
  void ShowCharaSlots();

  // ===== Script-state services (wrd_script_services.cpp)
  // Flags and modes: 0 / nothing without a working state.
  int32_t GetFlag(int32_t n) const;
  void SetFlag(int32_t n, int32_t on);
  int32_t IsAutoMode() const { return GetFlag(kFlagAutoMode); }
  void SetAutoMode(int32_t on) { SetFlag(kFlagAutoMode, on); }
  int32_t IsPlayerControl() const { return GetFlag(kFlagPlayerControl); }
  void SetPlayerControl(int32_t on) { SetFlag(kFlagPlayerControl, on); }
  int32_t IsSkipping() const { return story_.speed_factor >= 6.0f ? 1 : 0; }
  // Work 25 from the open chapters, flags 75 and 76 from the casino games played.
  void RefreshProgressFlags();

  // Message window and input.
  void SetMessageWaiting(int32_t value);
  int32_t IsMessageWaiting() const { return working_ != nullptr ? working_->message_waiting : 0; }
  void SetWindowHidden(int32_t value);
  int32_t IsWindowHidden() const { return window_hidden_; }
  void SetScriptPaused(int32_t value) { script_paused_ = value; }
  int32_t IsScriptPaused() const { return script_paused_; }
  // Somebody to answer what the story asks on its own (the save point's
  // question): a player at the window, or scripted input. A headless run
  // with neither has nobody, and its save points go on without asking. Not
  // the auto mode: a player reading in auto mode is still offered the save.
  void SetPlayerPresent(int32_t value) { player_present_ = value; }
  int32_t IsPlayerPresent() const { return player_present_; }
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

  // The fade request.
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

  // The text language (1 JP .. 6 KR) the services use: the game server's
  // unless set here (tests; -1 follows the game server again).
  void SetTextLanguage(int32_t language) { text_language_override_ = language; }
  int32_t GetTextLanguage() const;
  // "JP", "US", ... of the text language ("US" outside 1-6).
  const char* GetLanguageWord() const;

  // The run's fields live in the parts that own them: WrdStoryRun (the
  // step's and the screens' words, the speed, the truth bullets, the voice),
  // WrdScriptLoader (the load words) and WrdSceneRestore (the restore words).

  // ===== The mode-switch command (wrd_mode_commands.cpp)
  // The kinema display was turned off and the story waits (external wait)
  // until the kinema part is idle; UpdateKinemaOffWait ends that wait.
  void UpdateKinemaOffWait();
  // The adventure screens a mode hands its hold to and that answer by
  // themselves (the second story line's choice window, the key-item
  // display): their pick or their end goes back to the story. Run with the
  // adventure screens' frame.
  void UpdateModeScreens();
  // The stage scene cleared for MAP's delete and the map change: the models,
  // objects, area points, character slots and speaker, the chapter-6 menu
  // (kind 1), the field markers (kind 1) or the seats (kind 2), the stage
  // unloaded and work 5 = 8 frames (wrd_map_commands.cpp).
  void ClearStageScene(int32_t kind);
  // ===== Scene restore of a continued game (wrd_scene_restore*.cpp)
  // The restore states 1-11 (0 idle); StartRun with start kind 2 sets 1.
  using enum WrdSceneRestore::RestoreState;
  // The label of row n of label table `kind`; null when there is no such row.
  const char* GetLabelName(int32_t kind, int32_t n) const;
  // ===== end of the scene restore's block

  ~WrdScriptManager();
  WrdScriptManager(const WrdScriptManager&) = delete;
  WrdScriptManager& operator=(const WrdScriptManager&) = delete;

 private:
  WrdScriptManager();
  void _ResetRuntime();
  WrdScriptLabelTbl label_tables_[kWrdLabelKindCount];
  KtTask* task_parent_ = nullptr;
  uint8_t* saved_slot_ = nullptr;  // inside the save image, null for a temporary run
  WrdScriptState* working_ = nullptr;
  WrdRuntimeState* runtime_ = nullptr;
  // Owned. The interpreter's own work creates it in the constructor and
  // deletes it in the destructor; null until then.
  WrdInterpreter* interpreter_ = nullptr;
  WrdScriptState working_copy_;
  WrdRuntimeState runtime_block_;
  // The parts (declared after the state they reach through the manager).
  WrdScriptLoader loader_{*this};
  WrdFlashServices flash_{*this};
  WrdMovieServices movie_{*this};
  WrdSceneObjects scene_{*this};
  WrdSceneRestore restore_{*this};
  WrdStoryRun story_{*this};
  // What the command handlers get through the interpreter.
  WrdCommandContext context_{*this, loader_, flash_, movie_, scene_, working_copy_, runtime_block_};

  int32_t handbook_allowed_ = 1;
  int32_t backlog_allowed_ = 1;
  int32_t help_allowed_ = 1;
  int32_t script_paused_ = 0;
  int32_t window_hidden_ = 0;
  int32_t player_present_ = 1;
  char preload_stage_[kPathSize] = {};
  FadeRequest fade_ = {};
  char start_name_[kPathSize] = {};
  int32_t text_language_override_ = -1;
  char chara_slot_error_[128] = {};
};
