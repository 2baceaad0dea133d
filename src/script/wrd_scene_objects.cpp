// The scene objects of the scene kind in effect: made and deleted as the
// story run builds and tears its scenes down, the menus a scene keeps while it
// runs and gives up around a side game, the screens commands open, and the end
// of the scene controllers.
#include "script/wrd_scene_objects.h"

#include <memory>
#include <new>

#include "adventure/adv_flash_ui.h"
#include "adventure/adv_pictures.h"
#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "adventure/adv_ui_sound.h"
#include "adventure/adv_ui_manager.h"
#include "kernel/log.h"
#include "media/game_sound_manager.h"
#include "menus/mode_dialog.h"
#include "menus/save_load_screen.h"
#include "menus/save_point_prompt.h"
#include "menus/techou_menu.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_trial_links.h"
#include "trial/trial_controller.h"
#include "trial_hud/debate_prep_screen.h"
#include "trial_hud/trial_hud.h"
#include "world/exploration/tansaku_manager.h"

AdvBacklog* WrdSceneObjects::GetBacklog() {
  if (backlog_ == nullptr)
    backlog_ = new (std::nothrow) AdvBacklog(GameFlashManager::GetSlots(), AdvUiSound::Game(), backlog_story_);
  return backlog_;
}

WrdSceneObjects::~WrdSceneObjects() {
  delete backlog_;
  DeleteSceneControllers();
  DeleteProgWorldController();
  DeleteAdvUi();
  DeleteTrialScene();
  DeleteDebatePrep();
  DeleteChapterEndDialog();
  DeleteSavePointPrompt();
  delete mode_dialog_;
  mode_dialog_ = nullptr;
  CloseMenus();
  DeleteFlashUi();
}

int32_t WrdSceneObjects::GetMessageWindowSlot(int32_t view) const {
  if (adv_ui_ == nullptr || view < 0 || view > 2) return -1;
  return adv_ui_->GetMessageWindowSlot(view);
}

void WrdSceneObjects::CreateFlashUi() {
  if (flash_ui_ != nullptr) return;
  // With the game's flash players the layers show; without them (the story
  // run in tools and tests) each element counts as shown at once.
  if (GameFlashManager::GetInstance() != nullptr) {
    flash_ui_ = new (std::nothrow) AdvFlashUi(GameFlashManager::GetSlots(), program_story_, AdvPictures::Game());
  } else {
    flash_ui_ = new (std::nothrow) AdvFlashUi;
  }
}

void WrdSceneObjects::DeleteFlashUi() {
  delete flash_ui_;
  flash_ui_ = nullptr;
}

void WrdSceneObjects::CreateSceneController(int32_t kind) {
  if (kind == 1 && adv_scene_ == nullptr) {
    adv_scene_ = new (std::nothrow) AdvSceneController(&manager_);
    if (adv_scene_ != nullptr) adv_scene_->phase = 1;
  }
  if (kind == 3 && vodeza_scene_ == nullptr) {
    vodeza_scene_ = new (std::nothrow) VodezaSceneController(&manager_);
    if (vodeza_scene_ != nullptr) vodeza_scene_->phase = 1;
  }
}

void WrdSceneObjects::DeleteDebatePrep() {
  delete debate_prep_;
  debate_prep_ = nullptr;
}

void WrdSceneObjects::DeleteChapterEndDialog() {
  delete chapter_end_dialog_;
  chapter_end_dialog_ = nullptr;
}

void WrdSceneObjects::EnsureMenus() {
  if (techou_ == nullptr) techou_ = new (std::nothrow) TechouMenu();
}

void WrdSceneObjects::CloseMenus() {
  delete techou_;
  techou_ = nullptr;
  manager_.Story().handbook_open = 0;
}

void WrdSceneObjects::DeleteSceneControllers() {
  if (adv_scene_ != nullptr || vodeza_scene_ != nullptr) {
    TansakuManager* tansaku = TansakuManager::Peek();
    if (tansaku != nullptr && tansaku->IsFreeMove() != 0) tansaku->ApplyPlayer();
  }
  delete adv_scene_;
  adv_scene_ = nullptr;
  if (vodeza_scene_ != nullptr) vodeza_scene_->Release();
  delete vodeza_scene_;
  vodeza_scene_ = nullptr;
}

