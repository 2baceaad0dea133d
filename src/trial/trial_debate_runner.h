#pragma once
// What the trial controller's debate phases drive and ask: the trial
// manager's debate runners (TrialDebateRunner) and the story runtime's
// values and services (TrialPhaseStory). Both bases do nothing: a runner
// that is never ready, a story with nothing open and a full voice gauge.
// The owner hands in the game's; tests hand in scripted fakes.
#include <cstdint>

// A runner's result record: the statement's lane, its result kind and label number.
struct TrialRunnerRecord {
  int32_t lane = 0;
  int32_t kind = 0;
  int32_t label = 0;
};

class TrialDebateRunner {
 public:
  // Which runner: the nonstop runner serves the nonstop, panic and kokovekto debates.
  enum Runner : int32_t { kNonstop = 0, kRebuttal = 2, kScrum = 4 };
  virtual ~TrialDebateRunner() = default;
  // Whether this runner plays `runner`'s debates; the controller keeps its
  // stand-in (the debate ends at once) for a request it does not serve.
  virtual bool Serves(int32_t /*runner*/) { return true; }
  // Nonstop runner modes: 0 nonstop, 1 panic, 2 kokovekto (0 for the others).
  virtual void Start(int32_t /*runner*/, int32_t /*mode*/) {}
  virtual bool IsReady(int32_t /*runner*/) { return false; }
  // 0 running; the codes by runner as the phases read them.
  virtual int32_t Result(int32_t /*runner*/) { return 0; }
  virtual bool IsRunning(int32_t /*runner*/) { return false; }
  virtual void End(int32_t /*runner*/) {}
  virtual TrialRunnerRecord GetRecord(int32_t /*runner*/) { return {}; }
  // 1.0 normally, 0.1 slowed, 2.0 fast.
  virtual float GetSpeed(int32_t /*runner*/) { return 1.0f; }

  // ---- Nonstop runner: statements and the panic's lanes
  // A statement handed over (its area's lane, index and position byte).
  virtual void Present(int32_t /*lane*/, int32_t /*statement*/, int32_t /*position*/) {}
  virtual void CutTo(int32_t /*lane*/, int32_t /*statement*/) {}
  // The panic's break signal, read and cleared.
  virtual bool TakeBreakSignal() { return false; }
  // The lane the aim points at, and the focused lane (-1 none).
  virtual int32_t GetAimLane() { return -1; }
  virtual int32_t GetFocusLane() { return -1; }

  // ---- Rebuttal runner
  virtual void Advance(int32_t /*command*/) {}
  virtual bool IsAdvanceDone() { return true; }

  // ---- Scrum runner
  virtual void StartOpening() {}
  virtual bool IsOpeningDone() { return true; }
  virtual void Run(int32_t /*command*/) {}
  virtual float GetRemainingTime() { return 0.0f; }
  virtual void EndExchange() {}
  virtual void StartClimax() {}
  // 2 won, 3 lost, else running.
  virtual int32_t GetClimaxResult() { return 0; }
  // The answer the player gave pair `pair` (a statement index; 2j + 1 is right).
  virtual int32_t GetPairAnswer(int32_t /*pair*/) { return -1; }
  virtual void ResetPairs(int32_t /*pairs*/) {}
};

class TrialPhaseStory {
 public:
  virtual ~TrialPhaseStory() = default;
  // The story's menu is open: a debate's state waits.
  virtual bool IsMenuOpen() { return false; }
  virtual int32_t GetVoice() { return 1; }
  virtual bool IsTransitionBusy() { return false; }
  // A fade to black at `speed`, and whether the fade manager is idle.
  virtual void FadeOut(float /*speed*/) {}
  virtual bool IsFadeIdle() { return true; }
  // The handbook and pause permissions, and the debate menu flag.
  virtual void AllowHandbookAndPause(int32_t /*allowed*/) {}
  virtual void SetDebateMenu(int32_t /*on*/) {}
  virtual void HideLoadingScreen() {}
  virtual void PlaySe(const char* /*cue*/) {}
  // The voices' speed (0.5, 1, 2).
  virtual void SetVoiceSpeed(float /*speed*/) {}
  virtual void PlayBgm(const char* /*name*/, int32_t /*id*/, float /*volume*/, int32_t /*frames*/) {}
  // The script state's split-view count (0-4) and the views' offscreen targets.
  virtual int32_t GetSplitCount() { return 0; }
  virtual void SetSplitCount(int32_t /*count*/) {}
  virtual void EnableViewTargets(int32_t /*on*/) {}
  virtual void SetViewTarget(int32_t /*view*/, int32_t /*exists*/) {}
  // A courtroom camera of `view` plays `pattern` aimed at `character`.
  virtual void PlayCourtCamera(int32_t /*view*/, int32_t /*character*/, int32_t /*pattern*/, float /*rate*/) {}
  virtual void SetCameraDirectorActive(int32_t /*on*/) {}
  // The parameter "SAIBAN_KAIWA_OUT" (a camera pattern), and the camera pattern
  // a panic lane's statements last asked for (kept in the script state).
  virtual int32_t GetConversationOutPattern() { return 0; }
  virtual int32_t GetLaneCameraPattern(int32_t /*lane*/) { return 0; }
  virtual void SetLaneCameraPattern(int32_t /*lane*/, int32_t /*pattern*/) {}
  virtual void SetCourtConversation(int32_t /*on*/) {}
  virtual void SetLightingId(int32_t /*id*/) {}
  // The script wait mark (the mode's hold) and the scene-end mark (the
  // external wait of a screen that holds the story); both 0: it may go on.
  virtual bool IsScriptWaiting() { return false; }
  virtual bool IsSceneEndWaiting() { return false; }
  virtual void ClearWait() {}
  virtual int32_t GetChapter() { return 1; }
  // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR".
  virtual int32_t GetTextLanguage() { return 1; }
  // The story's help permission (while 1 the pause button opens the help page).
  virtual void SetHelpAllowed(int32_t /*allowed*/) {}
};
