// The debate preparation screen's states, from the loads to the trial's start.
#include "trial_hud/debate_prep_screen.h"

#include <cstdio>
#include <utility>

#include "flash/flash_slots.h"
#include "kernel/string_hash.h"

namespace {

struct PlayerInfo {
  const char* path;
  int32_t priority;
};

constexpr PlayerInfo kPlayerTable[DebatePrepScreen::kPlayers] = {
    {"flash/briefing/br_bg.ktc", 50},          {"flash/briefing/br_sele_%s.ktc", 51},
    {"flash/briefing/br_title_%s.ktc", 52},    {"flash/briefing/br_sele_setumei.ktc", 53},
    {"flash/briefing/br_window.ktc", 54},      {"flash/briefing/br_window_sele.ktc", 55},
    {"flash/briefing/br_black.ktc", 60},
};

constexpr const char* kBackgroundFormat = "flash/common/program/br_bg/bg_%02d.ktc";
constexpr int32_t kLayer = -2;
constexpr int32_t kOverrideRecords = 30;
constexpr int32_t kDictionary = 8;
constexpr int32_t kJapanese = 1;
// LB or RB held: the explanation plays five frames more a frame.
constexpr float kFastExplanation = 6.0f;

DebatePrepHost& NoHost() {
  static DebatePrepHost none;
  return none;
}

}  // namespace

DebatePrepScreen::DebatePrepScreen(FlashSlots& flash, DebatePrepHost& host)
    : flash_(&flash), host_(&host), menu_(*this), chapter_(host.ChapterNumber()) {}

void DebatePrepScreen::Start(int32_t rebriefing) {
  rebriefing_ = rebriefing;
  state_ = kReset;
}

void DebatePrepScreen::Release() {
  for (TrialHudElement& p : players_) p.Release(*flash_);
  if (background_state_ != 0 && background_path_[0] != '\0') host_->ReleasePackage(background_path_);
  background_state_ = 0;
}

void DebatePrepScreen::Play(int32_t player, const char* label) {
  if (player >= 0 && player < kPlayers && players_[player].Has())
    flash_->GotoLabelName(players_[player].slot, label, 1);
}

void DebatePrepScreen::PlayTitle(const char* label) {
  if (host_->TextLanguage() == kJapanese) {
    Play(kTitle, label);
    return;
  }
  char name[64];
  std::snprintf(name, sizeof(name), "%s_lang", label);
  Play(kTitle, name);
}

bool DebatePrepScreen::_Ended(int32_t p) const {
  return !players_[p].Has() || flash_->IsPlayEnd(players_[p].slot);
}

void DebatePrepScreen::_Report(const char* line) { host_->Report(line); }

void DebatePrepScreen::_Opening(const char* title_label) {
  PlayTitle(title_label);
  Play(kMenu, "fl_in");
  Play(kExplanation, "fl_in");
  state_ = kMenuComing;
}

void DebatePrepScreen::_LoadPlayers() {
  for (int32_t i = 0; i < kPlayers; ++i) {
    TrialHudElement& p = players_[i];
    if (p.state == 1) {
      p.Load(*flash_, kPlayerTable[i].path, host_->LanguageWord());
    } else if (p.state == 2 && p.IsLoaded(*flash_)) {
      flash_->SetLayer(p.slot, kLayer);
      p.SetUp(*flash_, {kPlayerTable[i].path, kPlayerTable[i].priority, kOverrideRecords, kDictionary});
      p.state = kReady;
    } else if (p.state == 2 && (!p.Has() || flash_->IsFailed(p.slot))) {
      // A package the data lacks is left out (logged) rather than holding the trial for ever.
      char line[352];
      std::snprintf(line, sizeof(line), "debate prep: \"%s\" cannot be loaded; the briefing goes on without it",
                    p.path);
      _Report(line);
      p.Release(*flash_);
      p.state = kReady;
    }
  }
}

