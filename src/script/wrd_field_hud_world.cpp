#include "script/wrd_field_hud_world.h"

#include <cmath>

#include "media/media_install.h"
#include "media/pad_input_manager.h"
#include "save/save_data.h"
#include "script/wrd_adv_scene_controller.h"
#include "script/wrd_command_support.h"
#include "script/wrd_script_manager.h"
#include "shell/game_server.h"
#include "shell/language_selection.h"
#include "tables/stx_table.h"
#include "world/characters/chara_model_manager.h"
#include "world/exploration/tansaku_manager.h"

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

int32_t WrdFieldHudWorld::TakeMedals(int32_t object) {
  AdvSceneController* scene = manager_.Scene().GetAdvSceneController();
  const WrdScriptState* state = manager_.GetWorkingState();
  return scene != nullptr && state != nullptr ? scene->TakeMedal(state->map_id, object) : 0;
}

const char16_t* WrdFieldHudWorld::GetCharacterName(int32_t id) const {
  return id >= 0 ? GetStxText(FindStxTableIndex("CharacterName"), static_cast<uint32_t>(id)) : nullptr;
}

const char16_t* WrdFieldHudWorld::GetAdventureText(int32_t line) const {
  return line >= 0 ? GetStxText(FindStxTableIndex("Adventure"), static_cast<uint32_t>(line)) : nullptr;
}

const char16_t* WrdFieldHudWorld::GetObjectName(int32_t object) const {
  return object >= 0 ? manager_.GetMapText(static_cast<uint32_t>(object)) : nullptr;
}

int32_t WrdFieldHudWorld::GetPadHelpType() const {
  const GameServer* server = GameServer::GetInstance();
  return server != nullptr ? server->settings().GetPadHelpType() : 0;
}

// A slot counts once its model is ready (slot state above 6) and the story
// shows it; the model itself must exist and be shown. The player character
// is the hero's work variable, the scene mode the state's scene-kind byte.
// The slot's "extra value" that lets character 20 on the map is read as its
// current animation, as the kinema views single out character 25 by its
// animation 20.
int32_t WrdFieldHudWorld::GetMapCharacters(AdvFieldHudDot* dots, int32_t capacity) const {
  const WrdScriptState* state = manager_.GetWorkingState();
  const WrdRuntimeState* runtime = manager_.GetRuntimeState();
  CharaModelManager* models = manager_.World().CharaModels();
  if (state == nullptr || runtime == nullptr || models == nullptr || dots == nullptr) return 0;
  const int32_t player = state->GetWork(wrd_command::kWorkHero);
  int32_t count = 0;
  for (int32_t s = 0; s < kWrdCharaSlotCount && count < capacity; ++s) {
    if (runtime->chara_slot_state[s] < kWrdSlotReady || state->chara_visible[s] == 0) continue;
    const int32_t id = state->chara_id[s];
    if (!AdvFieldHudCountsOnMap(id, player, state->chara_anim[s][1], state->scene_kind)) continue;
    const CharaModel* model = models->GetCharaModel(runtime->chara_model[s][1]);
    if (model == nullptr || model->shown == 0) continue;
    dots[count++] = AdvFieldHudDot{id, model->position[0], model->position[2]};
  }
  return count;
}

int32_t WrdFieldHudWorld::GetMoveControlType() const { return SaveData::GetMoveControlType(); }

int32_t WrdFieldHudWorld::GetMapRotation() const { return SaveData::GetMapRotation(); }

void WrdFieldHudWorld::Report(const char* event) {
  KtMediaReport(event);
}