void WrdSceneObjects::CreateAdvUi(int32_t kind) {
  if (adv_ui_ == nullptr) adv_ui_ = new (std::nothrow) AdvUiManager(kind);
  if (adv_ui_ == nullptr) return;
  adv_ui_->SetMessageServices(&message_story_, nullptr);
  adv_ui_->SetFieldHudLinks(GameFlashManager::GetSlots(), field_hud_world_);
  adv_ui_->SetKeyItemStory(key_item_story_);
  adv_ui_->SetCutInServices(AdvGameCutInScreenHost::Instance(), cutin_story_);
  // The date mode's screens draw only with the flash manager; without it
  // (tests, tools) the facade answers for them.
  if (kind == AdvUiManager::kKindVodeza && GameFlashManager::GetInstance() != nullptr) {
    BgmVisualizerSource* music = GameSoundManager::GetInstance();
    adv_ui_->SetVodezaLinks(GameFlashManager::GetSlots(), vodeza_host_, music != nullptr ? *music : NoBgmVisualizer());
  }
  // The program world's screens draw only with the flash manager, as the date mode's.
  if (kind == AdvUiManager::kKindProgramWorld && GameFlashManager::GetInstance() != nullptr) AddProgramWorldScreens();
  // The status displays draw only where the flash players are.
  GameSoundManager* sound = GameSoundManager::GetInstance();
  if (GameFlashManager::GetInstance() != nullptr && sound != nullptr)
    adv_ui_->SetStatusLinks(GameFlashManager::GetSlots(), status_story_, *sound);
}

void WrdSceneObjects::DeleteAdvUi() {
  delete adv_ui_;
  adv_ui_ = nullptr;
}

void WrdSceneObjects::CreateTrialScene() {
  if (trial_links_ == nullptr) trial_links_ = new (std::nothrow) WrdTrialLinks(manager_);
  const bool made = trial_controller_ == nullptr;
  if (trial_controller_ == nullptr) {
    trial_controller_ = new (std::nothrow) TrialController;
    if (trial_controller_ != nullptr) {
      if (GameFlashManager* flash = GameFlashManager::GetInstance()) trial_controller_->SetFlash(*flash);
      if (PackageManager* packages = PackageManager::GetInstance()) trial_controller_->UseGamePackages(*packages);
      // The two run flags.
      trial_controller_->phase = 1;
      trial_controller_->talk_state = 1;
    }
  }
  if (trial_hud_ == nullptr) trial_hud_ = trial_links_ != nullptr ? trial_links_->MakeHud() : new (std::nothrow) TrialHud;
  if (made && trial_links_ != nullptr && trial_controller_ != nullptr && trial_hud_ != nullptr)
    trial_links_->Install(*trial_controller_, *trial_hud_);
}

void WrdSceneObjects::DeleteTrialScene() {
  if (trial_links_ != nullptr) trial_links_->Release();
  if (trial_controller_ != nullptr) trial_controller_->Release();
  delete trial_controller_;
  trial_controller_ = nullptr;
  delete trial_hud_;
  trial_hud_ = nullptr;
  delete trial_links_;
  trial_links_ = nullptr;
}

void WrdSceneObjects::OpenDebatePrep(int32_t value) {
  delete debate_prep_;
  // Its chapter: the save's, or on a run started from a script the script's.
  const WrdScriptState* state = manager_.GetWorkingState();
  const int32_t chapter = state != nullptr ? state->GetWork(WrdScriptManager::kWorkChapter) : 0;
  debate_prep_ = new (std::nothrow) DebatePrepRunner(
      GameFlashManager::GetSlots(), std::make_unique<GameDebatePrepHost>(techou_, chapter > 0 ? chapter : 1));
  if (debate_prep_ != nullptr) debate_prep_->Open(value);
  debate_prepared_ = 0;
}

void WrdSceneObjects::OpenChapterEndDialog(int32_t value) {
  delete chapter_end_dialog_;
  chapter_end_dialog_ = new (std::nothrow) ChapterEndDialog(value);
}

bool WrdSceneObjects::OpenSavePointPrompt() {
  if (save_prompt_ != nullptr) return true;
  if (SaveLoadScreen::GetInstance() == nullptr || manager_.IsPlayerPresent() == 0) return false;
  save_prompt_ = new (std::nothrow) SavePointPrompt();
  return save_prompt_ != nullptr;
}

void WrdSceneObjects::DeleteSavePointPrompt() {
  delete save_prompt_;
  save_prompt_ = nullptr;
}

void WrdSceneObjects::OpenModeDialog(int32_t value, const char16_t* text) {
  if (mode_dialog_ == nullptr) mode_dialog_ = new (std::nothrow) ModeDialog(value, text);
}

int32_t WrdSceneObjects::CloseModeDialog() {
  if (mode_dialog_ != nullptr && mode_dialog_->IsBusy() != 0) return 0;
  delete mode_dialog_;
  mode_dialog_ = nullptr;
  manager_.Story().mode_dialog_closed = 1;
  return 1;
}
