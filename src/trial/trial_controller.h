#pragma once
// TrialController: the class trial's one large object, made by the script
// manager when a scene of the trial kind starts and deleted when it ends. The
// story drives it through its words (mode, phase, request, debate state,
// talk state) and a few calls; it takes each request and runs its phase
// (the debates, the selections, the minigames, the screens, the waits for the
// story), reporting the branch the story goes on with.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "flash/flash_slots.h"
#include "trial/debate_data_loader.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_ambience_story.h"
#include "trial/trial_cutin_story.h"
#include "trial/trial_debate_area.h"
#include "trial/trial_debate_runner.h"
#include "trial/trial_debate_statements.h"
#include "trial/trial_effect_slots.h"
#include "trial/trial_fonts.h"
#include "trial/trial_minigame_link.h"
#include "trial/trial_split_view.h"

class ClimaxComic;
class ClimaxComicFlash;
class ClimaxComicHost;
class ClimaxComicStory;
struct ClimaxComicInput;
class TrialResult;
class TrialResultHost;
class TrialHudLink;
class PackageManager;
class SpotSelectController;
class SaibanPersonSelect;
class TrialVoteLink;
struct TrialResultInput;

class TrialController final : public TrialCutinLink {
 public:
  // Phases in which the controller drives character 7's model (the figure move counts down).
  static constexpr int32_t kFirstFigurePhase = 107;
  static constexpr int32_t kLastFigurePhase = 109;

  // Mode -1, every story word 0, the controller's own indexes -1; the font
  // list's entries after the first are left for the debate parser.
  TrialController();

  // One frame: the lighting (the talk state moves from 1 to 2, and from 3
  // back to 0) and the ring; character 7 glides in the figure phases; the
  // mascots idle while no request waits; the phases' work runs and a request
  // is taken (trial_controller_phases.cpp).
  void Frame();

  // 1 when no figure move is pending.
  int32_t IsIdle() const { return figure_move_frames_ == 0 ? 1 : 0; }
  // Asks for a phase: 6 is taken at once; 3 sets phase 3; 4 sets phase 2 and
  // the debate state 1; another request sets the debate state 1 when it is 0.
  // Apart from 6 the request is taken (phase := n, result 1) only while the
  // debate state is 4; else the result is 0.
  int32_t Request(int32_t n);
  // A glide of character 7's model over the frames (the counter IsIdle reads).
  void RequestCharaMove(float x, float y, float z, int32_t frames);
  // Below 2 unchanged; 2 or 3 for entries 1 or 2 of the font list; else -1.
  int32_t GetFontSlot(int32_t font) const;

  // The words the story reads and writes directly.
  int32_t mode = -1;  // trial kind 0-4, 5 while a question or spot selection is set up
  int32_t phase = 0;
  int32_t request = 0;
  int32_t debate_state = 0;
  int32_t talk_state = 0;
  int32_t font_list[3] = {1, 0, 0};
  int32_t current_index = -1;

  int32_t GetFigureMoveFrames() const { return figure_move_frames_; }

  // ===== Courtroom camera (trial_controller_camera.cpp)
  // The courtroom camera pattern: a point pair, two values, the frames (0 or
  // less taken as 1), two more values and the pair of one view (0-2; another
  // view is refused, nothing changed). The twelve words hold, as floats, the
  // pair, the two values, the two more values, then the pair of each view.
  static constexpr int32_t kCameraViews = 3;
  static constexpr int32_t kPatternWords = 12;
  bool SetCameraPattern(float x, float y, float a, float b, int32_t frames, float c, float d, int32_t view, float e,
                        float f);
  const float* GetCameraPattern() const { return camera_pattern_; }
  int32_t GetCameraPatternFrames() const { return camera_pattern_frames_; }
  // CAM aimed the courtroom camera of view 0-2 at a speaker: the view whose
  // seat the trial's talk follows (the last one and a count are kept).
  void SetSeatTarget(int32_t view);
  int32_t GetSeatTargetView() const { return seat_target_view_; }
  int32_t GetSeatTargetCount() const { return seat_target_count_; }
  // ===== end courtroom camera

 private:
  int32_t figure_move_frames_ = 0;
  float camera_pattern_[kPatternWords] = {};
  int32_t camera_pattern_frames_ = 0;
  int32_t seat_target_view_ = -1;
  int32_t seat_target_count_ = 0;

