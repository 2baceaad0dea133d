#include "script/wrd_status_story.h"

#include <cstring>

#include "adventure/adv_ui_sound.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "tables/stx_table.h"
#include "tables/trial_tables.h"
#include "world/managers/world_managers.h"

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

// Exploring (flag 5) and the story's own lock (flag 118) keep the stick for
// themselves, as does a paused world.
bool WrdStatusStory::IsStickLocked() const {
  return ::IsWorldPaused() || manager_.GetFlag(WrdScriptManager::kFlagPlayerControl) != 0 || manager_.GetFlag(118) != 0;
}

int32_t WrdStatusStory::LastNamedSpeaker() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->name_plate[WrdScriptState::kPlateChara] : 0;
}

int32_t WrdStatusStory::CurrentSpeaker() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->name_plate[WrdScriptState::kPlateSpeaker] : WrdScriptState::kNobody;
}

int32_t WrdStatusStory::PlayerCharacter() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(wrd_command::kWorkHero) : 0;
}

int32_t WrdStatusStory::ReactionLine(int32_t answer) const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && answer >= 0 && answer < 16 ? state->reaction_row[answer] : -1;
}

const char* WrdStatusStory::ReactionVoice(int32_t answer) const {
  const WrdScriptState* state = manager_.GetWorkingState();
  voice_[0] = '\0';
  if (state != nullptr && answer >= 0 && answer < 16) {
    std::memcpy(voice_, state->reaction_voice[answer], sizeof(state->reaction_voice[answer]));
    voice_[sizeof(voice_) - 1] = '\0';
  }
  return voice_;
}

// Never builds the sound manager: a run without sound banks stays silent.
void WrdStatusStory::PlayVoice(const char* cue, float volume) {
  if (cue != nullptr && cue[0] != '\0' && GameSoundManager::Exists())
    GameSoundManager::GetInstance()->PlayVoice(cue, volume);
}

bool WrdStatusStory::IsVoicePlaying(const char* cue) const {
  return cue != nullptr && cue[0] != '\0' && GameSoundManager::Exists() &&
         GameSoundManager::GetInstance()->IsVoicePlaying(cue);
}

AdvStatusInput WrdStatusStory::ReadInput() const {
  AdvStatusInput input;
  const PadInputManager* pad = PadInputManager::GetInstance();
  if (pad == nullptr) return input;
  pad->GetDragOrStickVector(&input.stick_x, &input.stick_y);
  input.reaction_decide = pad->IsReactionDecideTrigger() != 0;
  input.cancel = pad->IsCancelTrigger() != 0;
  return input;
}
