// The closing-argument comic as a phase of the trial: request 14 wants it,
// the story's runner hands in its links, the controller steps it and ends
// the phase's work with the branch its result picks. While it replays, the
// story runs the scenes between the panels: the comic asks for a number
// label, the story's runner jumps there and reports the scene's end.
#include <cstdio>

#include "kernel/log.h"
#include "save/save_data.h"
#include "trial/climax_comic.h"
#include "trial/climax_comic_game_links.h"
#include "trial/trial_result.h"
#include "trial/trial_result_host.h"
#include "trial/trial_controller.h"

// What the comic reads and writes of the controller.
class TrialClimaxStory final : public ClimaxComicStory {
 public:
  explicit TrialClimaxStory(TrialController& trial) : trial_(trial) {}
  TrialPhaseRecord* PhaseRecord() override {
    TrialPhaseRecord* record = SaveData::GetTrialPhaseResult(trial_.phase_record);
    if (record != nullptr) return record;
    // A phase number outside the save's 50 records: the record goes nowhere.
    KtLog(KtLogLevel::kWarning, "climax comic: phase record %d is outside 0-49", trial_.phase_record);
    scratch_ = TrialPhaseRecord{};
    return &scratch_;
  }
  int32_t HeroVariant() override { return trial_.hero_variant; }
  void SetReplay(int32_t on) override { trial_.climax_replay_ = on; }
  int32_t TakeSceneDone() override {
    if (trial_.climax_scene_ != 2) return 0;
    trial_.climax_scene_ = 0;
    return 1;
  }
  void JumpToNumberLabel(int32_t number) override {
    trial_.climax_jump_ = number;
    trial_.climax_scene_ = 1;
  }
  void StoryError(const char* line) override {
    std::snprintf(trial_.climax_error_, sizeof(trial_.climax_error_), "%s", line != nullptr ? line : "");
  }

 private:
  TrialController& trial_;
  TrialPhaseRecord scratch_{};
};

TrialController::~TrialController() {
  // The comic and the result screen go before the links they work on.
  climax_.reset();
  result_.reset();
}

ClimaxComicStory& TrialController::GetClimaxStory() {
  if (climax_story_ == nullptr) climax_story_ = std::make_unique<TrialClimaxStory>(*this);
  return *climax_story_;
}

void TrialController::StartClimax(std::unique_ptr<ClimaxComicFlash> flash, std::unique_ptr<ClimaxComicHost> host) {
  if (!IsClimaxWanted() || flash == nullptr || host == nullptr) return;
  climax_flash_ = std::move(flash);
  climax_host_ = std::move(host);
  climax_ = std::make_unique<ClimaxComic>(*climax_flash_, *climax_host_);
  climax_->Open(SaveData::GetChapterLabel(), climax_labels_, climax_texts_);
  climax_jump_ = -1;
  climax_scene_ = 0;
}

void TrialController::StepClimax(const ClimaxComicInput& input) {
  if (climax_ == nullptr) return;
  climax_->Update(input);
  if (!climax_->IsFinished()) return;
  const int32_t result = climax_->GetResult();
  climax_.reset();
  climax_host_.reset();
  climax_flash_.reset();
  climax_wanted_ = false;
  climax_replay_ = 0;
  static const char* const kPicks[3] = {"10000", "ChkTimeOut", "ChkHeartZero"};
  if (result == ClimaxComicGame::kResultSolved) ++cleared_phases_;
  // A comic that could not go on (the story has its error line) lets the story go on where it is held.
  _StartWork(kRequestClimax, result >= 0 && result < 3 ? kPicks[result] : "");
}

bool TrialController::TakeClimaxError(char* out, size_t size) {
  if (climax_error_[0] == '\0') return false;
  std::snprintf(out, size, "%s", climax_error_);
  climax_error_[0] = '\0';
  return true;
}

bool TrialController::TakeClimaxJump(int32_t* number) {
  if (climax_jump_ < 0) return false;
  *number = climax_jump_;
  climax_jump_ = -1;
  return true;
}
