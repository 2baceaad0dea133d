#pragma once
// What the message window asks of the story runtime and of the sound manager.
// The story's side is installed by the script layer when it makes the facade;
// until then the window runs against these do-nothing answers (no skipping,
// no menu, text speed 8, nothing fails the story), which keeps the window
// testable on its own.
#include <cstdint>

class AdvMessageStory {
 public:
  virtual ~AdvMessageStory() = default;

  virtual void SetAutoMode(int32_t /*on*/) {}
  // The player's saved auto-mode option (the message scenes start in it and
  // keep every toggle there).
  virtual int32_t GetAutoModeOption() const { return 0; }
  virtual void SetAutoModeOption(int32_t /*on*/) {}
  virtual bool IsSkipping() const { return false; }
  virtual void SetMessageWaiting(int32_t /*on*/) {}
  virtual bool IsMessageWaiting() const { return false; }
  virtual bool IsWindowHidden() const { return false; }
  virtual void SetWindowHidden(int32_t /*on*/) {}
  // A menu over the story (backlog, handbook) or a scene being rebuilt.
  virtual bool IsMenuOpen() const { return false; }
  virtual bool IsRestoringScene() const { return false; }
  virtual void SetMessageShown(int32_t /*on*/) {}
  virtual void SetMessageProgress(int32_t /*value*/) {}
  virtual void ClearCharaEffects() {}
  // The protagonist's character id.
  virtual int32_t GetHeroId() const { return 0; }
  // 0 conversation window, 1 event window (2 in a message scene: the page
  // icon alone for a button wait).
  virtual int32_t GetWindowStyle() const { return 0; }
  virtual int32_t GetWindowLook() const { return 0; }
  // The window sits 400 pixels lower while the story's flag for it is set.
  virtual bool IsWindowLowered() const { return false; }
  // The player's text-speed option (1-10).
  virtual int32_t GetTextSpeed() const { return 8; }
  virtual const char* GetSavePointLabel() const { return ""; }
  // The game's text language (0-6); English unless the story says otherwise.
  virtual int32_t GetTextLanguage() const;
  // The voice cue that goes with the line being set ("" none).
  virtual const char* GetLineVoice() const { return ""; }
  // The adventure status displays' reaction voice still playing.
  virtual bool IsReactionVoiceBusy() const { return false; }
  // A fault that would hold the story for ever: the story ends with this line.
  virtual void FailStory(const char* text);
};

class AdvMessageSound {
 public:
  virtual ~AdvMessageSound() = default;
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}
  virtual bool IsVoicePlaying(const char* /*cue*/) const { return false; }
  virtual void StopAllVoices() {}
};

// The game sound manager's answers (nothing while it does not exist).
class AdvGameMessageSound final : public AdvMessageSound {
 public:
  void PlaySe(const char* cue, float volume) override;
  bool IsVoicePlaying(const char* cue) const override;
  void StopAllVoices() override;
};
