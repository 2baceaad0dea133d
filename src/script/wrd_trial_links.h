#pragma once
// WrdTrialLinks: what a trial scene's controller and HUD work on in the game,
// made with the scene and kept while it lasts: the HUD's and the phases'
// views of the story, and the debate runner over the game's managers (the
// pad, the courtroom, the font sprites, the text tables, the sound manager)
// with the courtroom cameras the split views move. Without those managers
// (tools, tests of the story alone) no runner is made and the controller
// keeps its stand-in, which ends each debate at once.
#include <memory>

#include "script/wrd_save_and_end_host.h"
#include "script/wrd_trial_hud_story.h"
#include "script/wrd_trial_minigames.h"
#include "script/wrd_trial_ambience_story.h"
#include "script/wrd_trial_phase_story.h"
#include "trial_hud/game_text_scroll_item.h"

class GameBulletPlateHost;
class GameFontSpriteManager;
class GameTrialDebateRunner;
class SaibanPersonSelect;
class SpotSelectController;
class StxTableSet;
class TrialController;
class TrialHud;
class WrdScriptManager;

class WrdTrialLinks {
 public:
  explicit WrdTrialLinks(WrdScriptManager& manager);
  ~WrdTrialLinks();
  WrdTrialLinks(const WrdTrialLinks&) = delete;
  WrdTrialLinks& operator=(const WrdTrialLinks&) = delete;

  // The HUD over this scene's story (the caller owns it).
  TrialHud* MakeHud();
  // Hands the controller the phases' story, the HUD and, where the game's
  // managers exist, the minigames and the runner with the split views'
  // cameras and the effect world.
  void Install(TrialController& trial, TrialHud& hud);
  // Before the controller's frame: one logic frame of the running debate.
  void Update();
  // The scene ends: the runner goes before the controller it reads.
  void Release();
  GameTrialDebateRunner* GetRunner() { return runner_.get(); }

 private:
  struct GameParts;
  void _InstallRebuttalAndScrum(TrialController& trial, TrialHud& hud, GameFontSpriteManager& fonts,
                                const StxTableSet& texts);
  WrdTrialHudStory hud_story_;
  // The truth-bullet question's explanation text, in the font manager's items.
  GameTextScrollItem scroll_texts_;
  WrdTrialPhaseStory phase_story_;
  WrdTrialMinigames minigames_;
  WrdTrialAmbienceStory ambience_;
  std::unique_ptr<GameParts> parts_;
  // The vote screen on the game's flash slots, with the story's flag and script name.
  class Vote;
  std::unique_ptr<Vote> vote_;
  std::unique_ptr<GameTrialDebateRunner> runner_;
  // The save-and-end window's save, fade and end of the story.
  WrdSaveAndEndHost save_and_end_;
  // The rebuttal's swords drawn with the game's sprites; it outlives the HUD
  // (the links go after it), whose sword list may still hold it.
  std::unique_ptr<GameBulletPlateHost> swords_;
  // The trial manager's spot and person selections, handed this scene's
  // HUD; given the do-nothing links back at the release.
  SpotSelectController* spot_select_ = nullptr;
  TrialHud* selection_hud_ = nullptr;
  SaibanPersonSelect* person_select_ = nullptr;
};