int32_t DebatePrepScreen::Step() {
  if (state_ == kIdle) return 0;
  _LoadPlayers();
  char line[96];
  switch (state_) {
    case kReset:
      for (TrialHudElement& p : players_)
        if (p.state == 0) p.state = 1;
      background_state_ = 1;
      menu_.Reset();
      started_ = 0;
      if (!host_->IsGuideReady()) host_->LoadGuide();
      host_->LoadDifficultyPanel();
      state_ = kLoadBackground;
      break;
    case kLoadBackground:
      if (background_state_ == 1) {
        std::snprintf(background_path_, sizeof(background_path_), kBackgroundFormat, chapter_);
        host_->RequestPackage(background_path_);
        background_state_ = 2;
      }
      if (background_state_ == 2 && host_->IsPackageLoaded(background_path_)) {
        background_state_ = kReady;
        state_ = kWaitLoads;
      }
      break;
    case kWaitLoads: {
      bool ready = host_->IsDifficultyPanelLoaded();
      for (const TrialHudElement& p : players_) ready = ready && p.state == kReady;
      if (ready) state_ = kOpening;
      break;
    }
    case kOpening:
      Play(kBackground, "fl_in");
      _Opening("fl_benron_in");
      break;
    case kMenuComing:
      if (!_Ended(kMenu)) break;
      Play(kMenu, DebatePrepMenu::WaitLabel(menu_.GetMenuCursor()));
      state_ = kMenuInput;
      std::snprintf(line, sizeof(line), "debate prep: menu on item %d", menu_.GetMenuCursor());
      _Report(line);
      break;
    case kMenuInput: {
      if (players_[kExplanation].Has())
        flash_->SetPlaySpeed(players_[kExplanation].slot, host_->IsShoulderHeld() ? kFastExplanation : 1.0f);
      const int32_t cursor = menu_.GetMenuCursor();
      state_ = menu_.MenuInput(host_->ReadInput());
      if (menu_.GetMenuCursor() != cursor) {
        std::snprintf(line, sizeof(line), "debate prep: cursor on item %d", menu_.GetMenuCursor());
        _Report(line);
      } else if (state_ != kMenuInput) {
        std::snprintf(line, sizeof(line), "debate prep: item %d chosen", cursor);
        _Report(line);
      }
      if (state_ != kMenuInput && players_[kExplanation].Has()) flash_->SetPlaySpeed(players_[kExplanation].slot, 1.0f);
      break;
    }
    case kItemLeaving:
      if (!_Ended(kMenu)) break;
      switch (menu_.GetMenuCursor()) {
        case DebatePrepMenu::kSkills:
          PlayTitle("fl_benron_skill");
          host_->OpenSkillScreen();
          state_ = kSkills;
          break;
        case DebatePrepMenu::kHandbook:
          // The handbook opens once the decide sound has finished.
          if (host_->IsAnySePlaying()) break;
          host_->OpenHandbook();
          state_ = kHandbook;
          break;
        case DebatePrepMenu::kDifficulty:
          PlayTitle("fl_benron_nanido");
          host_->OpenDifficultyPanel();
          state_ = kDifficulty;
          break;
        default:
          state_ = kConfirm;
          break;
      }
      break;
    case kSkills:
      if (host_->IsSkillScreenDone()) _Opening("fl_skill_benron");
      break;
    case kHandbook:
      if (host_->IsHandbookOpen()) break;
      if (host_->HandbookLeftStory()) {
        for (int32_t p : {int32_t{kBackground}, int32_t{kTitle}, int32_t{kMenu}, int32_t{kExplanation}}) Play(p, "fl_stop");
        state_ = kEnd;
        _Report("debate prep: left from the handbook");
        break;
      }
      _Opening("fl_benron_in");
      break;
    case kDifficulty:
      if (!host_->IsDifficultyPanelBusy()) _Opening("fl_nanido_benron");
      break;
    case kConfirmComing:
      if (!_Ended(kWindow)) break;
      Play(kWindow, "fl_wait_2_1");
      Play(kChoices, "fl_wait_2_1");
      state_ = kConfirm;
      _Report("debate prep: begin? yes or no");
      break;
    case kConfirm: {
      const int32_t cursor = menu_.GetConfirmCursor();
      state_ = menu_.ConfirmInput(host_->ReadInput(), rebriefing_ != 0);
      if (menu_.GetConfirmCursor() != cursor) {
        std::snprintf(line, sizeof(line), "debate prep: answer %s", menu_.GetConfirmCursor() == 0 ? "yes" : "no");
        _Report(line);
      }
      if (menu_.IsStarted()) {
        started_ = 1;
        _Report("debate prep: begin");
      } else if (state_ == kMenuInput) {
        _Report("debate prep: back to the menu");
      }
      break;
    }
    case kBeginning:
      if (!_Ended(kMenu)) break;
      host_->PlaySe("Q7_SE_305");
      PlayTitle("fl_kaitei_in");
      Play(kBackground, "fl_kaitei_in");
      state_ = kTitleOut;
      break;
    case kTitleOut:
      if (_Ended(kTitle)) state_ = kBackgroundOut;
      break;
    case kBackgroundOut:
      if (_Ended(kBackground)) state_ = kEnding;
      break;
    case kRebriefed:
      if (!_Ended(kMenu)) break;
      Play(kBlack, "fl_in");
      state_ = kBlackIn;
      break;
    case kBlackIn:
      if (_Ended(kBlack)) state_ = kBlackShown;
      break;
    case kBlackShown:
      state_ = kEnding;
      break;
    case kEnding:
      state_ = kEnd;
      break;
    case kEnd:
      if (!_Ended(kBackground) || !_Ended(kTitle) || !_Ended(kMenu)) break;
      host_->CloseDifficultyPanel();
      host_->ReleaseGuide();
      Release();
      state_ = kIdle;
      _Report("debate prep: ended");
      return -1;
    default:
      break;
  }
  host_->StepDifficultyPanel();
  if (state_ >= kOpening) _WriteTexts();
  return 0;
}

