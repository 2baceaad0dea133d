#pragma once
// What the adventure status displays read of the story and the game, and the
// music's visualiser levels. Each answers with nothing going on by default
// (no music, level 0, no speaker to react to, no sound), so the displays run
// alone in tests and tools; the story installs its own.
#include <cstdint>

// What the displays read of the player's input in one frame.
struct AdvStatusInput {
  float stick_x = 0.0f, stick_y = 0.0f;  // the drag or stick vector
  bool reaction_decide = false;          // decide, Y or mouse button 1
  bool cancel = false;
};

class AdvStatusStory {
 public:
  virtual ~AdvStatusStory() = default;
  // The text language's word that fills the packages' "%s" ("US", "JP", ...).
  virtual const char* LanguageWord() const { return "US"; }
  // Time of day (0 day, 1 night, 2 close), the display variant and the
  // chapter (10 for the casino's and the event stories).
  virtual int32_t TimeOfDay() const { return 0; }
  virtual int32_t DisplayVariant() const { return 0; }
  virtual int32_t Chapter() const { return 0; }
  // The music title's line of the "Bgm" text table, -1 none.
  virtual int32_t MusicTitleId() const { return -1; }
  // The level the story shows the player, which a level-up moves to the saved one.
  virtual int32_t ShownLevel() const { return 0; }
  virtual void SetShownLevel(int32_t /*level*/) {}
  virtual int32_t SavedLevel() const { return 0; }
  virtual int32_t Experience() const { return 0; }
  // The experience at which `level` is reached.
  virtual int32_t LevelExperience(int32_t /*level*/) const { return 0; }
  virtual int64_t CasinoCoins() const { return 0; }
  // The player has hidden the adventure UI.
  virtual bool IsUiHidden() const { return false; }
  // The stick moves nothing: the world paused, exploring, or the story's lock.
  virtual bool IsStickLocked() const { return false; }
  // The story's fast-forward factor (1 at normal speed).
  virtual float SpeedFactor() const { return 1.0f; }
  // Holds the story for that many more frames.
  virtual void AddWait(int32_t /*frames*/) {}
  // Line `line` of the text table named (null when there is none).
  virtual const char16_t* Text(const char* /*table*/, int32_t /*line*/) const { return nullptr; }
  // The speakers: the last named one, the current one (998 nobody), the player's character.
  virtual int32_t LastNamedSpeaker() const { return 0; }
  virtual int32_t CurrentSpeaker() const { return 998; }
  virtual int32_t PlayerCharacter() const { return 0; }
  // Answer 0-15 of the reaction ring: its "ReactionVoice" line and voice cue.
  virtual int32_t ReactionLine(int32_t /*answer*/) const { return -1; }
  virtual const char* ReactionVoice(int32_t /*answer*/) const { return ""; }
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}
  virtual void PlayVoice(const char* /*cue*/, float /*volume*/) {}
  virtual bool IsVoicePlaying(const char* /*cue*/) const { return false; }
  // The player's input of this frame (none by default).
  virtual AdvStatusInput ReadInput() const { return {}; }
};