  // ===== What the story's trial modes hand over (trial_controller_story.cpp)
 public:
  static constexpr int32_t kNameSize = 64;
  static constexpr int32_t kDebateKinds = 7;        // 0 nonstop ... 6; 5 has no data
  static constexpr int32_t kDebateSets = 8;         // the panic debate's sets (kind 1)
  static constexpr int32_t kDebateLoadFailed = -1;  // LoadDebateData: the data can never load
  // The parameter word of the phase the story asks for (cut to 63 characters; null: empty).
  void SetName(const char* word);
  const char* GetName() const { return name_; }
  // The debate data of a kind (0 "nonstop_", 1 "panic_", 2 "hanron_", 3
  // "kokovekto_", 4 "scrum_", 6 "nico_") chosen by the chapter and number
  // values: 0 while it loads, 1 once loaded, kDebateLoadFailed for a kind
  // without data or values that name no file (the caller must stop waiting).
  // On the debates' road (a runner and packages handed in) the loader reads
  // and checks the chapter's package under "wrd_data/" and fills the kind's
  // area; else nothing is read and a file counts as loaded one call after it
  // was asked for.
  int32_t LoadDebateData(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flag);
  void SetDebatePackages(DebateDataPackages& packages) { debate_packages_ = &packages; }
  // The game's: the debate data and the trial fonts through the package manager.
  void UseGamePackages(PackageManager& packages);
  // Zero-fills a kind's area (0 and 3 share one) and its cut-in names; the lighting id -1.
  void ClearDebateArea(int32_t kind);
  // The refutation cut-in's names and voice cues of a kind (0-4), by variant 0-5.
  static constexpr int32_t kCutinKinds = 5;
  static constexpr int32_t kCutinVariants = 6;
  struct CutinNames {
    char names[kCutinVariants][64];
    char voices[kCutinVariants][64];
  };
  const CutinNames& GetCutinNames(int32_t kind) const {
    return cutin_names_[kind >= 0 && kind < kCutinKinds ? kind : 0];
  }
  struct DebateLoad {
    int32_t kind = -1;
    int32_t values[3] = {};
    int32_t flag = 0;
    int32_t loaded = 0;
    char file[32] = {};
  };
  const DebateLoad& GetDebateLoad() const { return debate_load_; }
  // The two sides of a scrum debate (text pointers kept; null: none).
  void SetScrumTexts(const char16_t* first, const char16_t* second) {
    scrum_texts_[0] = first;
    scrum_texts_[1] = second;
  }
  const char16_t* GetScrumText(int32_t side) const { return side == 0 || side == 1 ? scrum_texts_[side] : nullptr; }
  // The climax inference's numbered entries and their texts (list pointers kept).
  void SetClimaxEntries(const char* const* labels, const char16_t* const* texts) {
    climax_labels_ = labels;
    climax_texts_ = texts;
  }
  const char* const* GetClimaxLabels() const { return climax_labels_; }
  const char16_t* const* GetClimaxTexts() const { return climax_texts_; }
  // The question and spot records, which share the question text.
  struct Question {
    int32_t flag = 0, first = 0, second = 0, time = 0;
  };
  struct Spot {
    int32_t first = 0, value = 0;
  };
  Question question;
  Spot spot;
  const char16_t* question_text = nullptr;
  // The statement loop the story asked for: script number, first and last entry.
  int32_t statement_loop[3] = {};
  // The statement table of a debate kind (0 and 3 share one; kind 1 has one
  // per set 0-7): null for a kind without one, a set outside, or no memory.
  TrialStatementTable* GetStatementTable(int32_t kind, int32_t set);
  // The debate entries of kind 0-6 (null outside).
  TrialDebateEntries* GetDebateEntries(int32_t kind);

