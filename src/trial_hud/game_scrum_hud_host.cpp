#include "trial_hud/game_scrum_hud_host.h"

#include <algorithm>
#include <cstdio>

#include "files/package_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "trial/game_scrum_runner.h"
#include "trial/statement_board.h"
#include "trial/trial_controller.h"
#include "trial/trial_debate_statements.h"
#include "trial/trial_report.h"
#include "trial_hud/trial_hud_story.h"

namespace {

constexpr int32_t kPackageOption = 6;
constexpr int32_t kScrumKind = 4;
// The controller's phase while an exchange's claims are presented.
constexpr int32_t kExchangePhase = 48;

}  // namespace

const char* GameScrumHudHost::LanguageWord() const { return story_->LanguageWord(); }
int32_t GameScrumHudHost::ChapterSaveNumber() const { return story_->ChapterNumber(); }
bool GameScrumHudHost::StoryFlag(int32_t flag) const { return story_->ScriptFlag(flag); }
bool GameScrumHudHost::IsSkillEquipped(const char* label) const { return story_->IsSkillEquipped(label); }

const char16_t* GameScrumHudHost::Text(const char* table, int32_t line) const { return story_->Text(table, line); }

ScrumHudInput GameScrumHudHost::ReadInput() const {
  ScrumHudInput keys;
  const PadInputManager* input = PadInputManager::GetInstance();
  if (input == nullptr) return keys;
  keys.y = input->IsButtonYTrigger() != 0;
  keys.up_repeat = input->IsUpRepeat(1) != 0;
  keys.down_repeat = input->IsDownRepeat(1) != 0;
  return keys;
}

void GameScrumHudHost::ClearFloatingTexts() {
  if (StatementBoard* board = runner_->Scrum().GetBoard()) board->ReleaseAll();
}

void GameScrumHudHost::PlaySe(const char* cue) { story_->PlaySe(cue, 1.0f); }

void GameScrumHudHost::PlayVoice(const char* name) {
  if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlayVoice(name, 1.0f);
}

void GameScrumHudHost::StopVoices() { story_->StopVoices(); }

void GameScrumHudHost::RequestPackage(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && !packages->IsRequested(name)) packages->Request(name, kPackageOption);
}

bool GameScrumHudHost::IsPackageLoaded(const char* name) const {
  PackageManager* packages = PackageManager::GetInstance();
  // A picture that can never load counts as there: it stays hidden.
  return packages == nullptr || packages->IsLoaded(name) || packages->IsFailed(name);
}

bool GameScrumHudHost::IsPackageRequested(const char* name) const {
  PackageManager* packages = PackageManager::GetInstance();
  return packages != nullptr && packages->IsRequested(name);
}

void GameScrumHudHost::ReleasePackage(const char* name) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->IsRequested(name)) packages->Release(name);
}

bool GameScrumHudHost::FillData(ScrumHudData* data) {
  const TrialDebateArea& area = trial_->ScrumArea();
  const int32_t rows = std::min(area.count / 2, ScrumHudData::kRows);
  if (rows < 1) return false;
  data->rows = static_cast<int8_t>(rows);
  data->statements = static_cast<uint8_t>(2 * rows);
  data->team_names[0] = trial_->GetScrumText(0);
  data->team_names[1] = trial_->GetScrumText(1);
  const TrialStatementTable* table = trial_->GetStatementTable(kScrumKind, 0);
  for (int32_t s = 0; s < 2 * rows; ++s) {
    const TrialStatementData& statement = area.statements[s];
    data->speakers[s] = static_cast<int16_t>(statement.speaker);
    const int32_t text = statement.text_index;
    const char16_t* shown = table != nullptr && text >= 0 && text < table->count ? table->statements[text].text : nullptr;
    (s % 2 == 0 ? data->left_texts : data->right_texts)[s / 2] = shown;
  }
  for (int32_t j = 0; j < rows; ++j) {
    const int32_t place = area.statements[2 * j + 1].pair_slot;
    data->initial_positions[j] = static_cast<int16_t>(place);
    if (place >= 0 && place < rows) data->progress[ScrumHudData::kWheel + place] = 2 * j + 1;
    data->progress[ScrumHudData::kCandidate + j] = -1;
    data->progress[ScrumHudData::kConfirmed + j] = -1;
  }
  data->progress[ScrumHudData::kStep] = -1;
  return true;
}

void GameScrumHudHost::StepData(ScrumHudData* data) {
  const TrialDebateArea& area = trial_->ScrumArea();
  const bool presenting = trial_->phase == kExchangePhase && area.cursor >= 0 && area.cursor < 2 * data->rows;
  data->progress[ScrumHudData::kStep] = presenting ? area.cursor : -1;
}

int32_t GameScrumHudHost::AnswerGiven(int32_t row, int32_t statement) {
  runner_->SetPairAnswer(row, statement);
  // The claim is answered: the debate goes on to the next one.
  runner_->Scrum().EndStatement();
  const bool right = statement == 2 * row + 1;
  char line[80];
  std::snprintf(line, sizeof line, "scrum HUD: row %d answered with statement %d, %s", row, statement,
                right ? "right" : "wrong");
  ReportTrialLine(line);
  return right ? 1 : 0;
}
