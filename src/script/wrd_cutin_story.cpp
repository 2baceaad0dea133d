#include "script/wrd_cutin_story.h"

#include "kernel/log.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_bounded_copy.h"
#include "world/characters/camera_manager.h"
#include "world/characters/chara_model_manager.h"
#include "world/exploration/tansaku_manager.h"
#include "world/characters/view_camera_handover.h"

WrdCutInStory::~WrdCutInStory() {
  for (int32_t camera = 0; camera < 3; ++camera)
    if ((handed_ & (1u << camera)) != 0) ReleaseGameCameraBinding(camera);
}

void WrdCutInStory::ClearCharaEffects() {
  // Character -1 takes down the effects of all three slots.
  manager_.ShowCharaEffect(0, 0, -1, -1);
}

void WrdCutInStory::StorePanelLabel(int32_t panel, const char* label) {
  WrdScriptState* state = manager_.GetWorkingState();
  constexpr int32_t kPanels = sizeof(WrdScriptState::kinema_text) / sizeof(WrdScriptState::kinema_text[0]);
  if (state == nullptr || panel < 0 || panel >= kPanels || label == nullptr) return;
  if (!WrdCopyText(state->kinema_text[panel], sizeof(state->kinema_text[panel]), label)) {
    KtLog(KtLogLevel::kWarning, "cut-in: panel %d's label is longer than %zu characters; its record is kept", panel,
          sizeof(state->kinema_text[panel]) - 1);
  }
}

float WrdCutInStory::GetSpeedFactor() const { return manager_.Story().speed_factor; }

bool WrdCutInStory::IsSkipping() const { return manager_.IsSkipping() != 0; }

bool WrdCutInStory::IsRestoringScene() const { return manager_.Restore().restore_state != 0; }

bool WrdCutInStory::AreCharaModelsReady() const { return manager_.AreCharaModelsReady() != 0; }

// The player where it stands (start point -1), its camera into the view.
void WrdCutInStory::PlacePlayer(int32_t mode) {
  if (TansakuManager* explore = manager_.World().Exploration()) explore->PlacePlayer(-1, mode, 0, 0.0f, 0.0f, 0.0f, 0);
}

void WrdCutInStory::SetCameraView(int32_t camera, int32_t view) {
  CameraManager* cameras = manager_.World().Cameras();
  if (GameCamera* game_camera = cameras != nullptr ? cameras->GetCamera(camera) : nullptr)
    game_camera->SetViewIndex(view);
}

void WrdCutInStory::ShowOnlyChara(int32_t view, int32_t chara) {
  if (CharaModelManager* models = manager_.World().CharaModels()) models->ShowOnlyInView(view, chara);
}

void WrdCutInStory::ClearCharaViews() {
  if (CharaModelManager* models = manager_.World().CharaModels()) models->ShowAllInAllViews();
}

// The records are the three (camera, kind) pairs of the kinema block, which
// MOD's kinema mode resets to (-1, 2); they are saved with the state.
void WrdCutInStory::SetCutInCameras(int32_t on, int32_t with_view0) {
  WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr) return;
  CameraManager* cameras = manager_.World().Cameras();
  constexpr int32_t kViews = sizeof(state->kinema_pairs) / sizeof(state->kinema_pairs[0]);
  for (int32_t view = 0; view < kViews; ++view) {
    int32_t* record = state->kinema_pairs[view];
    const uint32_t bit = 1u << view;
    if (on == 0) {
      if (record[1] == kCutInCamera) {
        record[0] = -1;
        record[1] = kOwnCamera;
      }
      if ((handed_ & bit) != 0) ReleaseGameCameraBinding(view);
      handed_ &= ~bit;
      continue;
    }
    // Every panel's view is drawn by its position's camera, which the kinema
    // aims (view 0's too, though camera 0 leaves it for the screen's frames).
    if ((handed_ & bit) == 0) BindGameCameraToView(view, view);
    handed_ |= bit;
    if (view == 0 && with_view0 == 0) continue;
    record[0] = view;
    record[1] = kCutInCamera;
    if (GameCamera* camera = cameras != nullptr ? cameras->GetCamera(view) : nullptr) camera->SetViewIndex(view);
  }
}