 private:
  class AreaSink;
  int32_t _LoadDebateStandIn(int32_t kind, int32_t a, int32_t b, int32_t c, int32_t flag);
  TrialDebateArea* _AreaOf(int32_t kind, int32_t lane);
  void _TakeCutins(int32_t kind, int32_t lane, const uint8_t* bytes, const DebateFileInfo& info);
  void _TakeTypeFile(const TrialDebateArea& area, const uint8_t* type_file);
  DebateDataPackages* debate_packages_ = nullptr;
  std::unique_ptr<DebateDataPackages> game_debate_packages_;
  std::unique_ptr<TrialFontHost> game_font_host_;
  DebateDataLoader loader_;
  CutinNames cutin_names_[kCutinKinds] = {};
  char name_[kNameSize] = {};
  DebateLoad debate_load_;
  const char16_t* scrum_texts_[2] = {};
  const char* const* climax_labels_ = nullptr;
  const char16_t* const* climax_texts_ = nullptr;
  std::unique_ptr<TrialStatementTable[]> statement_tables_;
  TrialDebateEntries debate_entries_[kDebateKinds];
  // ===== end of the story's trial modes

  // ===== The trial's phases (trial_controller_phases.cpp)
  // The frame takes the request word the story wrote (cleared). Person
  // selection (request 8) runs the trial manager's selection once it is
  // handed in (states 60-61): the chosen character's id, or "ChkTimeOut",
  // is the story's branch. Requests 17-19 wait for the story (states 94-96:
  // the debate preparation's briefing, its end, the timed question the HUD
  // asks) until the scene-end mark and the wait mark are both 0. A request
  // whose phase has no work of its own yet (the screen shatter) ends it on
  // the next frame where the story is held. A debate asked for (debate state
  // 1) is ready (4) on the next frame unless the fonts run their machine.
 public:
  static constexpr int32_t kPickCapacity = 16;
  static constexpr int32_t kDebateAsked = 1;
  static constexpr int32_t kDebateReady = 4;
  static constexpr int32_t kRequestPerson = 8;
  static constexpr int32_t kRequestTimedQuestion = 19;
  static constexpr int32_t kPhaseScriptWait = 94;  // 94, 95, 96 for requests 17, 18, 19
  struct WorkEnd {
    int32_t phase = 0;
    char pick[kPickCapacity] = {};  // the branch the story jumps to; empty: it goes on where it is held
  };
  // The end of the phase's work, once (false: none has ended).
  bool TakeWorkEnd(WorkEnd* out);
  // A request waits, a phase's work runs or its end has not been taken.
  bool IsWorking() const {
    return request != 0 || work_frames_ > 0 || work_ended_ || _IsClimaxWorking() || _IsResultWorking() ||
           _IsDebateWorking() || _IsMinigameWorking() || _IsScreenWorking() || _IsPhaseWorking();
  }
  // The story is held with nothing asked of the trial: `at_branch_end` when
  // a branch ran into its block's next marker. On the next frame the trial
  // lets the story go on: past the block's end ("ChkEnd") after a branch,
  // else where it is held.
  void ResumeHeldStory(bool at_branch_end);
  // The trial manager's person selection, which the courtroom steps; the
  // controller starts it and reads its answer. Without one a person
  // selection waits in state 60 for good (the story's mode refuses it).
  void SetPersonSelect(SaibanPersonSelect& select) { person_select_ = &select; }
  bool HasPersonSelect() const { return person_select_ != nullptr; }

 private:
  void _StepWork();
  void _StartWork(int32_t phase, const char* pick);
  bool _IsPhaseWorking() const;
  void _StepPersonSelect();
  void _StepScriptWait();
  int32_t work_frames_ = 0;
  int32_t work_phase_ = 0;
  char work_pick_[kPickCapacity] = {};
  bool work_ended_ = false;
  SaibanPersonSelect* person_select_ = nullptr;
  // ===== end of the trial's phases