void DebatePrepScreen::_Text(int32_t p, const char* key, const char* table, int32_t line) {
  if (!players_[p].Has()) return;
  const char16_t* text = host_->Text(table, line);
  if (text != nullptr) flash_->SetDictionaryText(players_[p].slot, KtStringHash(key), text);
}

void DebatePrepScreen::_Picture(int32_t p, const char* child, const char* format, int32_t number) {
  if (!players_[p].Has()) return;
  char name[96];
  if (number >= 0) std::snprintf(name, sizeof(name), format, number, host_->LanguageWord());
  else std::snprintf(name, sizeof(name), format, host_->LanguageWord());
  flash_->SetChildTextureByName(players_[p].slot, child, name);
}

void DebatePrepScreen::_WriteTexts() {
  const bool re = rebriefing_ != 0;
  _Text(kMenu, "br_sele_000", "Briefing", 0);
  _Text(kMenu, "br_sele_001", "Briefing", 1);
  _Text(kMenu, "br_sele_002", "Briefing", 2);
  _Text(kMenu, "br_start", "Briefing", re ? 4 : 3);
  _Text(kExplanation, "br_text", "Briefing", chapter_ + 4);
  _Picture(kMenu, "p_image", "image_%02d.png", chapter_);
  _Picture(kMenu, "p_titile", "titile_%02d_%s.png", chapter_);
  if (players_[kBackground].Has() && background_state_ == kReady) {
    char name[32];
    std::snprintf(name, sizeof(name), "bg_%02d.png", chapter_);
    flash_->SetChildPackageTextureByName(players_[kBackground].slot, "p_bg", background_path_, name);
  }
  _Text(kWindow, "benron_window", "Briefing", re ? 13 : 12);
  _Text(kChoices, "benron_sele_l", "Techou", 0);
  _Text(kChoices, "benron_sele_r", "Techou", 1);
  _Picture(kTitle, "p_benronzyunbi_000", re ? "benronzyunbi_re_000_%s.png" : "benronzyunbi_000_%s.png", -1);
  _Picture(kTitle, "p_benronzyunbi_001", re ? "benronzyunbi_re_001_%s.png" : "benronzyunbi_001_%s.png", -1);
  _Picture(kTitle, "p_benronzyunbi_lang", re ? "benronzyunbi_lang_re_%s.png" : "benronzyunbi_lang_%s.png", -1);
}

// ---------------------------------------------------------------- the runner

DebatePrepRunner::DebatePrepRunner(FlashSlots& flash, std::unique_ptr<DebatePrepHost> host)
    : host_(std::move(host)), screen_(flash, host_ != nullptr ? *host_ : NoHost()) {}

void DebatePrepRunner::Open(int32_t rebriefing) {
  rebriefing_ = rebriefing;
  (host_ != nullptr ? *host_ : NoHost()).SetWorldPaused(true);
  state_ = kStart;
}

void DebatePrepRunner::Update() {
  switch (state_) {
    case kStart:
      screen_.Start(rebriefing_);
      state_ = kRunning;
      break;
    case kRunning:
      if (screen_.Step() == -1) state_ = kEnding;
      break;
    case kEnding:
      (host_ != nullptr ? *host_ : NoHost()).SetWorldPaused(false);
      state_ = kIdle;
      break;
    default:
      break;
  }
}
