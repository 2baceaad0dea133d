#include "script/wrd_trial_links.h"

#include <new>

#include "files/package_manager.h"
#include "flash/flash_slots.h"
#include "flash/game_flash_manager.h"
#include "flash/game_sprite_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "tables/stx_table.h"
#include "text/game_font_sprite_manager.h"
#include "trial/camera_board_host.h"
#include "trial/debate_board_host.h"
#include "trial/font_statement_sprites.h"
#include "trial/game_nonstop_debate_court.h"
#include "trial/game_rebuttal_runner.h"
#include "trial/game_scrum_runner.h"
#include "trial/game_trial_debate_runner.h"
#include "trial/rebuttal_game_host.h"
#include "trial/scrum_debate_court.h"
#include "trial/trial_runner_set.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_person_select.h"
#include "trial/spot_select.h"
#include "trial/trial_controller.h"
#include "trial/trial_sound_calls.h"
#include "trial_hud/game_bullet_plate_host.h"
#include "trial_hud/game_scrum_hud_host.h"
#include "trial_hud/trial_hud.h"
#include "trial_hud/vote_screen_link.h"
#include "script/wrd_script_manager.h"
#include "world/characters/camera_manager.h"

namespace {

// The split views' quads move the courtroom cameras' screen and display rectangles at once.
class GameSplitViewCameras final : public TrialSplitViewCameras {
 public:
  void SetScreenQuad(int32_t camera, const TrialQuad& quad) override {
    float points[GameCamera::kRectWords];
    if (GameCamera* c = _Camera(camera, quad, points)) c->TweenScreenQuad(points, 0, 0);
  }
  void SetViewQuad(int32_t camera, const TrialQuad& quad) override {
    float points[GameCamera::kRectWords];
    if (GameCamera* c = _Camera(camera, quad, points)) c->TweenSourceQuad(points, 0, 0);
  }

 private:
  static GameCamera* _Camera(int32_t camera, const TrialQuad& quad, float (&points)[GameCamera::kRectWords]) {
    CameraManager* cameras = CameraManager::GetInstance();
    GameCamera* c = cameras != nullptr ? cameras->GetCamera(camera) : nullptr;
    for (int32_t i = 0; i < 4; ++i) {
      points[2 * i] = quad.corner[i].x;
      points[2 * i + 1] = quad.corner[i].y;
    }
    return c;
  }
};

// The effect slots turn with view 0's camera; the speakers' models are not asked yet.
class GameEffectWorld final : public TrialEffectWorld {
 public:
  float GetCameraYaw() override {
    CameraManager* cameras = CameraManager::GetInstance();
    GameCamera* c = cameras != nullptr ? cameras->GetCamera(0) : nullptr;
    return c != nullptr ? c->GetLookAtYaw() : 0.0f;
  }
};

}  // namespace

// The vote's flag (157, set while the vote runs) and the running script's name.
class WrdTrialLinks::Vote final : public VoteScreenLink {
 public:
  explicit Vote(WrdScriptManager& manager) : VoteScreenLink(GameFlashManager::GetSlots(), host_), manager_(manager) {}
  void SetVoteFlag(int32_t on) override { manager_.SetFlag(kVoteFlag, on); }
  const char* GetScriptName() override {
    const WrdScriptState* state = manager_.GetWorkingState();
    if (state == nullptr || state->depth >= kWrdDepthCount) return "";
    return state->script_file[state->depth];
  }

 private:
  static constexpr int32_t kVoteFlag = 157;
  GameVoteScreenHost host_;
  WrdScriptManager& manager_;
};

struct WrdTrialLinks::GameParts {
  GameParts(const PadInputManager& input, SaibanManager& court, GameFontSpriteManager& fonts,
            const StxTableSet& texts, GameSoundManager& sound)
      : court_view(court, fonts, texts), sprites(fonts), sounds(sound), rebuttal_host(input, sound, court),
        scrum_court(court) {}
  GameNonstopDebateCourt court_view;
  FontStatementSprites sprites;
  GameTrialSoundCalls sounds;
  GameSplitViewCameras cameras;
  // The statements' views: where the split views put the cameras.
  CameraBoardHost board_host;
  GameEffectWorld effects;
  GameRebuttalHost rebuttal_host;
  GameScrumDebateCourt scrum_court;
  // The rebuttal and scrum runners beside the nonstop one, handed to the controller as one.
  std::unique_ptr<GameRebuttalRunner> rebuttal;
  std::unique_ptr<GameScrumRunner> scrum;
  std::unique_ptr<TrialRunnerSet> runners;
  // The scrum HUD's view of the scrum runner and the controller, and the HUD
  // that holds it (handed the do-nothing host back before these go).
  std::unique_ptr<GameScrumHudHost> scrum_hud_host;
  TrialHud* scrum_hud = nullptr;
};

WrdTrialLinks::WrdTrialLinks(WrdScriptManager& manager)
    : hud_story_(manager), phase_story_(manager), minigames_(manager), ambience_(manager), vote_(std::make_unique<Vote>(manager)),
      save_and_end_(manager) {}

WrdTrialLinks::~WrdTrialLinks() { Release(); }

TrialHud* WrdTrialLinks::MakeHud() {
  // The HUD's screens play on the game's flash slots (a package the data
  // lacks is logged once and its player left out); the question's
  // explanation prints in the font manager's items.
  return new (std::nothrow) TrialHud(GameFlashManager::GetSlots(), hud_story_, TrialHud::NoTruthBulletDraw(), scroll_texts_);
}