  // ===== The debates (trial_controller_debates.cpp, trial_statement_players.cpp)
  // With a runner handed in, a debate request (1-6) takes the trial's road:
  // from state 2 through 16-18 (camera, fade) to the debate's states 19-54,
  // which wait for the fonts, load the HUD, start the runner, step the
  // statements every frame and report the runner's result as the branch the
  // story jumps to (a label number or "ChkTimeOut" / "ChkHeartZero"). Without
  // one the stand-in above ends each debate at once. On that road the fonts
  // run their machine once a font host is handed in (else the debate state
  // is ready on the next frame).
 public:
  void SetDebateRunner(TrialDebateRunner& runner) { runner_ = &runner; }
  void SetPhaseStory(TrialPhaseStory& story) { phase_story_ = &story; }
  void SetHudLink(TrialHudLink& hud) { hud_ = &hud; }
  void SetFontHost(TrialFontHost& host) { font_host_ = &host; }
  void SetSplitViewCameras(TrialSplitViewCameras& cameras) { split_cameras_ = &cameras; }
  void SetEffectWorld(TrialEffectWorld& world) { effect_world_ = &world; }
  TrialEffectSlots& GetEffectSlots() { return effect_slots_; }
  int32_t GetCurrentEffectSlot() const { return current_effect_slot_; }
  int32_t GetPreviousEffectSlot() const { return previous_effect_slot_; }
  // The services stepped before the state's work (effect slots, fonts, split view).
  void StepServices();
  // Before the scene deletes the controller: the effect slots' and cut-ins'
  // players, the fonts and their packages go; state and request 0.
  void Release();
  bool HasDebateRunner() const { return runner_ != nullptr; }
  // The areas the statement players walk (kinds 0 and 3 share one; the panic has one per lane).
  static constexpr int32_t kPanicLanes = 3;
  TrialDebateArea& NonstopArea() { return debates_->nonstop; }
  TrialDebateArea& RebuttalArea() { return debates_->rebuttal; }
  TrialDebateArea& PanicLane(int32_t lane) { return debates_->panic[lane >= 0 && lane < kPanicLanes ? lane : 0]; }
  TrialDebateArea& ScrumArea() { return debates_->scrum; }
  TrialSplitView& GetSplitView() { return split_view_; }
  // The split view's targets (the story's command and the rebuttal's gauge).
  void SetSplitView(TrialPoint centre, float angle_a, float angle_b, int32_t frames, float width_a, float width_b,
                    int32_t view, float offset_x, float offset_y);
  // Flag 1: the panic shows its lanes in one full-screen view (views 1 and 2 lose their targets).
  void SetOffscreenViews(int32_t flag);
  // The two divider labels of the panic's layout.
  void PlaceLaneLabels(const char* label);
  int32_t GetPanicBreakLane() const { return debates_->break_lane; }
  int32_t GetFocusLane() const { return debates_->focus_lane; }
  int32_t GetCurrentSpeaker() const { return debates_->speaker; }
  // One statement step of each player (the controller's loops call them).
  void StepNonstopStatement();
  void StepRebuttalStatement();
  void StepPanicStatement(int32_t lane);
  void StepScrumStatement();
  // The panic lanes' delayed voices and the focus (every running frame, before the lanes).
  void StepPanicVoices();

 private:
  struct DebateBlock {
    TrialDebateArea nonstop, rebuttal, panic[kPanicLanes], scrum, nico;
    int32_t break_lane = -1, break_counter = 0, break_armed = 0;
    int32_t heart_zero_wait = 0;
    int32_t focus_lane = -1, focus_candidate = 0, focus_counter = 0;
    int32_t speaker = -1;
    int32_t request = 0;  // the debate request being run (for the log)
    int32_t scrum_climax = 0;
    int32_t mark_reached = 0;  // the rebuttal reached the statement the right bullet answers
  };
  bool _StepDebates();
  // A debate runs (its waiting states excepted: the story plays its branch there).
  bool _IsDebateWorking() const;
  void _Dispatch();
  void _Jump(int32_t number);
  void _Label(const char* label);
  void _CloseDebate();
  void _EndRebuttal();
  void _StepNonstopStatements();
  void _StepPanicLanes();
  void _StepRebuttalToSectionEnd();
  void _StepNonstop();
  void _StartNonstopRunner(int32_t cylinder_mode, int32_t runner_mode);
  void _NonstopEnds(const char* label, bool end_runner);
  void _StepKokovekto();
  void _StepPanic();
  void _StepRebuttal();
  void _StepScrum();
  void _StartExchange();
  void _ScrumExchangeEnd();
  void _PanicBreakClosed();
  void _PanicViewsOff();
  int32_t _FontState() const { return debate_state; }
  // The fonts run their machine on the debates' road (a runner and a font host handed in).
  bool _FontsRun() const { return runner_ != nullptr && font_host_ != nullptr; }
  TrialPhaseStory& _Story();
  TrialHudLink& _Hud();
  TrialSplitViewCameras& _Cameras();
  void _SyncVoiceSpeed(TrialDebateArea& area, float speed);
  void _BreakLabels(int32_t lane);
  void _SetLaneSplit(const TrialStatementData& statement);
  // The statement's effect slot shown (trial_effect_slots.cpp) and the previous one taken down.
  void _ShowStatementEffect(const TrialStatementData& statement);
  void _TakeDownPreviousEffect();
  void _StepEffectSlotFive(const TrialDebateArea& area);
  int32_t current_effect_slot_ = -1;
  int32_t previous_effect_slot_ = -1;
  TrialDebateRunner* runner_ = nullptr;
  TrialPhaseStory* phase_story_ = nullptr;
  TrialHudLink* hud_ = nullptr;
  TrialFontHost* font_host_ = nullptr;
  TrialSplitViewCameras* split_cameras_ = nullptr;
  TrialEffectWorld* effect_world_ = nullptr;
  TrialFonts fonts_;
  TrialSplitView split_view_;
  TrialEffectSlots effect_slots_;
  std::unique_ptr<DebateBlock> debates_ = std::make_unique<DebateBlock>();
  // ===== end of the debates

