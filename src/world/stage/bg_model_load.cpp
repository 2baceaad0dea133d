// The stage's load machine: requests, preloads, the states 0-11 stepped by
// Update, the hand-over of a loaded package to the stage's slots and its
// release.
#include "world/stage/bg_model.h"

#include <cstdio>
#include <cstring>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "graphics/draw_entries.h"
#include "kernel/log.h"
#include "shell/render_command_queue.h"
#include "world/characters/view_camera_handover.h"
#include "world/exploration/tansaku_manager.h"
#include "world/stage/lens_flare_manager.h"

namespace {

// Draw switch 3: the sea pass of the draw entries.
constexpr const char* kStageFolder = "model/bg";

bool Empty(const char* text) { return text == nullptr || text[0] == '\0'; }
bool Same(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// False (and `out` emptied) when the text does not fit.
template <size_t N>
bool Copy(char (&out)[N], const char* text) {
  const int written = std::snprintf(out, N, "%s", text != nullptr ? text : "");
  if (written >= 0 && static_cast<size_t>(written) < N) return true;
  out[0] = '\0';
  return false;
}

bool Fits(const char* text, size_t size) { return text != nullptr && std::strlen(text) < size; }

PackageManager* Packages() { return PackageManager::GetInstance(); }

// Gives a requested package back (nothing for a name it does not hold).
void ReleaseIfRequested(const char* name) {
  PackageManager* packages = Packages();
  if (!Empty(name) && packages != nullptr && packages->IsRequested(name)) packages->Release(name);
}

}  // namespace

// ---------------------------------------------------------------- the slots

void BgModelStageSlots::ApplyResources(const BgModelResources& resources) {
  // No model holds the package: it goes back at once.
  if (resources.apply == 0) ReleaseIfRequested(resources.released);
}

void BgModel::StageModelSlots::ApplyResources(const BgModelResources& resources) {
  // The stage model is made of every model file of the package but the
  // stage objects' (a package of the sample game holds several, no "model.srd").
  if (resources.apply != 0 && resources.package != nullptr) {
    made_ = stage_.Make(*resources.package);
  } else {
    // The models let go of the package's files before it is released.
    stage_.Release();
    made_ = false;
  }
  if (resources.apply == 0) ReleaseIfRequested(resources.released);
}

// ---------------------------------------------------------------- lifetime

BgModel::BgModel() {
  for (int32_t n = 0; n < kStageObjectCount; ++n) objects_[n] = new (std::nothrow) BgModelStageObject(n);
  slots_->SetVisible(visible_);
  // The ground plane stands in the tree from the first frames on.
  _StartCollisionJob(1);
}

BgModel::~BgModel() {
  if (TansakuManager* explore = TansakuManager::Peek()) explore->ClearStageSettings(place_);
  CancelPreload();
  // The world goes with the process or a test: what the stage holds goes
  // now, and the package it was loaded from (the game never gets here with
  // a stage loaded; a test may).
  if (!Empty(current_name_)) {
    collision_job_.Finish();
    _ReleaseStage();
  }
  collision_job_.Finish();
  for (BgModelStageObject*& object : objects_) {
    delete object;
    object = nullptr;
  }
}

// ---------------------------------------------------------------- names

void BgModel::SetLanguageWord(const char* word) {
  if (word != nullptr && word[0] != '\0' && std::strlen(word) < sizeof(language_)) Copy(language_, word);
}

bool BgModel::MakePackageName(const char* stage_name, char (&out)[kNameSize]) const {
  out[0] = '\0';
  if (Empty(stage_name)) return false;
  char variant[kNameSize];
  const int n = std::snprintf(variant, sizeof(variant), "%s/%s_%s.KTC", kStageFolder, stage_name, language_);
  if (n >= 0 && n < kNameSize && FileExists(variant)) return Copy(out, variant);
  const int m = std::snprintf(out, kNameSize, "%s/%s.KTC", kStageFolder, stage_name);
  if (m >= 0 && m < kNameSize) return true;
  out[0] = '\0';
  return false;
}

const char* BgModel::GetStageName() const {
  if (failed_) return failed_stage_;
  // A load requested or queued names the stage to come.
  if (load_state_ == kLoadRequested || queued_state_ == kLoadRequested) return requested_stage_;
  return current_stage_;
}

// ---------------------------------------------------------------- requests

int32_t BgModel::Load(const char* stage_name) {
  char name[kNameSize];
  if (!MakePackageName(stage_name, name)) {
    if (Empty(stage_name)) return 0;
    // Refused, and a failed load for whoever waits on it (the machine is left as it is).
    std::snprintf(error_, sizeof(error_), "the stage name \"%.40s...\" is too long for a package name", stage_name);
    // A warning: the waiter's error names it.
    KtLog(KtLogLevel::kWarning, "BgModel: %s", error_);
    std::snprintf(failed_stage_, sizeof(failed_stage_), "%s", stage_name);
    failed_ = true;
    return 0;
  }
  if (RequestLoad(name) == 0) return 0;
  Copy(requested_stage_, stage_name);
  // A stage the data does not hold has nothing to wait for: it is loaded
  // at once, as far as the machine goes without waiting (a stage shown
  // before is still released over the frames its collision clear takes).
  if (!FileExists(name)) {
    for (int32_t step = 0; step < 2 * kLoadUnloaded && IsLoadFinished() == 0; ++step) {
      const int32_t before = load_state_;
      _StepLoad();
      if (load_state_ == before) break;
    }
  }
  return 1;
}

int32_t BgModel::RequestLoad(const char* name) {
  if (Empty(name)) return 0;
  if (!Fits(name, kNameSize)) {
    KtLog(KtLogLevel::kError, "BgModel: the package name \"%.40s...\" is over %d bytes", name, kNameSize - 1);
    return 0;
  }
  if (load_state_ == kLoadRequested || load_state_ == kLoadWaitPackage) return 0;
  if (load_state_ == kLoadLoaded && Same(name, current_name_)) {
    CancelPreload();
    return 0;
  }
  Copy(requested_name_, name);
  // The stage name goes with the package name: Load sets its own after this.
  Copy(requested_stage_, name);
  failed_ = false;
  error_[0] = '\0';
  if (load_state_ == kLoadLoaded) {
    // Released first, then loaded.
    _EnterState(kLoadClearStart);
    queued_state_ = kLoadRequested;
  } else if (load_state_ >= kLoadClearStart && load_state_ <= kLoadReleased) {
    queued_state_ = kLoadRequested;
  } else {
    _EnterState(kLoadRequested);
  }
  return 1;
}

int32_t BgModel::Preload(const char* stage_name) {
  char name[kNameSize];
  if (!MakePackageName(stage_name, name)) return 0;
  return RequestPreload(name);
}

int32_t BgModel::RequestPreload(const char* name) {
  if (Empty(name) || !Fits(name, kNameSize)) return 0;
  if (Same(name, preload_name_) || Same(name, current_name_)) return 0;
  CancelPreload();
  // A stage the data does not hold has nothing to read ahead.
  if (!FileExists(name)) return 0;
  PackageManager* packages = Packages();
  if (packages == nullptr || !packages->Request(name, kMemoryModelBg)) return 0;
  Copy(preload_name_, name);
  return 1;
}

void BgModel::CancelPreload() {
  ReleaseIfRequested(preload_name_);
  preload_name_[0] = '\0';
}

void BgModel::Unload() {
  if (load_state_ != kLoadNone && (load_state_ < kLoadClearStart || load_state_ > kLoadUnloaded))
    queued_state_ = kLoadClearStart;
}

int32_t BgModel::IsLoadFinished() const {
  const bool resting = load_state_ == kLoadNone || load_state_ == kLoadLoaded || load_state_ == kLoadUnloaded;
  return resting && queued_state_ == 0 ? 1 : 0;
}

int32_t BgModel::IsPreloadFinished() const {
  if (Empty(preload_name_)) return 1;
  PackageManager* packages = Packages();
  if (packages == nullptr || !packages->IsRequested(preload_name_)) return 1;
  return packages->IsLoaded(preload_name_) || packages->IsFailed(preload_name_) ? 1 : 0;
}

// ---------------------------------------------------------------- display

void BgModel::SetVisible(int32_t visible) {
  visible = visible != 0 ? 1 : 0;
  if (visible == visible_) return;
  visible_ = visible;
  slots_->SetVisible(visible);
}

void BgModel::SetPostProcessEnabled(int32_t on) {
  post_process_on_ = on != 0 ? 1 : 0;
  slots_->SetPostProcessApplied(post_process_on_);
}

// ---------------------------------------------------------------- the machine

void BgModel::Update() {
  _StepLoad();
  _PollCollisionLines();
  _PollCharacters();
  _FollowCharaModels();
  _StepStageObjects();
  if (load_state_ == kLoadNone || load_state_ == kLoadLoaded) _StepStageAnimation();
}

const char* BgModel::_TraceName() const {
  if (!Empty(current_name_)) return current_name_;
  // After a release the released stage; before a load (or after its
  // failure) the one requested.
  if (load_state_ == kLoadReleased || load_state_ == kLoadUnloaded) return released_name_;
  return requested_name_;
}

void BgModel::_EnterState(int32_t state) {
  if (state == load_state_) return;
  load_state_ = state;
  if (state == kLoadWaitPackage) {
    wait_started_ = clock_->NowMicroseconds();
    wait_logged_ = false;
  }
  // The sea's ripples count from the frame the stage is first at rest.
  if (state == kLoadLoaded && !Empty(current_name_)) _StartSea();
  if (IsWorldTraced()) {
    if (state == kLoadLoaded) {
      TraceWorldEvent("stage: %s state %d", _TraceName(), state);
    } else {
      TraceWorld("stage: %s state %d", _TraceName(), state);
    }
  }
}

PackageIndex* BgModel::_CurrentPackage() const {
  PackageManager* packages = Packages();
  return packages != nullptr && !Empty(current_name_) && !empty_stage_ ? packages->Find(current_name_) : nullptr;
}

bool BgModel::_AreObjectsReady() const {
  for (const BgModelStageObject* object : objects_) {
    if (object != nullptr && !object->IsReady()) return false;
  }
  return true;
}

void BgModel::_StepLoad() {
  switch (load_state_) {
    case kLoadRequested:
      _EnterState(_BeginLoad(requested_name_) != 0 ? kLoadWaitPackage : kLoadLoaded);
      break;
    case kLoadWaitPackage: {
      if (empty_stage_) {
        _SetUpLoadedPackage(nullptr);
        _EnterState(kLoadWaitModel);
        break;
      }
      PackageManager* packages = Packages();
      if (packages == nullptr) break;
      if (packages->IsFailed(current_name_)) {
        _FailLoad("cannot be loaded");
        break;
      }
      if (!packages->IsRequested(current_name_) || !packages->IsLoaded(current_name_)) {
        if (!wait_logged_ && clock_->NowMicroseconds() - wait_started_ >= kSlowLoadMicroseconds) {
          wait_logged_ = true;
          KtLog(KtLogLevel::kWarning, "BgModel: the stage package %s has not loaded after %d seconds; still waiting",
                current_name_, static_cast<int>(kSlowLoadMicroseconds / 1'000'000));
        }
        break;
      }
      PackageIndex* package = packages->Find(current_name_);
      if (package == nullptr) {
        _FailLoad("has no index");
        break;
      }
      _SetUpLoadedPackage(package);
      _EnterState(kLoadWaitModel);
      break;
    }
    case kLoadWaitModel:
      if (!slots_->IsStageModelReady()) break;
      _HideTransparentObjects();
      _EnterState(kLoadWaitObjects);
      break;
    case kLoadWaitObjects:
      if (_AreObjectsReady()) _EnterState(kLoadCollisionStart);
      break;
    case kLoadCollisionStart:
      // Without a stage model the ground plane stays: nothing to wait for.
      if (slots_->GetCollisionModel() != nullptr) {
        if (_IsCollisionBusy()) break;
        _StartCollisionJob(2);
        stage_collision_ = true;
      }
      _EnterState(kLoadCollisionBuild);
      break;
    case kLoadCollisionBuild:
      if (stage_collision_ && _IsCollisionBusy()) break;
      if (stage_collision_ && IsWorldTraced()) TraceWorld("stage collision: %u strip meshes", collision_.GetCount());
      if (stage_collision_ && collision_.IsBuilt() != 0) {
        // The stage's pieces are in: the characters' feet stand on them.
        stage_model_.SetFloorTree(collision_.GetTree().GetRoot());
        floor_handed_ = true;
      }
      _EnterState(kLoadLoaded);
      break;
    case kLoadLoaded:
    case kLoadUnloaded:
      if (queued_state_ != 0) {
        const int32_t next = queued_state_;
        queued_state_ = 0;
        _EnterState(next);
      }
      break;
    case kLoadClearStart:
      // Only a stage's build is cleared (the ground plane stays otherwise).
      if (stage_collision_) {
        if (_IsCollisionBusy()) break;
        _StartCollisionJob(3);
      }
      _EnterState(kLoadClearing);
      break;
    case kLoadClearing:
      if (stage_collision_ && _IsCollisionBusy()) break;
      stage_collision_ = false;
      _ReleaseStage();
      _EnterState(kLoadReleased);
      break;
    case kLoadReleased:
      _EnterState(kLoadUnloaded);
      break;
    default:
      break;
  }
}

int32_t BgModel::_BeginLoad(const char* name) {
  if (Same(name, current_name_)) {
    CancelPreload();
    return 0;
  }
  if (!Empty(current_name_)) return 0;
  if (!Same(name, preload_name_)) CancelPreload();
  Copy(current_name_, name);
  Copy(current_stage_, requested_stage_);
  empty_stage_ = false;
  if (!Empty(preload_name_)) {
    // The preload becomes the current package without a new request.
    preload_name_[0] = '\0';
  } else if (!FileExists(current_name_)) {
    // The data holds no stage by this name: an empty one.
    empty_stage_ = true;
  } else {
    PackageManager* packages = Packages();
    if (packages == nullptr || !packages->Request(current_name_, kMemoryModelBg)) {
      _FailLoad("cannot be requested");
      return 0;
    }
  }
  return 1;
}

void BgModel::_FailLoad(const char* reason) {
  std::snprintf(error_, sizeof(error_), "the stage package %s %s", current_name_, reason);
  KtLog(KtLogLevel::kError, "BgModel: %s", error_);
  if (IsWorldTraced()) TraceWorld("stage: %s failed", current_name_);
  failed_ = true;
  Copy(failed_stage_, current_stage_);
  ReleaseIfRequested(current_name_);
  current_name_[0] = '\0';
  empty_stage_ = false;
  // The machine rests with no stage (the failed one keeps its stage name for the waiters).
  _EnterState(kLoadLoaded);
}

void BgModel::_SetUpLoadedPackage(const PackageIndex* package) {
  post_process_ = nullptr;
  if (package == nullptr) {
    // An empty stage: no models, nothing set up around them.
    _ApplyResources(1, nullptr);
    return;
  }
  place_.Read(*package);
  const PackageEntry* text = package->FindEntry("text.stx");
  if (text != nullptr && text->data != nullptr && text->size > 0)
    text_table_ = StxTable(text->data, static_cast<size_t>(text->size), "text.stx");
  if (TansakuManager* explore = TansakuManager::GetInstance()) explore->SetStageSettings(place_);
  TouchFilterTextures::GetInstance()->SetupFromStage(place_.GetTouchFilter());
  // The world's flares (queued for their next update).
  if (LensFlareManager* flares = LensFlareManager::Peek()) flares->SetupFromStage(place_.GetLensFlares());
  // The sea (and the sea pass's switch) comes in once the stage is ready.
  sea_started_ = false;
  _ApplyResources(1, package);
  // A stage in 3D is seen through game camera 0, where the story and exploration aim it.
  if (slots_->HasStageModel()) HandGameCameraToView(0);
  SetUpStageAnimations(*package);
  _SetUpStageObjects(*package);
  std::string error;
  if (light_parent_ != nullptr && !stage_lights_.SetUp(*package, light_parent_, &error))
    KtLog(KtLogLevel::kError, "BgModel: %s: %s", current_name_, error.c_str());
  // The characters stepped on the window thread read the probe set: the stage model keeps it.
  stage_model_.SetLightProbe(stage_lights_.TakeProbe());
  _RequestCharacters();
  slots_->HoldOffscreenClear();
}

void BgModel::_ApplyResources(int32_t apply, const PackageIndex* package) {
  BgModelResources resources;
  resources.apply = apply;
  if (apply != 0 && package != nullptr) {
    resources.package = package;
    resources.model = package->GetResourceFile("model.srd");
    resources.texture = package->GetResourceFile("model_texture.srd");
    resources.shader = package->GetResourceFile("model_shader.srd");
    if (const PackageEntry* preset = package->FindEntry("post_process.ppp")) {
      resources.post_process = preset->data;
      resources.post_process_size = preset->size;
      post_process_ = preset->data;
    }
    resources.sky_model = package->GetResourceFile("sky_model.srd");
    resources.sky_texture = package->GetResourceFile("sky_model_texture.srd");
    resources.sky_shader = package->GetResourceFile("sky_model_shader.srd");
  } else if (apply == 0) {
    resources.released = released_name_;
  }
  slots_->ApplyResources(resources);
}

void BgModel::_HideTransparentObjects() {
  const auto& list = place_.GetSettings().GetTransparentObjects();
  for (int32_t i = 0; i < list.Count(); ++i) {
    const StageTransparentObject* record = list.GetByIndex(i);
    if (record != nullptr && !Empty(record->name)) slots_->ClearNodesPickFlag(record->name);
  }
}

void BgModel::_ReleaseStage() {
  // 1: the stage animation stops.
  animation_frame_ = 0.0f;
  animation_end_ = 0.0f;
  animation_playing_ = 0;
  if (animation_sent_.animation != nullptr) {
    BgModelObjAnime stop;
    stop.serial = ++animation_serial_;
    slots_->PostStageAnimation(stop);
  }
  // 2: the objects stop and let go of the package (the records stay).
  for (BgModelStageObject* object : objects_) {
    if (object == nullptr) continue;
    if (object->HasModel()) object->StopAnime();
    object->Release(stage_model_);
  }
  // What the loaded stage set up around it goes with it.
  if (LensFlareManager* flares = LensFlareManager::Peek()) flares->KillAll();
  TouchFilterTextures::GetInstance()->SetEnabled(0);
  stage_lights_.Release();
  water_.Off(&stage_model_);
  if (slots_->HasStageModel()) TakeGameCameraFromView(0);
  if (floor_handed_) {
    stage_model_.SetFloorTree(nullptr);
    floor_handed_ = false;
  }
  stage_model_.SetCollisionLines({});
  for (const CharaLoad& chara : charas_) ReleaseIfRequested(chara.path);
  charas_.clear();
  follows_.clear();
  light_sets_[0] = light_sets_[1] = -1;
  ClearPositionPoints();
  // 3: the settings, the text table and the place table.
  if (TansakuManager* explore = TansakuManager::Peek()) explore->ClearStageSettings(place_);
  text_table_ = StxTable();
  place_.Clear();
  post_process_ = nullptr;
  // 4, 5: the name is released with the models' resources.
  Copy(released_name_, current_name_);
  current_name_[0] = '\0';
  current_stage_[0] = '\0';
  empty_stage_ = false;
  _ApplyResources(0, nullptr);
  // 6.
  _ResetStageAnimation();
}

// ---------------------------------------------------------------- collision

void BgModel::_StartCollisionJob(int32_t mode) {
  // The characters' feet let go of the tree before it is built again.
  if (floor_handed_) {
    stage_model_.SetFloorTree(nullptr);
    floor_handed_ = false;
  }
  collision_job_.SetLinesWanted(BgStageModel::IsCollisionShown());
  collision_job_.Start(&collision_, mode, mode == 2 ? slots_->GetCollisionModel() : nullptr);
}

void BgModel::_PollCollisionLines() {
  if (!_IsCollisionBusy() && collision_job_.HasNewLines()) stage_model_.SetCollisionLines(collision_job_.TakeLines());
}

void BgModel::_StartSea() {
  if (sea_started_) return;
  sea_started_ = true;
  // The logic frame the stage is first ready: its ripples count from there,
  // however long the models took to set up.
  water_.Apply(&place_.GetSettings(), &stage_model_, RenderCommandQueue::Instance().logic_frame_counter());
}

// ---------------------------------------------------------------- package queries

const Kt2ResourceFile* BgModel::GetStageTexture() {
  if (load_state_ != kLoadLoaded) return nullptr;
  const PackageIndex* package = _CurrentPackage();
  return package != nullptr ? package->GetResourceFile("model_texture.srd") : nullptr;
}