void WrdTrialLinks::Install(TrialController& trial, TrialHud& hud) {
  trial.SetPhaseStory(phase_story_);
  trial.SetAmbienceStory(ambience_);
  trial.SetHudLink(hud);
  hud.SetSaveAndEndHost(save_and_end_);
  const PadInputManager* input = PadInputManager::GetInstance();
  SaibanManager* court = SaibanManager::GetInstance();
  GameFontSpriteManager* fonts = GameFontSpriteManager::GetInstance();
  const StxTableSet* texts = StxTableSet::GetInstance();
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (input == nullptr || court == nullptr || fonts == nullptr || texts == nullptr || sound == nullptr) return;
  trial.SetMinigameLink(minigames_);
  trial.SetVoteLink(*vote_);
  // Spot selection is the trial manager's; it draws the HUD's time and the controller's time-up.
  if (SpotSelectController* spot = court->GetSpotSelect()) {
    spot->SetLinks(hud, trial);
    trial.SetSpotSelect(*spot);
    spot_select_ = spot;
    selection_hud_ = &hud;
  }
  // Person selection is the trial manager's too, with the same links.
  if (SaibanPersonSelect* person = court->GetPersonSelect()) {
    person->SetLinks(hud, trial);
    trial.SetPersonSelect(*person);
    person_select_ = person;
    selection_hud_ = &hud;
  }
  parts_.reset(new (std::nothrow) GameParts(*input, *court, *fonts, *texts, *sound));
  if (parts_ == nullptr) return;
  const NonstopDebateLinks links{*input, hud, trial, parts_->sounds, parts_->court_view, parts_->sprites,
                                 parts_->board_host};
  runner_.reset(new (std::nothrow) GameTrialDebateRunner(trial, links));
  if (runner_ == nullptr) {
    KtLog(KtLogLevel::kError, "trial: no memory for the debate runner; the debates end at once");
    return;
  }
  trial.SetSplitViewCameras(parts_->cameras);
  trial.SetEffectWorld(parts_->effects);
  trial.SetDebateRunner(*runner_);
  _InstallRebuttalAndScrum(trial, hud, *fonts, *texts);
}

void WrdTrialLinks::_InstallRebuttalAndScrum(TrialController& trial, TrialHud& hud, GameFontSpriteManager& fonts,
                                             const StxTableSet& texts) {
  GameParts& p = *parts_;
  const RebuttalShowdownParts rebuttal{hud, trial, p.rebuttal_host, p.sprites, DefaultDebateBoardHost(), fonts, texts};
  const ScrumDebateLinks scrum{hud, trial, p.sounds, p.scrum_court, p.sprites, DefaultDebateBoardHost()};
  p.rebuttal.reset(new (std::nothrow) GameRebuttalRunner(trial, rebuttal));
  p.scrum.reset(new (std::nothrow) GameScrumRunner(trial, *PadInputManager::GetInstance(), scrum));
  if (p.rebuttal == nullptr || p.scrum == nullptr) return;  // the nonstop road alone
  p.runners.reset(new (std::nothrow) TrialRunnerSet(*runner_, *p.rebuttal, *p.scrum));
  if (p.runners != nullptr) trial.SetDebateRunner(*p.runners);
  PackageManager* packages = PackageManager::GetInstance();
  GameSpriteManager* sprites = GameSpriteManager::GetInstance();
  if (swords_ == nullptr && packages != nullptr && sprites != nullptr)
    swords_.reset(new (std::nothrow) GameBulletPlateHost(hud_story_, *packages, *sprites, fonts));
  if (swords_ != nullptr) hud.SetSwordHost(*swords_);
  p.scrum_hud_host.reset(new (std::nothrow) GameScrumHudHost(hud_story_, trial, *p.scrum));
  if (p.scrum_hud_host == nullptr) return;
  hud.SetScrumHost(*p.scrum_hud_host);
  p.scrum_hud = &hud;
}

void WrdTrialLinks::Update() {
  if (runner_ != nullptr) runner_->Update();
  if (parts_ != nullptr && parts_->rebuttal != nullptr) parts_->rebuttal->Update();
  if (parts_ != nullptr && parts_->scrum != nullptr) parts_->scrum->Update();
}

void WrdTrialLinks::Release() {
  // The trial manager's selections outlive the scene's HUD and controller.
  // The manager may have gone first (a reset): then so have they.
  SaibanManager* court = SaibanManager::GetInstance();
  if (court != nullptr && selection_hud_ != nullptr) {
    if (spot_select_ != nullptr && court->GetSpotSelect() == spot_select_) spot_select_->ReleaseLinks(*selection_hud_);
    if (person_select_ != nullptr && court->GetPersonSelect() == person_select_)
      person_select_->ReleaseLinks(*selection_hud_);
  }
  spot_select_ = nullptr;
  person_select_ = nullptr;
  selection_hud_ = nullptr;
  if (parts_ != nullptr && parts_->scrum_hud != nullptr) {
    // Its players and pictures go back through the game's host while it is here.
    parts_->scrum_hud->Scrum().Release();
    parts_->scrum_hud->SetScrumHost(NoScrumHudHost());
    parts_->scrum_hud = nullptr;
  }
  if (parts_ != nullptr) {
    parts_->runners.reset();
    parts_->scrum.reset();
    parts_->rebuttal.reset();
  }
  runner_.reset();
  parts_.reset();
}