  // ===== Cut-ins as the debates drive them (trial_controller_cutins.cpp)
  // The flash slots the owner hands in (none until then): the cut-ins and the
  // result screen play on them. The five start cut-ins and the refutation
  // cut-in's crack and break are named in
  // the text language of `cutin_story` (the game's unless a test gives its own). A package that can never load ends the
  // wait: its queries answer done and the story ends with its error line.
 public:
  void SetFlash(FlashSlots& flash) { flash_ = &flash; }
  void SetCutinStory(TrialCutinStory& story) { cutin_story_ = &story; }
  void StartCutinCommand(int32_t type) override;
  int32_t IsStartCutinState(int32_t query) override;
  void SetCutinCommand(int32_t variant, int32_t command) override;
  int32_t IsCutinReady() override;
  int32_t IsCutinDone() override;
  // 1 once a cut-in package could not be had (the story ends with its error
  // line): the debates stop waiting on it.
  int32_t IsCutinFailed() override { return cutin_failure_reported_ ? 1 : 0; }
  // The debate whose refutation plays (0 nonstop, 1 mass panic, 2 rebuttal,
  // 3 kokovekto, 4 scrum) and the view in which mass panic's shot counts (-1 none).
  int32_t cutin_kind = 0;
  int32_t panic_view = -1;
  // The truth bullet fired last (the cylinder writes it): 198 in the
  // kokovekto debate plays the agreement cut-in.
  int32_t fired_bullet = -1;
  // A cut-in name from the data is a format taking the language word: one
  // "%s" and no other '%'; false (nothing written) for any other.
  static bool FormatCutinName(const char* format, const char* word, char* out, size_t size);
  static constexpr int32_t kStartCutins = 5;
  int32_t GetStartCutinSlot(int32_t n) const { return n >= 0 && n < kStartCutins ? start_slots_[n] : -1; }

 private:
  struct RefuteCutin {
    int32_t variant = 0;
    int32_t cutin = -1, crack = -1, brk = -1;
    int32_t pending = -1;  // the part waiting to be shown once loaded (0 crack, 1 break; 2 the cut-in)
    int32_t shown = -1;    // the part shown last
    int32_t shown_calls = 0;
  };
  bool _CutinFailed(int32_t slot, const char* what);
  void _LoadRefuteCutin();
  int32_t _RefuteSlot(int32_t part) const {
    return part == 0 ? refute_.crack : part == 1 ? refute_.brk : part == 2 ? refute_.cutin : -1;
  }
  void _ShowPending();
  void _PlayCutin(int32_t slot, const char* label, int32_t priority);
  FlashSlots* flash_ = &NoFlashSlots();
  TrialCutinStory* cutin_story_ = &GameCutinStory();
  static TrialCutinStory& GameCutinStory();
  int32_t start_cutin_ = 0;
  int32_t start_slots_[kStartCutins] = {-1, -1, -1, -1, -1};
  RefuteCutin refute_;
  bool cutin_failure_reported_ = false;
  // ===== end of the cut-ins

