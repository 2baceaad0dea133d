#pragma once
// What the trial controller's minigame phases ask of the game: the blocking
// minigames (a stage setter, a mascot-item setter, a run that returns when
// the game is over, the failed and mascot-caught flags), the screen capture
// before one, the courtroom suspended and resumed around it, and the story's
// records a caught mascot leaves. The minigames live in folders after this
// one, so the story runtime answers for them (WrdTrialMinigames).
//
// The base runs nothing: every minigame ends as a skip does (result 0, no
// mascot caught) and the courtroom calls do nothing. Tests derive from it.
#include <cstdint>

class TrialMinigameLink {
 public:
  enum Game : int32_t { kAnagram = 0, kBrainDrive = 1, kPictureDig = 2, kTheoryArming = 3 };
  virtual ~TrialMinigameLink() = default;

  // ---- The minigames' entry points (called in this order)
  virtual void SetMascotItem(Game /*game*/, int32_t /*allowed*/) {}
  virtual void SetStage(Game /*game*/, const char* /*name*/) {}
  // Blocks the logic thread, frame by frame, until the game has ended.
  virtual void Run(Game /*game*/) {}
  // 0 cleared or skipped, 1 lost.
  virtual int32_t GetResult(Game /*game*/) { return 0; }
  virtual int32_t WasMascotCaught(Game /*game*/) { return 0; }

  // ---- The screen and the courtroom around a blocking minigame
  // Captures the screen (waiting frame by frame) and freezes it.
  virtual void CaptureScreenForMinigame() {}
  // The characters' pending appearances end.
  virtual void SettleCharaSlots() {}
  // The stage with its postprocess, its placed objects and the object
  // models' stage parts, hidden (0) or shown again (1).
  virtual void SetStageShown(int32_t /*shown*/) {}
  // The characters marked visible are hidden (their marks cleared), or every
  // slot holding a model marked visible again.
  virtual void HideCharacters() {}
  virtual void ShowCharacters() {}
  virtual void ReleaseMenuScreens() {}
  virtual void CreateMenuScreens() {}
  // 5 the minigames' resident package, 2 the trial's.
  virtual void RequestModeResident(int32_t /*mode*/) {}
  // Views back as the courtroom draws them: view 0's target only, the screen
  // unfrozen, postprocess cleared, every game camera on.
  virtual void ResetViewTargets() {}
  virtual void WaitNextFrame() {}
  // One step of the screen fade (so a fade at speed 60 is black at once).
  virtual void UpdateFade() {}
  virtual void SetBgmId(int32_t /*id*/) {}
  // 0 normal, 1 while the brain drive or the chapter-6 battle runs.
  virtual void SetMessageWindowStyle(int32_t /*style*/) {}

  // ---- The story's records
  // The flag the last mode command named for the mascot (-1 none).
  virtual int32_t GetMinigameFlag() { return -1; }
  virtual int32_t GetFlag(int32_t /*n*/) { return 0; }
  virtual void SetFlag(int32_t /*n*/) {}
  virtual void SetCollectibleBit(int32_t /*bit*/) {}

  // ---- Chapter 6's battle in the courtroom, which the controller steps
  // itself. The base has none: it loads at once and is won at once.
  // Creates it and starts its load (the opponent: character 7's model).
  virtual void CreateCourtBattle() {}
  // One load step; true once loaded.
  virtual bool UpdateCourtBattleLoad() { return true; }
  virtual void StartCourtBattleIntro(int32_t /*frames*/) {}
  // Before the play: the opponent alone moves.
  virtual void UpdateCourtBattleOpponent() {}
  virtual void StartCourtBattle() {}
  // 0 running, 1 won, 2 lost, 3 time over.
  virtual int32_t StepCourtBattle() { return 1; }
  // Its tables released and the battle deleted.
  virtual void DestroyCourtBattle() {}
  // The battle's input-active flag, which the controller copies into the
  // story's help permission (none: 0).
  virtual int32_t GetCourtBattleInputActive() { return 0; }
};
