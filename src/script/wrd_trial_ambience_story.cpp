#include "script/wrd_trial_ambience_story.h"

#include <cstdio>
#include <cstring>

#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "script/wrd_script_manager.h"
#include "trial/saiban_manager.h"
#include "trial/saiban_ring.h"
#include "trial/trial_debate_area.h"
#include "trial/trial_report.h"
#include "world/characters/chara_model.h"
#include "world/characters/chara_model_manager.h"

namespace {

constexpr const char* kIdlePosePackage = "wrd_data/grimbaulz_anim_data.KTC";
constexpr const char* kIdlePoseFile = "grimbaulz_anim.dat";
constexpr int32_t kRowBytes = 180;
constexpr int32_t kAbsentFace = 99;
constexpr int32_t kGlideChara = 7;
constexpr int32_t kWorkScreenLayout = 12;

}  // namespace

WrdTrialAmbienceStory::~WrdTrialAmbienceStory() {
  PackageManager* packages = PackageManager::GetInstance();
  if (table_requested_ && packages != nullptr && packages->IsRequested(kIdlePosePackage))
    packages->Release(kIdlePosePackage);
}

bool WrdTrialAmbienceStory::IsSceneHeld() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && state->interpreter_hold != 0;
}

int32_t WrdTrialAmbienceStory::GetSplitCount() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(kWorkScreenLayout) : 0;
}

int32_t WrdTrialAmbienceStory::GetIdleProgram() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->mascot_anim : -1;
}

const int16_t* WrdTrialAmbienceStory::GetIdlePoseRow(int32_t program) {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || program < 0) return nullptr;
  if (!table_requested_) {
    packages->Request(kIdlePosePackage, kMemoryScript);
    table_requested_ = true;
  }
  PackageIndex* package = packages->IsLoaded(kIdlePosePackage) ? packages->Find(kIdlePosePackage) : nullptr;
  const PackageEntry* entry = package != nullptr ? package->FindEntry(kIdlePoseFile) : nullptr;
  if (entry == nullptr || entry->data == nullptr || entry->failed != 0) return nullptr;
  // A program past the table's rows has none.
  if (int64_t{program + 1} * kRowBytes > entry->size) return nullptr;
  return reinterpret_cast<const int16_t*>(static_cast<const uint8_t*>(entry->data) + program * kRowBytes);
}

int32_t WrdTrialAmbienceStory::GetLightingId() {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->trial_tint : -1;
}

int32_t WrdTrialAmbienceStory::GetCameraCharacter(int32_t view) {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && view >= 0 && view < 3 ? state->seat_camera_speaker[view] : -1;
}

bool WrdTrialAmbienceStory::IsCharaPresent(int32_t chara) {
  const WrdScriptState* state = manager_.GetWorkingState();
  const int32_t s = manager_.FindCharaSlot(chara);
  if (state == nullptr || s < 0 || state->chara_id[s] != chara) return false;
  return state->chara_placed[s] != 0 && state->chara_visible[s] == 1 && state->chara_anim[s][1] != kAbsentFace &&
         manager_.IsCharaReady(chara) != 0;
}

void WrdTrialAmbienceStory::RequestFace(int32_t chara, int32_t face) {
  WrdScriptState* state = manager_.GetWorkingState();
  const int32_t s = manager_.FindCharaSlot(chara);
  if (state != nullptr && s >= 0 && state->chara_id[s] == chara) state->chara_anim[s][0] = face;
}

void WrdTrialAmbienceStory::PlayMotion(int32_t chara, int32_t motion) {
  CharaModelManager* models = CharaModelManager::GetInstance();
  if (CharaModel* model = models != nullptr ? models->FindCharaModel(chara) : nullptr) model->PlayMotion(motion, 1.0f, 0);
}

void WrdTrialAmbienceStory::SetCharaLight(int32_t chara, int32_t highlight, const float (&rgba)[4], int32_t lane) {
  if (chara >= 0) {
    manager_.SetCharaTint(chara, highlight, rgba, lane);
    return;
  }
  const WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr) return;
  for (int32_t id : state->chara_id)
    if (id >= 0) manager_.SetCharaTint(id, highlight, rgba, lane);
}

void WrdTrialAmbienceStory::SetGlidePosition(const float (&xyz)[3]) {
  CharaModelManager* models = CharaModelManager::GetInstance();
  CharaModel* model = models != nullptr ? models->FindCharaModel(kGlideChara) : nullptr;
  if (model != nullptr) std::memcpy(model->position, xyz, sizeof(xyz));
}

int32_t WrdTrialAmbienceStory::GetScriptInt(int32_t n) {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && n >= 8800 && n <= 8802 ? state->statement_loop[n - 8800] : 0;
}

void WrdTrialAmbienceStory::SetScriptInt(int32_t n, int32_t value) {
  WrdScriptState* state = manager_.GetWorkingState();
  if (state != nullptr && n >= 8800 && n <= 8802) state->statement_loop[n - 8800] = value;
}

void WrdTrialAmbienceStory::PresentStatement(int32_t index, const TrialStatementData& statement, int32_t recolour) {
  char line[64];
  std::snprintf(line, sizeof(line), "trial: nico statement %d%s (speaker %d)", index, recolour != 0 ? " recoloured" : "",
                statement.speaker);
  ReportTrialLine(line);
}

void WrdTrialAmbienceStory::ShowRing() {
  SaibanManager* court = SaibanManager::GetInstance();
  if (SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr) ring->Load();
}

void WrdTrialAmbienceStory::HideRing() {
  SaibanManager* court = SaibanManager::GetInstance();
  if (SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr) ring->Release();
}

bool WrdTrialAmbienceStory::IsRingShown() {
  SaibanManager* court = SaibanManager::GetInstance();
  SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr;
  if (ring == nullptr) return true;
  // Shown once its model is ready.
  if (!ring->IsReady()) return false;
  ring->Show();
  return true;
}

bool WrdTrialAmbienceStory::IsRingHidden() {
  SaibanManager* court = SaibanManager::GetInstance();
  SaibanRing* ring = court != nullptr ? court->GetRing() : nullptr;
  return ring == nullptr || ring->IsIdle();
}