  // ===== The closing-argument comic (trial_controller_climax.cpp)
  // Request 14 wants the comic; its runner sets up its links from what the
  // controller keeps (GetClimaxStory) and hands them in with StartClimax,
  // then steps it with the frame's input until it ends the phase's work: on
  // "10000" when solved (the cleared-phase counter up), "ChkTimeOut",
  // "ChkHeartZero", or where the story is held when it could not go on.
 public:
  static constexpr int32_t kRequestClimax = 14;
  ~TrialController();
  bool IsClimaxWanted() const { return climax_wanted_ && climax_ == nullptr; }
  ClimaxComicStory& GetClimaxStory();
  void StartClimax(std::unique_ptr<ClimaxComicFlash> flash, std::unique_ptr<ClimaxComicHost> host);
  void StepClimax(const ClimaxComicInput& input);
  // A replay scene for the story: the number label to jump to, once.
  bool TakeClimaxJump(int32_t* number);
  // The story ran a replay scene to its end (held at its block's next marker).
  bool IsClimaxSceneRunning() const { return climax_scene_ == 1; }
  void EndClimaxScene() { climax_scene_ = 2; }
  int32_t GetClimaxReplay() const { return climax_replay_; }
  // The comic could not go on: the line the story ends with, once.
  bool TakeClimaxError(char* out, size_t size);
  int32_t GetClearedPhases() const { return cleared_phases_; }
  // The hero variant the break animation shows (1: "hero_01.png"), and the
  // phase record the comic writes (0-49 of the trial in progress).
  int32_t hero_variant = 0;
  int32_t phase_record = 0;

 private:
  friend class TrialClimaxStory;
  bool _IsClimaxWorking() const { return climax_wanted_ || climax_ != nullptr; }
  bool climax_wanted_ = false;
  bool panic_windows_wanted_ = false;
  std::unique_ptr<ClimaxComicFlash> climax_flash_;
  std::unique_ptr<ClimaxComicHost> climax_host_;
  std::unique_ptr<ClimaxComic> climax_;
  std::unique_ptr<ClimaxComicStory> climax_story_;
  int32_t climax_jump_ = -1;
  int32_t climax_scene_ = 0;  // 1 running, 2 ended (the continue flag)
  int32_t climax_replay_ = 0;
  int32_t cleared_phases_ = 0;
  char climax_error_[160] = {};
  // ===== end of the closing-argument comic

  // ===== The trial's result screen (trial_controller_result.cpp)
  // Request 21 wants it; the story's runner hands in what it draws on
  // (StartResult), and the controller opens it for the save's chapter, steps
  // it with the frame's input until the player has left it, then ends the
  // phase's work where the story is held.
 public:
  static constexpr int32_t kRequestResult = 21;
  // Request 22: the panic's cut-in windows (the story's statements command
  // starts them on the HUD); the story is held until they have played out.
  static constexpr int32_t kRequestPanicWindows = 22;
  static constexpr int32_t kPhasePanicWindowsWait = 105;
  bool IsPanicWindowsWanted() const { return panic_windows_wanted_; }
  bool IsResultWanted() const { return result_wanted_ && result_ == nullptr; }
  void StartResult(std::unique_ptr<TrialResultHost> host);
  // Nothing to show the screen on or take the player's keys: the work ends at once.
  void SkipResult();
  void StepResult(const TrialResultInput& input);
  bool IsResultRunning() const { return result_ != nullptr; }

 private:
  bool _IsResultWorking() const { return result_wanted_ || result_ != nullptr; }
  bool result_wanted_ = false;
  std::unique_ptr<TrialResultHost> result_host_;
  std::unique_ptr<TrialResult> result_;
  // ===== end of the result screen

  // ===== The blocking minigames (trial_controller_minigames.cpp)
  // Requests 9-12 run the anagram (states 62-65), the brain drive (66-69),
  // the picture dig (70-73) and the argument battle (77-80) through the
  // minigame link: the screen captured, the courtroom suspended around the
  // blocking run and resumed black, the mascot's flag and collectible bit
  // recorded for a cleared game, the cleared-phase counter counted, and the
  // result jumped to ("trial: anagram -> 0"). Request 13, chapter 6's battle
  // in the courtroom (107-111), ends as a skip does until it is built.
 public:
  static constexpr int32_t kRequestAnagram = 9;
  static constexpr int32_t kRequestCourtBattle = 13;
  void SetMinigameLink(TrialMinigameLink& link) { minigame_link_ = &link; }
  // Kind 0 the anagram, picture dig and argument battle, 1 the climax comic, 2 the brain drive.
  void SuspendCourtroom(int32_t kind);
  void ResumeCourtroom(int32_t kind);

