#pragma once
// What the trial's heads-up screens read of the game and the story: the save
// image's gauges and options, the running debate, the language and the
// story's speed. The base answers as a new game in English with no debate
// running (5 hearts and 5 stars, full), so a screen runs alone in tests and
// tools; the story installs the game's answers (GameTrialHudStory).
#include <cstdint>

// What the screens read of the player's input in one frame.
struct TrialHudInput {
  bool decide = false, decide_held = false;  // advance
  bool auto_toggle = false;                  // RB
  bool hide_toggle = false;                  // LB
  bool show = false;                         // LB, Y, B or A while hidden
  bool cancel_held = false;
  bool lb_held = false;
  bool up = false, down = false;  // with key repeat
  bool up_pressed = false, down_pressed = false;  // this frame only
  bool x = false, y = false, lb = false, rb = false;
  bool stick_up_held = false, stick_down_held = false;
};

class TrialHudStory {
 public:
  virtual ~TrialHudStory() = default;
  // The text language's code that fills the packages' "%s" ("US", "JP", ...).
  virtual const char* LanguageWord() const { return "US"; }
  // The trial gauges of the save image, in save points (20 a gauge unit).
  virtual int32_t Voice() const { return 10000; }
  virtual int32_t MaxVoice() const { return 10000; }
  virtual int32_t Concentration() const { return 10000; }
  virtual int32_t MaxConcentration() const { return 10000; }
  virtual void SetConcentration(int32_t /*value*/) {}
  virtual bool IsSkillEquipped(const char* /*label*/) const { return false; }
  // The running debate's kind (-1 none, 0 nonstop ... 4 scrum) and the time
  // scale it plays at, with the trial manager's slow and fast scales.
  virtual int32_t DebateKind() const { return -1; }
  virtual float DebateTimeScale() const { return 1.0f; }
  virtual float SlowTimeScale() const { return 0.5f; }
  virtual float FastTimeScale() const { return 2.0f; }
  // Moves the split views' divider to x (-960 to 960) as the rebuttal's gauge goes.
  virtual void MoveSplitDivider(float /*x*/) {}
  // The push prompt's glyph set (0-3), -1 to leave it this frame.
  virtual int32_t PromptGlyphSet() const { return -1; }
  // Text colour style `index` of the font system as r, g, b, a (0-1).
  virtual void TextColorStyle(int32_t /*index*/, float rgba[4]) const { rgba[0] = rgba[1] = rgba[2] = rgba[3] = 1.0f; }
  // The truth bullets: those the player holds (in save order, by id), those
  // loaded for the running debate, a bullet's jump label (its row of the
  // script's resource table 15) and the debate's right bullet (-1 none).
  virtual int32_t HeldBulletCount() const { return 0; }
  virtual int32_t HeldBullet(int32_t /*i*/) const { return -1; }
  virtual int32_t DebateBulletCount() const { return 0; }
  virtual int32_t DebateBullet(int32_t /*i*/) const { return -1; }
  virtual const char* BulletLabel(int32_t /*id*/) const { return nullptr; }
  virtual int32_t RightBullet() const { return -1; }
  virtual int32_t RetryCount() const { return 0; }
  // The bullet just fired (the trial controller keeps it).
  virtual void SetFiredBullet(int32_t /*id*/) {}
  // Moves the running script to a label (the cylinder's question).
  virtual void JumpToLabel(const char* /*label*/) {}
  // The story's menu permissions while the question runs, and the trial
  // fonts' release when it ends.
  virtual void AllowMenus(bool /*on*/) {}
  // The story's auto mode, as the conversation window's auto toggle sets it.
  virtual void SetAutoMode(bool /*on*/) {}
  virtual void ReleaseTrialFonts() {}
  // Clears the offscreen-view flag of the split views (the panic debate's cylinder).
  virtual void RestoreOffscreenViews() {}
  // The script's trial-mode variable.
  virtual int32_t TrialMode() const { return 0; }
  // The player's text speed option (1-10) and the current chapter's save number.
  virtual int32_t TextSpeedOption() const { return 5; }
  virtual int32_t ChapterNumber() const { return 1; }
  // The story's animation speed (6 and above fast-forwards).
  virtual float SpeedFactor() const { return 1.0f; }
  // Line `line` of the named text table (null when there is none).
  virtual const char16_t* Text(const char* /*table*/, int32_t /*line*/) const { return nullptr; }
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}
  // A voice cue (the panic debate's cut-in windows speak theirs): a handle, -1 none.
  virtual int32_t PlayVoice(const char* /*cue*/, float /*volume*/) { return -1; }
  virtual bool IsVoicePlaying() const { return false; }
  virtual void StopVoices() {}
  // The player's input of this frame (none by default).
  virtual TrialHudInput ReadInput() const { return {}; }
  // The conversation window's inputs of this frame: advance (pressed and
  // held), the auto toggle, hiding and showing the interface (none by default).
  virtual TrialHudInput ReadConversationInput() const { return {}; }

  // ---- What the conversation window reads and writes of the story.
  // The script state's window layout (0 conversation, 1 event), protagonist
  // set (0-4) and message status word (the window writes 2 busy, 4 advanced).
  virtual int32_t WindowLayout() const { return 0; }
  virtual int32_t ProtagonistSet() const { return 0; }
  virtual int32_t MessageStatus() const { return 0; }
  virtual void SetMessageStatus(int32_t /*status*/) {}
  virtual bool ScriptFlag(int32_t /*flag*/) const { return false; }
  // The script manager's menu-open and busy flags (no advance meanwhile) and
  // the two flags the window reports through.
  virtual bool IsMenuOpen() const { return false; }
  virtual bool IsBusy() const { return false; }
  virtual void SetMessageWaiting(bool /*on*/) {}
  virtual void SetLineComplete(bool /*on*/) {}
  // The trial controller's sub-event mode (3: no advance).
  virtual int32_t SubEventMode() const { return 0; }
  // Packages of the package manager: a pack by name, and a package inside a
  // loaded pack, which gets a name of its own written to `name` (false when
  // the pack lacks it: the picture stays hidden).
  virtual void RequestPackage(const char* /*name*/) {}
  virtual bool IsPackageLoaded(const char* /*name*/) const { return false; }
  virtual void ReleasePackage(const char* /*name*/) {}
  virtual bool RequestPackedPackage(const char* /*pack*/, const char* /*entry*/, char* /*name*/, int32_t /*size*/) {
    return false;
  }

  // ---- What the choice prompt and the retry window read and write.
  // The script's check byte of answer 0-3 (1 once that answer was confirmed).
  virtual bool ChoiceChecked(int32_t /*answer*/) const { return false; }
  virtual void SetChoiceChecked(int32_t /*answer*/, bool /*on*/) {}
  // The script's go-ahead for the answers' input (its variable 429 not 0).
  virtual bool ChoicesOpen() const { return true; }
  virtual bool IsWorldPaused() const { return false; }
  // The story's help and input permissions while a prompt loads and runs
  // (choosing), given back when it ends; the end of the script's choice.
  virtual void SetChoosing(bool /*on*/) {}
  virtual void EndChoice() {}
  // The common dialog's yes/no question; its answer once closed (1 yes).
  // Without a dialog the question is answered yes at once.
  virtual void OpenDialog(const char16_t* /*text*/) {}
  virtual bool IsDialogOpen() const { return false; }
  virtual int32_t DialogAnswer() const { return 1; }
  // One more retry in the current trial's results; the script's wait mark
  // that the retry window's command set, cleared so the script goes on.
  virtual void CountRetry() {}
  virtual void ClearScriptWait() {}
  // A line of the screens' progress (the retry window's cursor, choice and
  // confirmation) that the log shows and scripted input can wait on.
  virtual void Report(const char* /*line*/) {}

  // ---- What the cylinder's explanation reads and writes.
  // A bullet's upgrade state (0 first) and the package of its explanation
  // pictures (false: none); the pictures in a loaded package's texture list.
  virtual int32_t BulletUpgrade(int32_t /*id*/) const { return 0; }
  virtual bool BulletImagePackage(int32_t /*id*/, char* /*path*/, int32_t /*size*/) const { return false; }
  virtual int32_t PackagePictureCount(const char* /*name*/) const { return 0; }
  // The script manager's name of the bullet whose picture shows (null
  // clears it), its debate-menu flag and page, and the help permission.
  virtual void SetShownBullet(const char* /*name*/) {}
  virtual void SetDebateMenu(bool /*on*/) {}
  virtual void SetDebateMenuPage(int32_t /*page*/) {}
  virtual void AllowHelp(bool /*on*/) {}
  // The pad-help type setting (1 and 2 take the pad's guide lines).
  virtual int32_t PadHelpType() const { return 0; }
};

// The base's answers, for an owner without a story.
inline TrialHudStory& NoTrialHudStory() {
  static TrialHudStory none;
  return none;
}

