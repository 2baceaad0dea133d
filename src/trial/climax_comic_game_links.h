#pragma once
// The closing-argument comic's links in the game: its slots on the game's
// flash manager with the piece pictures of their package, and the save,
// the tables and the sound manager behind its host. What the trial
// controller keeps (phase, hero variant, replay and continue flags, the
// story's jumps) comes through ClimaxComicStory, which the controller
// implements; the screen effects and the start cut-in keep the base's
// do-nothing behaviour until their owners are handed in.
#include <cstdint>

#include "trial/climax_comic_links.h"

class GameFlashManager;
class GameSoundManager;
class PackageManager;

class GameClimaxComicFlash final : public ClimaxComicFlash {
 public:
  GameClimaxComicFlash(GameFlashManager& flash, PackageManager& packages) : flash_(flash), packages_(packages) {}
  ~GameClimaxComicFlash() override;

  void Load(int32_t slot, const char* package) override;
  void CreateCopy(int32_t slot, int32_t source, const char* name) override;
  int32_t IsLoaded(int32_t slot) override;
  int32_t IsFailed(int32_t slot) override;
  void SetUp(int32_t slot, int32_t priority, int32_t in_3d, int32_t clip) override;
  void Release(int32_t slot) override;
  void LoadPieces(const char* package, int32_t chapter, int32_t count) override;
  int32_t ArePiecesLoaded() override;
  int32_t ArePiecesFailed() override;
  void ReleasePieces() override;
  void Play(int32_t slot, const char* label) override;
  int32_t IsPlayEnd(int32_t slot) override;
  void Play3D(int32_t slot, const char* label) override;
  int32_t Is3DEnd(int32_t slot) override;
  void SetPosition(int32_t slot, float x, float y) override;
  void SetScale(int32_t slot, float x, float y) override;
  void SetRotation(int32_t slot, float degrees) override;
  void SetPriority(int32_t slot, int32_t priority) override;
  void SetLayer(int32_t slot, int32_t layer) override;
  void TextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source) override;
  void ShowPart(int32_t slot, const char* part, int32_t visible) override;
  void SetPartPosition(int32_t slot, const char* part, float x, float y) override;
  void SetPartPicture(int32_t slot, const char* part, const char* picture) override;
  void SetPartGlyph(int32_t slot, const char* part, int32_t glyph) override;
  void SetPartPiece(int32_t slot, const char* part, int32_t piece) override;
  void SetText(int32_t slot, const char* key, const char16_t* text) override;
  bool Project(int32_t slot, float x, float y, float out[2]) override;

 private:
  static constexpr int32_t kSlots = 27;
  int32_t _Live(int32_t slot) const;  // the manager's slot once loaded, else -1

  GameFlashManager& flash_;
  PackageManager& packages_;
  int32_t ids_[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  float positions_[kSlots][2] = {};
  char pieces_[96] = {};
  int32_t chapter_ = 0;
};

// What the trial controller keeps for the comic (the base: nobody keeps it).
class ClimaxComicStory {
 public:
  virtual ~ClimaxComicStory() = default;
  virtual TrialPhaseRecord* PhaseRecord() = 0;
  virtual int32_t HeroVariant() { return 0; }
  virtual void SetReplay(int32_t /*on*/) {}
  virtual int32_t TakeSceneDone() { return 1; }
  virtual void JumpToNumberLabel(int32_t /*number*/) {}
  virtual void StoryError(const char* /*line*/) {}
};

class GameClimaxComicHost final : public ClimaxComicHost {
 public:
  GameClimaxComicHost(GameSoundManager& sound, PackageManager& packages, ClimaxComicStory& story, int32_t language)
      : sound_(sound), packages_(packages), story_(story), language_(language) {}
  ~GameClimaxComicHost() override;

  int32_t ChapterNumber() override;
  int32_t GetVoice() override;
  void SubVoice(int32_t damage) override;
  int32_t GetMaxVoice() override;
  int32_t FirstDifficulty() override;
  int32_t SecondDifficulty() override;
  int32_t SkillChange(const char* skill) override;
  TrialPhaseRecord* PhaseRecord() override { return story_.PhaseRecord(); }
  int32_t Random31() override;
  const char* LanguageWord() override;
  void LockText(int32_t count, char16_t* out, int32_t capacity) override;
  int32_t LoadData(const char* file, uint8_t* out, int32_t capacity, int32_t* size) override;
  void ReleaseData() override;
  void PlaySe(const char* cue) override;
  void PlayVoice(const char* cue) override;
  void PlayBgm(const char* cue, float volume) override;
  int32_t HeroVariant() override { return story_.HeroVariant(); }
  void SetReplay(int32_t on) override { story_.SetReplay(on); }
  int32_t TakeSceneDone() override { return story_.TakeSceneDone(); }
  void JumpToNumberLabel(int32_t number) override { story_.JumpToNumberLabel(number); }
  void StoryError(const char* line) override { story_.StoryError(line); }
  void Report(const char* event) override;

 private:
  GameSoundManager& sound_;
  PackageManager& packages_;
  ClimaxComicStory& story_;
  int32_t language_;
  bool data_requested_ = false;
};

class PadInputManager;
// The frame's hands from the game's input actions.
ClimaxComicInput ReadClimaxComicInput(const PadInputManager& pad);
