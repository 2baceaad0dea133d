#include "script/wrd_backlog_story.h"

#include "save/backlog.h"
#include "save/save_data.h"
#include "script/wrd_get_notice_story.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_sound_output.h"
#include "shell/loading_screen.h"
#include "tables/character_tables.h"
#include "world/managers/world_managers.h"

int32_t WrdBacklogStory::_Line() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->state_number == kWrdStateSecondLine ? 1 : 0;
}

int32_t WrdBacklogStory::GetEntryCount() const { return GetBacklogCount(_Line()); }

// Copied here, on the logic thread that appends to the ring (each call takes
// the ring's lock).
bool WrdBacklogStory::GetEntry(int32_t n, AdvBacklogEntry* entry, char16_t* text, char* voice) const {
  const int32_t line = _Line();
  if (n < 0 || n >= GetBacklogCount(line)) return false;
  const char* speaker = GetBacklogSpeakerLabel(line, n);
  const DataTableRow row = speaker != nullptr ? PersonTable::FindRow(speaker) : DataTableRow{};
  // The face and name pictures are the person's (their number in the cast);
  // the portrait code the line was logged with is the speaker id the face
  // rules read (100-199 none, 300-399 the protagonist's own look, costumes).
  entry->speaker = GetBacklogPortrait(line, n);
  entry->icon = row ? PersonTable::GetSaveNo(row) : 0;
  entry->show_icon = row && PersonTable::ShowsBackLogFace(row);
  entry->voice_length = GetBacklogVoiceLength(line, n);
  GetBacklogText(line, text, AdvBacklogEntry::kTextUnits, n);
  voice[0] = '\0';
  if (entry->voice_length > 0) GetBacklogVoice(line, voice, AdvBacklogEntry::kVoiceBytes, n);
  return true;
}

uint32_t WrdBacklogStory::GetCostumeColor() const {
  const char* costume = SaveData::GetCostumeLabel();
  const DataTableRow row = costume != nullptr ? KisekaeTable::FindRow(costume) : DataTableRow{};
  return row ? KisekaeTable::GetScreenColor(row, "system") : 0xffffffu;
}

const char* WrdBacklogStory::GetLanguageSuffix() const { return WrdTextLanguageSuffix(); }

void WrdBacklogStory::SetWorldPaused(int32_t on) { ::SetWorldPaused(on != 0); }
void WrdBacklogStory::PauseSoundEffects(int32_t on) { WrdGetSoundOutput()->PauseSeAndVoices(on); }
void WrdBacklogStory::SetMenuOpen(int32_t on) { manager_.Story().backlog_open = on; }

void WrdBacklogStory::ShowLoading(int32_t on) {
  if (on != 0) LoadingScreen::Show(1, LoadingScreen::kDefaultDelay);
  else LoadingScreen::Hide();
}

// The sound output keeps no handles: every voice stops.
int32_t WrdBacklogStory::PlayVoice(const char* cue) {
  WrdGetSoundOutput()->PlayVoice(cue, 1.0f);
  return 1;
}

void WrdBacklogStory::StopVoice(int32_t) { WrdGetSoundOutput()->StopAllVoices(); }
