#include "script/wrd_status_story.h"

#include "adventure/adv_ui_sound.h"
#include "save/save_data.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"

const char* WrdStatusStory::LanguageWord() const { return manager_.GetLanguageWord(); }

int32_t WrdStatusStory::Chapter() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(0) : 0;
}

int32_t WrdStatusStory::MusicTitleId() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->bgm_id : -1;
}

int32_t WrdStatusStory::ShownLevel() const {
  if (shown_level_ < 0) shown_level_ = SavedLevel();
  return shown_level_;
}

int32_t WrdStatusStory::SavedLevel() const { return SaveData::GetLevel(); }

int32_t WrdStatusStory::Experience() const { return SaveData::GetExperience(); }

int32_t WrdStatusStory::LevelExperience(int32_t level) const {
  for (DataTableRow row = LevelTable::FirstRow(); row.IsValid(); row.Next())
    if (static_cast<int32_t>(LevelTable::GetLevel(row)) == level)
      return static_cast<int32_t>(LevelTable::GetExperience(row));
  return 0;
}

int64_t WrdStatusStory::CasinoCoins() const { return SaveData::GetCasinoCoins(); }

bool WrdStatusStory::IsUiHidden() const { return manager_.IsWindowHidden() != 0; }

float WrdStatusStory::SpeedFactor() const { return manager_.Story().speed_factor; }

void WrdStatusStory::AddWait(int32_t frames) {
  WrdScriptState* state = manager_.GetWorkingState();
  if (state != nullptr) wrd_command::Pause(state, state->GetWork(wrd_command::kWorkWait) + frames);
}

const char16_t* WrdStatusStory::Text(const char* table, int32_t line) const {
  const int32_t index = FindStxTableIndex(table);
  return index >= 0 && line >= 0 ? GetStxText(index, static_cast<uint32_t>(line)) : nullptr;
}

void WrdStatusStory::PlaySe(const char* cue, float volume) { AdvUiSound::Game().PlaySe(cue, volume); }
