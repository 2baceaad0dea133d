#include "script/wrd_program_story.h"

#include "adventure/adv_cutin_screen_host.h"
#include "adventure/adv_ui_manager.h"
#include "adventure/adv_ui_sound.h"
#include "kernel/random.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_script_label_table.h"

const char* WrdProgramStory::PictureName(int32_t kind, int32_t id) const {
  if (id < 0 || id > 0xFFFF) return nullptr;
  const uint16_t number = static_cast<uint16_t>(id);
  std::optional<WrdLabel> row;
  if (kind == kBackgroundName) row = manager_.FindLabelRow(kWrdLabelBg, "BG", number);
  if (kind == kCutInName) row = manager_.FindLabelRow(kWrdLabelCutIn, "CUT", number);
  if (kind == kKotodamaName) row = manager_.FindLabelRow(kWrdLabelWork, "KTD", number);
  return row ? row->name : nullptr;
}

const char* WrdProgramStory::LanguageWord() const { return manager_.GetLanguageWord(); }

bool WrdProgramStory::HasViewCapture() const { return AdvGameCutInScreenHost::Instance().HasViewCapture(0); }

void WrdProgramStory::PlaySe(const char* cue, float volume) { AdvUiSound::Game().PlaySe(cue, volume); }

void WrdProgramStory::GetCutInPanelPosition(int32_t panel, float* x, float* y) const {
  if (const AdvUiManager* adv = manager_.Scene().GetAdvUi()) return adv->GetCutInPanelPosition(panel, x, y);
  *x = *y = 0.0f;
}

void WrdProgramStory::SetWait(int32_t frames) {
  if (WrdScriptState* state = manager_.GetWorkingState()) wrd_command::Pause(state, frames);
}

float WrdProgramStory::SpeedFactor() const { return manager_.Story().speed_factor; }

bool WrdProgramStory::IsUiHidden() const { return manager_.IsWindowHidden() != 0; }

float WrdProgramStory::RandomFloat(float limit) { return ::RandomFloat(limit); }
