#include "world/bg_model.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "kernel/log.h"
#include "world/tansaku_manager.h"
#include "world/view_camera_handover.h"

namespace {

// Gives a requested package back (the package manager ignores a name it does not hold).
void ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (path[0] != '\0' && packages != nullptr) packages->Release(path);
}

bool KindInRange(int32_t kind) { return kind >= 0 && kind < BgModelStageObject::kAnimeKindCount; }

template <size_t N>
bool Copy(char (&out)[N], const char* text) {
  const int written = std::snprintf(out, N, "%s", text != nullptr ? text : "");
  return written >= 0 && static_cast<size_t>(written) < N;
}

}  // namespace

// ---------------------------------------------------------------- stage objects

void BgModelStageObject::SetAnimeLength(int32_t kind, float frames) {
  if (KindInRange(kind)) lengths_[kind] = frames > 0.0f ? frames : 0.0f;
}

float BgModelStageObject::GetAnimeLength(int32_t kind) const { return KindInRange(kind) ? lengths_[kind] : 0.0f; }

void BgModelStageObject::PlayAnime(int32_t kind, int32_t loop, float start_frame, float /*blend*/) {
  if (!KindInRange(kind) || lengths_[kind] <= 0.0f) return;
  kind_ = kind;
  loop_ = loop;
  current_frame = start_frame < 0.0f ? 0.0f : start_frame;
  playing_ = true;
}

bool BgModelStageObject::IsAnimeDone() const { return !playing_ || loop_ != 0 || current_frame >= lengths_[kind_]; }

void BgModelStageObject::Step() {
  if (!playing_) return;
  const float last = lengths_[kind_];
  current_frame += play_speed;
  if (current_frame < last) return;
  if (loop_ != 0) {
    current_frame -= last;
  } else {
    current_frame = last;
    playing_ = false;
  }
}

// ---------------------------------------------------------------- the stage

BgModel::~BgModel() {
  if (TansakuManager* explore = TansakuManager::Peek()) explore->ClearStageSettings(place_);
  _Release();
  CancelPreload();
}

void BgModel::SetLanguageWord(const char* word) {
  if (word != nullptr && std::strlen(word) == 2) Copy(language_, word);
}

bool BgModel::_FindPackage(const char* map_name, char (&path)[kPathSize]) const {
  char variant[kPathSize];
  if (std::snprintf(variant, sizeof(variant), "%s/%s_%s.KTC", "model/bg", map_name, language_) >=
      static_cast<int>(sizeof(variant)))
    return false;
  if (FileExists(variant)) return Copy(path, variant);
  char plain[kPathSize];
  if (std::snprintf(plain, sizeof(plain), "%s/%s.KTC", "model/bg", map_name) >= static_cast<int>(sizeof(plain)))
    return false;
  return FileExists(plain) && Copy(path, plain);
}

void BgModel::_Release() {
  // A released stage switches the filter off (posted: the flag clears between frames).
  TouchFilterTextures::GetInstance()->SetEnabled(0);
  stage_lights_.Release();
  if (stage_model_.HasModel()) TakeGameCameraFromView(0);
  stage_model_.Release();  // before the package whose resource files it uses
  for (const CharaLoad& chara : charas_) ReleasePackage(chara.path);
  charas_.clear();
  ReleasePackage(package_path_);
  package_path_[0] = '\0';
  for (BgModelStageObject*& object : objects_) {
    delete object;
    object = nullptr;
  }
  light_sets_[0] = light_sets_[1] = -1;
  ClearPositionPoints();
  place_.Clear();
  state_ = kStateEmpty;
  error_[0] = '\0';
}

void BgModel::CancelPreload() {
  ReleasePackage(preload_path_);
  preload_path_[0] = '\0';
}

void BgModel::PreloadStage(const char* map_name) {
  if (map_name == nullptr || map_name[0] == '\0') return;
  char path[kPathSize];
  if (!_FindPackage(map_name, path)) return;  // nothing to load ahead
  if (std::strcmp(path, preload_path_) == 0 || std::strcmp(path, package_path_) == 0) return;
  CancelPreload();
  PackageManager* packages = PackageManager::GetInstance();
  if (packages != nullptr && packages->Request(path, kMemoryModelBg)) Copy(preload_path_, path);
}

void BgModel::LoadStage(const char* map_name) {
  if (map_name == nullptr || map_name[0] == '\0') return;
  char path[kPathSize] = {};
  const bool has_data = _FindPackage(map_name, path);
  // The package of the stage shown is released after the new one is requested,
  // so loading the same stage again keeps it in memory.
  char old_path[kPathSize];
  Copy(old_path, package_path_);
  package_path_[0] = '\0';
  _Release();
  if (!Copy(stage_name_, map_name)) {
    std::snprintf(error_, sizeof(error_), "the stage name \"%.40s...\" is too long", map_name);
    state_ = kStateFailed;
  } else if (!has_data) {
    // The game's data has no stage for this map: an empty stage, loaded.
    state_ = kStateLoaded;
  } else {
    Copy(package_path_, path);
    if (std::strcmp(preload_path_, path) == 0) {
      preload_path_[0] = '\0';  // taken over: its request is the stage's now
    } else {
      PackageManager* packages = PackageManager::GetInstance();
      if (packages == nullptr || (!packages->IsRequested(path) && !packages->Request(path, kMemoryModelBg))) {
        std::snprintf(error_, sizeof(error_), "the stage package %s cannot be requested", path);
        package_path_[0] = '\0';
        state_ = kStateFailed;
      }
    }
    if (state_ != kStateFailed) state_ = kStateLoading;
  }
  if (std::strcmp(old_path, package_path_) != 0) ReleasePackage(old_path);
  request_ = 0;
  _Poll();
}

