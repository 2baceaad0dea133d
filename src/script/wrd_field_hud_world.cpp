#include "script/wrd_field_hud_world.h"

#include <cmath>

#include "media/pad_input_manager.h"
#include "script/wrd_script_manager.h"
#include "shell/language_selection.h"
#include "world/tansaku_manager.h"

int32_t WrdFieldHudWorld::GetFlag(int32_t flag) const { return manager_.GetFlag(flag) != 0 ? 1 : 0; }

uint32_t WrdFieldHudWorld::GetFlagWord(int32_t word) const {
  const WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr || word < 0 || word >= kWrdFlagCount / 32) return 0;
  return state->flags[word];
}

int32_t WrdFieldHudWorld::IsMenuOpen() const {
  const WrdStoryRun& story = manager_.Story();
  return story.backlog_open != 0 || story.handbook_open != 0 ? 1 : 0;
}

const char* WrdFieldHudWorld::GetLanguageSuffix() const { return GetLanguageCode(manager_.GetTextLanguage()); }

bool WrdFieldHudWorld::IsButtonYTrigger() const {
  const PadInputManager* pad = PadInputManager::GetInstance();
  return pad != nullptr && pad->IsButtonYTrigger() != 0;
}

float WrdFieldHudWorld::GetLookLength() const {
  const PadInputManager* pad = PadInputManager::GetInstance();
  float x = 0.0f, y = 0.0f;
  if (pad == nullptr) return 0.0f;
  pad->GetLookVector(&x, &y);
  return std::sqrt(x * x + y * y);
}

void WrdFieldHudWorld::GetCameraPose(float* x, float* z, float* yaw) const {
  const TansakuManager* tansaku = TansakuManager::Peek();
  const TansakuManager::CameraPose pose = tansaku != nullptr ? tansaku->GetCameraPose() : TansakuManager::CameraPose{};
  *x = pose.x;
  *z = pose.z;
  *yaw = pose.yaw;
}

int32_t WrdFieldHudWorld::IsFreeMove() const {
  const TansakuManager* tansaku = TansakuManager::Peek();
  return tansaku != nullptr ? tansaku->IsFreeMove() : 0;
}
