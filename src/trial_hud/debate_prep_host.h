#pragma once
// What the debate preparation screen reads and drives of the game besides its
// seven flash players: the text language and chapter, the briefing's texts,
// the keys, sounds, the chapter's background package, the button guide and
// the three screens the menu opens (skills, handbook, difficulty). The base
// is a new game in English in chapter 1 with no keys, every package loaded at
// once and each neighbouring screen done as soon as it is opened; tests
// derive from it. GameDebatePrepHost is the game's.
#include <cstdint>

#include "trial_hud/debate_prep_menu.h"

class TechouMenu;

class DebatePrepHost {
 public:
  virtual ~DebatePrepHost() = default;
  // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR"; its code fills "%s".
  virtual int32_t TextLanguage() const { return 2; }
  virtual const char* LanguageWord() const { return "US"; }
  // The save number of the current chapter.
  virtual int32_t ChapterNumber() const { return 1; }
  // Line `line` of the named text table (null when there is none).
  virtual const char16_t* Text(const char* /*table*/, int32_t /*line*/) const { return nullptr; }
  virtual DebatePrepInput ReadInput() const { return {}; }
  // LB or RB held: the explanation runs faster.
  virtual bool IsShoulderHeld() const { return false; }
  virtual void PlaySe(const char* /*cue*/) {}
  virtual bool IsAnySePlaying() const { return false; }
  // The current trial's results cleared (a first briefing's begin).
  virtual void ClearTrialResults() {}
  virtual void SetWorldPaused(bool /*on*/) {}

  // The chapter's background package.
  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return true; }
  virtual void ReleasePackage(const char* /*path*/) {}

  // The button guide.
  virtual void LoadGuide() {}
  virtual bool IsGuideReady() const { return true; }
  virtual void ReleaseGuide() {}

  // The difficulty panel: loaded with the screen, stepped every frame, opened
  // from the menu (busy while the player chooses), closed at the end.
  virtual void LoadDifficultyPanel() {}
  virtual bool IsDifficultyPanelLoaded() const { return true; }
  virtual void StepDifficultyPanel() {}
  virtual void OpenDifficultyPanel() {}
  virtual bool IsDifficultyPanelBusy() const { return false; }
  virtual void CloseDifficultyPanel() {}

  // The handbook's skill screen.
  virtual void OpenSkillScreen() {}
  virtual bool IsSkillScreenDone() { return true; }

  // The handbook, and whether it closed with its request to leave the story.
  virtual void OpenHandbook() {}
  virtual bool IsHandbookOpen() { return false; }
  virtual bool HandbookLeftStory() const { return false; }

  // A line of the screen's progress for the log and scripted input.
  virtual void Report(const char* /*line*/) {}
};

// The game's: the pad, the sound manager, the loaded text tables, the package
// manager, the common guide, the handbook the scene keeps (none: the item
// closes at once), the save image's trial results and the world's pause. The
// handbook's skill screen and the difficulty panel are not in the game yet:
// they count as done at once. A background package that cannot load is
// reported and the briefing goes on without its picture.
class GameDebatePrepHost final : public DebatePrepHost {
 public:
  // The chapter when the save names none (a story run started on a script).
  GameDebatePrepHost(TechouMenu* handbook, int32_t fallback_chapter)
      : handbook_(handbook), fallback_chapter_(fallback_chapter) {}
  int32_t TextLanguage() const override;
  const char* LanguageWord() const override;
  int32_t ChapterNumber() const override;
  const char16_t* Text(const char* table, int32_t line) const override;
  DebatePrepInput ReadInput() const override;
  bool IsShoulderHeld() const override;
  void PlaySe(const char* cue) override;
  bool IsAnySePlaying() const override;
  void ClearTrialResults() override;
  void SetWorldPaused(bool on) override;
  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  void ReleasePackage(const char* path) override;
  void LoadGuide() override;
  bool IsGuideReady() const override;
  void ReleaseGuide() override;
  void OpenHandbook() override;
  bool IsHandbookOpen() override;
  bool HandbookLeftStory() const override { return left_story_; }
  void Report(const char* line) override;

 private:
  TechouMenu* handbook_;
  int32_t fallback_chapter_;
  bool left_story_ = false;
  bool background_failed_ = false;
};