void BgModel::_Poll() {
  if (state_ != kStateLoading) return;
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) return;
  if (packages->IsFailed(package_path_)) {
    std::snprintf(error_, sizeof(error_), "the stage package %s cannot be loaded", package_path_);
    KtLog(KtLogLevel::kError, "BgModel: %s", error_);
    state_ = kStateFailed;
  } else if (packages->IsLoaded(package_path_)) {
    state_ = kStateLoaded;
    if (const PackageIndex* package = packages->Find(package_path_)) {
      place_.Read(*package);
      if (TansakuManager* explore = TansakuManager::GetInstance()) explore->SetStageSettings(place_);
      TouchFilterTextures::GetInstance()->SetupFromStage(place_.GetTouchFilter());
      // A stage in 3D is seen through game camera 0, where the story and
      // exploration aim it.
      if (stage_model_.Make(*package)) HandGameCameraToView(0);
      std::string error;
      if (light_parent_ != nullptr && !stage_lights_.SetUp(*package, light_parent_, &error))
        KtLog(KtLogLevel::kError, "BgModel: %s: %s", package_path_, error.c_str());
      // The characters stepped on the window thread read the probe set: the stage model keeps it.
      stage_model_.SetLightProbe(stage_lights_.TakeProbe());
      _RequestCharacters();
    }
  }
}

void BgModel::_RequestCharacters() {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr) return;
  for (const BgModelPlace::CharaPoint& point : place_.GetCharaPoints()) {
    CharaLoad load{};
    load.point = point;
    if (point.id < 0 || point.id > 999) continue;
    std::snprintf(load.path, sizeof(load.path), "%s/stand_%03d_%03d.KTC", "model/chara", point.id, 0);
    if (!FileExists(load.path)) {
      KtLog(KtLogLevel::kWarning, "BgModel: no package %s for the stage's character %d", load.path, point.id);
      continue;
    }
    if (!packages->IsRequested(load.path) && !packages->Request(load.path, kMemoryModelChara)) continue;
    charas_.push_back(load);
  }
}

void BgModel::_PollCharacters() {
  PackageManager* packages = PackageManager::GetInstance();
  if (packages == nullptr || state_ != kStateLoaded) return;
  for (CharaLoad& chara : charas_) {
    if (chara.done) continue;
    if (packages->IsFailed(chara.path)) {
      KtLog(KtLogLevel::kError, "BgModel: the character package %s cannot be loaded", chara.path);
      chara.done = true;
    } else if (packages->IsLoaded(chara.path)) {
      chara.done = true;
      if (const PackageIndex* package = packages->Find(chara.path))
        stage_model_.AddCharacter(*package, chara.point.id, chara.point.position, chara.point.yaw, chara.point.scale);
    }
  }
}

bool BgModel::IsLoadFinished() {
  _Poll();
  return state_ == kStateEmpty || state_ == kStateLoaded;
}

bool BgModel::HasLoadFailed() {
  _Poll();
  return state_ == kStateFailed;
}

void BgModel::RequestUnload() {
  if (state_ == kStateEmpty || (request_ >= kRequestUnload && request_ <= kRequestUnload + 3)) return;
  request_ = kRequestUnload;
}

void BgModel::Update() {
  _Poll();
  _PollCharacters();
  if (request_ == kRequestUnload) {
    _Release();
    stage_name_[0] = '\0';
    request_ = 0;
  }
  for (BgModelStageObject* object : objects_) {
    if (object != nullptr) object->Step();
  }
}

BgModelStageObject* BgModel::GetStageObject(int32_t n) {
  return n >= 0 && n < kStageObjectCount ? objects_[n] : nullptr;
}

BgModelStageObject* BgModel::CreateStageObject(int32_t n) {
  if (n < 0 || n >= kStageObjectCount) return nullptr;
  if (objects_[n] == nullptr) objects_[n] = new (std::nothrow) BgModelStageObject;
  return objects_[n];
}

void BgModel::SelectLightSet(int32_t group, int32_t set) {
  if (group >= 0 && group < kLightGroupCount) light_sets_[group] = set;
}

void BgModel::DeselectLightSet(int32_t group, int32_t set) {
  if (group >= 0 && group < kLightGroupCount && light_sets_[group] == set) light_sets_[group] = -1;
}

int32_t BgModel::GetSelectedLightSet(int32_t group) const {
  return group >= 0 && group < kLightGroupCount ? light_sets_[group] : -1;
}

// ---------------------------------------------------------------- the touch filter

void BgModel::SetTouchFilter(const TouchFilterModelFields& fields) {
  {
    std::lock_guard<std::mutex> hold(touch_filter_lock_);
    touch_filter_ = fields;
  }
  touch_filter_flag_.store(1);
}

TouchFilterModelFields BgModel::GetTouchFilter() {
  std::lock_guard<std::mutex> hold(touch_filter_lock_);
  return touch_filter_;
}