 private:
  bool _StepMinigames();
  bool _IsMinigameWorking() const;
  TrialMinigameLink& _Minigames();
  void _PrepareMinigame(TrialMinigameLink::Game game, bool fade);
  void _RunMinigame(TrialMinigameLink::Game game, int32_t kind);
  void _MinigameEnds(TrialMinigameLink::Game game);
  void _StepCourtBattle();
  TrialMinigameLink* minigame_link_ = nullptr;
  // ===== end of the blocking minigames

  // ===== Spot selection and the vote (trial_controller_screens.cpp)
  // Request 7 runs the trial manager's spot selection once it is handed in
  // (states 55-59: the selected spot, or "ChkTimeOut", is the story's
  // branch; the story's "SpotRestart" asks for 58, "SpotEnd" for 59).
  // Request 20 and the closing mode's vote commands (states 83-92) run the
  // vote screen through the vote link: made in 83, stepped in 84 while it
  // exists, page 0 (the vote) in 85-87, page 1 (the tally) in 88-90.
 public:
  static constexpr int32_t kRequestSpot = 7;
  static constexpr int32_t kRequestVote = 20;
  void SetSpotSelect(SpotSelectController& spot) { spot_select_ = &spot; }
  bool HasSpotSelect() const { return spot_select_ != nullptr; }
  void SetVoteLink(TrialVoteLink& vote) { vote_link_ = &vote; }
  bool HasVoteScreen() const { return vote_exists_; }
  // The vote pages' settings as last handed to the screen.
  struct VotePage {
    float position[4] = {}, rotation[4] = {}, scale[4] = {};
    int32_t priority_base = 0;
  };
  const VotePage& GetVotePage() const { return vote_page_; }

 private:
  bool _StepScreens();
  bool _IsScreenWorking() const;
  void _StepSpot();
  void _StepVote();
  void _ApplyVotePage(int32_t kind);
  void _DestroyVote();
  SpotSelectController* spot_select_ = nullptr;
  TrialVoteLink* vote_link_ = nullptr;
  bool vote_exists_ = false;
  VotePage vote_page_;
  char vote_pick_[kPickCapacity] = {};
  // ===== end of spot selection and the vote

  // ===== Courtroom ambience (trial_controller_ambience.cpp)
  // The mascots' idle poses (characters 21-25) while idle, the statement
  // lighting (the talk state is the lighting state), the lane speakers,
  // character 7's glide, the nico sub-event over the story's scene and the
  // courtroom ring, on the story the owner hands in (the base until then).
 public:
  static constexpr int32_t kIdleCharas = 5;
  static constexpr int32_t kFirstIdleChara = 21;
  static constexpr int32_t kIdleRowValues = 90;
  void SetAmbienceStory(TrialAmbienceStory& story) { ambience_ = &story; }
  void StepIdlePoses();
  void StepLighting();
  void SetLaneSpeaker(int32_t view);
  void SetGlideTarget(const float (&position)[3], int32_t frames);
  void StepGlide();
  int32_t SetSubEventMode(int32_t mode);
  void StepSubEvent();
  void StepNicoStatement();
  int32_t SetRingWanted(int32_t wanted);
  void StepRing();
  int32_t GetIdleTimer(int32_t i) const { return idle_timers_[i % kIdleCharas]; }
  int32_t GetIdleStep(int32_t i) const { return idle_steps_[i % kIdleCharas]; }
  int32_t GetLaneSpeaker(int32_t lane) const { return lane_speakers_[lane % 3]; }
  const float* GetGlideCurrent() const { return glide_current_; }
  const float* GetGlideTarget() const { return glide_target_; }
  int32_t GetSubEventMode() const { return sub_mode_; }
  int32_t GetRingState() const { return ring_state_; }
  TrialDebateArea& NicoArea() { return debates_->nico; }
  // Frames of the camera's blend after the speaker changed (the focus lane waits them out).
  int32_t camera_blend = 0;

 private:
  TrialAmbienceStory& _Ambience();
  TrialAmbienceStory* ambience_ = nullptr;
  int32_t idle_timers_[kIdleCharas] = {};
  int32_t idle_steps_[kIdleCharas] = {};
  int32_t lane_speakers_[3] = {-1, -1, -1};
  float glide_current_[3] = {};
  float glide_target_[3] = {};
  int32_t sub_mode_ = 0;
  int32_t sub_started_ = 0;
  int32_t ring_state_ = 0;
  // ===== end of the courtroom ambience
};
