#include "world/stage/bg_model.h"
#include "world/stage/lens_flare_manager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <new>

#include "files/file.h"
#include "files/package_index.h"
#include "files/package_manager.h"
#include "graphics/draw_entries.h"
#include "kernel/log.h"
#include "model/kt2_model_animation.h"
#include "resource/model_data.h"
#include "resource/resource_file.h"
#include "shell/render_command_queue.h"
#include "world/characters/chara_model.h"
#include "world/exploration/tansaku_manager.h"
#include "world/characters/view_camera_handover.h"

namespace {

// Draw switch 3: the sea pass of the draw entries.

// Gives a requested package back (the package manager ignores a name it does not hold).
void ReleasePackage(const char* path) {
  PackageManager* packages = PackageManager::GetInstance();
  if (path[0] != '\0' && packages != nullptr) packages->Release(path);
}

// The stage's textures: "model_texture.srd" of the package (null without it).
const Kt2ResourceFile* StageTextureOf(const PackageIndex& package) {
  return package.GetResourceFile("model_texture.srd");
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

const Kt2ModelAnimationData* BgModelStageObject::GetAnimeData(int32_t kind) const {
  return KindInRange(kind) ? animations_[kind] : nullptr;
}

void BgModelStageObject::PlayAnime(int32_t kind, int32_t loop, float start_frame, float /*blend*/) {
  current_frame = 0.0f;
  end_frame_ = 0.0f;
  if (!KindInRange(kind) || lengths_[kind] <= 0.0f) return;
  kind_ = kind;
  loop_ = loop;
  current_frame = start_frame < 0.0f ? 0.0f : start_frame;
  end_frame_ = lengths_[kind];
  playing_ = true;
  anime_on_ = true;
  ++anime_serial_;
}

void BgModelStageObject::SetAnimeFrame(float frame) {
  if (frame == current_frame) return;
  current_frame = frame;
}

void BgModelStageObject::StopAnime() {
  current_frame = 0.0f;
  end_frame_ = 0.0f;
  playing_ = false;
  anime_on_ = false;
  ++anime_serial_;
}

bool BgModelStageObject::IsAnimeDone() const { return !playing_ || loop_ != 0 || current_frame >= end_frame_; }

void BgModelStageObject::Step() {
  // An end of 0: a play of a kind the object lacks, which shows no frames.
  if (!playing_ || end_frame_ <= 0.0f) return;
  const float last = end_frame_;
  current_frame += play_speed;
  if (current_frame < last) return;
  if (loop_ != 0) {
    current_frame -= last;
  } else {
    current_frame = last;
    playing_ = false;
  }
}

void BgModelStageObject::Setup(int32_t number, const BgModelPlace& place, const PackageIndex* package) {
  number_ = number;
  model_present_ = true;
  model_ready_ = false;
  shown = false;
  sent_ = BgModelObjPlacement{};
  if (const BgModelPlace::BackgroundObject* record = place.FindBackgroundObject(number)) {
    for (int i = 0; i < 3; ++i) position[i] = record->position[i];
    angle = record->yaw;
    scale[0] = record->scale[0];
    scale[1] = record->scale[1];
  }
  if (package == nullptr) return;
  for (int32_t kind = 0; kind < kAnimeKindCount; ++kind) {
    char name[32];
    if (kind == 0) {
      std::snprintf(name, sizeof(name), "obj%03d_in.san", number);
    } else if (kind == 1) {
      std::snprintf(name, sizeof(name), "obj%03d_loop.san", number);
    } else {
      std::snprintf(name, sizeof(name), "obj%03d_anime%03d.san", number, kind - 2);
    }
    const Kt2ModelAnimationData* data = package->GetAnimation(name);
    animations_[kind] = data;
    lengths_[kind] = data != nullptr && data->GetDuration() > 0.0f ? data->GetDuration() : 0.0f;
  }
}

bool BgModelStageObject::TakeChangedAnime(BgModelObjAnime* out) {
  if (!model_present_ || !model_ready_) return false;
  BgModelObjAnime block;
  block.serial = anime_serial_;
  // What the last play started, held at its last frame once played through,
  // until a stop.
  block.animation = anime_on_ && KindInRange(kind_) ? animations_[kind_] : nullptr;
  block.play_mode = loop_ != 0 ? Kt2ModelAnimation::kLoop : Kt2ModelAnimation::kOnce;
  block.frame = current_frame;
  if (block.serial == anime_sent_.serial && block.animation == anime_sent_.animation &&
      block.play_mode == anime_sent_.play_mode && std::memcmp(&block.frame, &anime_sent_.frame, sizeof(float)) == 0)
    return false;
  anime_sent_ = block;
  *out = block;
  return true;
}

BgModelObjPlacement BgModelStageObject::MakePlacement(bool stage_visible) const {
  BgModelObjPlacement block;
  block.visible = shown && stage_visible ? 1 : 0;
  for (int i = 0; i < 3; ++i) {
    block.position[i] = position[i];
    block.scale[i] = scale[i];
  }
  block.rotation[0] = rotation_x;
  block.rotation[1] = angle;
  block.rotation[2] = rotation_z;
  return block;
}

bool BgModelStageObject::TakeChangedPlacement(bool stage_visible, BgModelObjPlacement* out) {
  if (!model_present_ || !model_ready_) return false;
  const BgModelObjPlacement block = MakePlacement(stage_visible);
  if (std::memcmp(&block, &sent_, sizeof(block)) == 0) return false;
  sent_ = block;
  *out = block;
  return true;
}

// ---------------------------------------------------------------- the stage

BgModel::BgModel() {
  // The ground plane is there from the first frames on.
  _StartCollisionJob(1);
}

void BgModel::_StartCollisionJob(int32_t mode) {
  // The characters' feet let go of the tree before it is built again.
  if (floor_handed_) {
    stage_model_.SetFloorTree(nullptr);
    floor_handed_ = false;
  }
  collision_job_.SetLinesWanted(BgStageModel::IsCollisionShown());
  const Kt2Model* model = mode == 2 ? stage_model_.GetModel() : nullptr;
  collision_job_.Start(&collision_, mode, model);
}

void BgModel::_PollCollision() {
  if (collision_stage_ == 1 && !collision_job_.IsBusy() && state_ == kStateLoaded && stage_made_ &&
      stage_model_.IsReady()) {
    _StartCollisionJob(2);
    collision_stage_ = 2;
  }
  if (!collision_job_.IsBusy() && collision_job_.HasNewLines()) stage_model_.SetCollisionLines(collision_job_.TakeLines());
  // The stage's pieces are in: the characters' feet stand on them.
  if (!floor_handed_ && collision_stage_ == 2 && !collision_job_.IsBusy() && collision_.IsBuilt() != 0) {
    stage_model_.SetFloorTree(collision_.GetTree().GetRoot());
    floor_handed_ = true;
  }
}

BgModel::~BgModel() {
  if (TansakuManager* explore = TansakuManager::Peek()) explore->ClearStageSettings(place_);
  // The slots outlive this object by the task tree's frames: they let go of
  // its links and end with their models (the stage model lets go of them in
  // the release below).
  for (BgModelTask*& task : model_tasks_) {
    if (task == nullptr) continue;
    task->SetLinks(nullptr);
    task->Kill();
    task = nullptr;
  }
  _Release();
  CancelPreload();
}

namespace {

// A package's files for the model slots, handed to the window thread.
struct ModelResourcesPost {
  BgModelTask* tasks[BgModel::kModelTaskCount];
  const Kt2ResourceFile* stage[3];  // model, texture, shader
  const Kt2ResourceFile* sky[3];
  const void* post_process;
  size_t post_process_size;
  static void Run(void* payload) {
    const ModelResourcesPost* post = static_cast<const ModelResourcesPost*>(payload);
    if (BgModelTask* stage = post->tasks[0])
      stage->SetResources(post->stage[0], post->stage[1], post->stage[2], post->post_process, post->post_process_size);
    if (BgModelTask* sky = post->tasks[1]) sky->SetResources(post->sky[0], post->sky[1], post->sky[2]);
  }
};

struct ModelTasksValuePost {
  BgModelTask* tasks[BgModel::kModelTaskCount];
  int32_t value;
  static void RunVisible(void* payload) {
    const ModelTasksValuePost* post = static_cast<const ModelTasksValuePost*>(payload);
    for (BgModelTask* task : post->tasks) {
      if (task != nullptr) task->SetVisible(post->value);
    }
  }
  static void RunPostProcess(void* payload) {
    const ModelTasksValuePost* post = static_cast<const ModelTasksValuePost*>(payload);
    if (post->tasks[0] != nullptr) post->tasks[0]->SetPostProcessApplied(post->value);
  }
};

}  // namespace

void BgModel::CreateModelTasks(KtTask* parent, GameServer* server) {
  if (parent == nullptr || model_tasks_[0] != nullptr) return;
  // The flares and the touch filter stay the stage's own business here.
  task_links_ = std::make_unique<BgModelGameTaskLinks>(server, nullptr, &stage_model_);
  for (int32_t slot = 0; slot < kModelTaskCount; ++slot) {
    model_tasks_[slot] = new (std::nothrow) BgModelTask(parent, slot == 1 ? 1 : 0, slot == 2 ? 1 : 0, task_links_.get());
    if (model_tasks_[slot] != nullptr) model_tasks_[slot]->SetVisible(visible_ ? 1 : 0);
  }
}

void BgModel::SetVisible(bool on) {
  visible_ = on;
  stage_model_.SetShown(on);
  if (model_tasks_[0] == nullptr) return;
  ModelTasksValuePost post{{model_tasks_[0], model_tasks_[1], model_tasks_[2]}, on ? 1 : 0};
  RenderCommandQueue::Instance().Post(&ModelTasksValuePost::RunVisible, &post, sizeof(post));
}

void BgModel::SetPostProcessEnabled(bool on) {
  post_process_ = on;
  if (model_tasks_[0] == nullptr) return;
  ModelTasksValuePost post{{model_tasks_[0], model_tasks_[1], model_tasks_[2]}, on ? 1 : 0};
  RenderCommandQueue::Instance().Post(&ModelTasksValuePost::RunPostProcess, &post, sizeof(post));
}

void BgModel::_PostModelResources(const PackageIndex* package) {
  if (model_tasks_[0] == nullptr) return;
  ModelResourcesPost post{{model_tasks_[0], model_tasks_[1], model_tasks_[2]}, {}, {}, nullptr, 0};
  if (package != nullptr) {
    const char* const stage_files[3] = {"model.srd", "model_texture.srd", "model_shader.srd"};
    const char* const sky_files[3] = {"sky_model.srd", "sky_model_texture.srd", "sky_model_shader.srd"};
    for (int32_t i = 0; i < 3; ++i) {
      post.stage[i] = package->GetResourceFile(stage_files[i]);
      post.sky[i] = package->GetResourceFile(sky_files[i]);
    }
    if (const PackageEntry* preset = package->FindEntry("post_process.ppp");
        preset != nullptr && preset->data != nullptr && preset->size > 0) {
      post.post_process = preset->data;
      post.post_process_size = size_t(preset->size);
    }
  }
  RenderCommandQueue::Instance().Post(&ModelResourcesPost::Run, &post, sizeof(post));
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
  if (LensFlareManager* flares = LensFlareManager::Peek()) flares->KillAll();
  // A released stage switches the filter off (posted: the flag clears between frames).
  TouchFilterTextures::GetInstance()->SetEnabled(0);
  stage_lights_.Release();
  water_.Off(&stage_model_);
  if (stage_model_.HasModel()) TakeGameCameraFromView(0);
  if (collision_stage_ == 2) {
    // The stage's build reads the model: it ends before the model goes, and
    // the clear brings the ground back.
    collision_job_.Finish();
    _StartCollisionJob(3);
  }
  collision_stage_ = 0;
  if (floor_handed_) {
    stage_model_.SetFloorTree(nullptr);
    floor_handed_ = false;
  }
  stage_model_.SetCollisionLines({});
  stage_model_.Release();  // before the package whose resource files it uses
  if (stage_made_) _PostModelResources(nullptr);
  stage_made_ = false;
  for (const CharaLoad& chara : charas_) ReleasePackage(chara.path);
  charas_.clear();
  follows_.clear();
  ReleasePackage(package_path_);
  package_path_[0] = '\0';
  for (BgModelStageObject*& object : objects_) {
    delete object;
    object = nullptr;
  }
  light_sets_[0] = light_sets_[1] = -1;
  _ResetStageAnimation();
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
      // The world's flares (queued for their next update, whichever thread this is).
      if (LensFlareManager* flares = LensFlareManager::Peek()) flares->SetupFromStage(place_.GetLensFlares());
      // The sea (and the sea pass's switch) comes in once the stage is ready.
      sea_started_ = false;
      // A stage in 3D is seen through game camera 0, where the story and
      // exploration aim it.
      // The model slots make the stage's model of its "model.srd" (posted);
      // without them (tools, tests) the stage model is made of every file.
      if (model_tasks_[0] != nullptr) {
        stage_made_ = package->GetResourceFile("model.srd") != nullptr;
        if (stage_made_) _PostModelResources(package);
      } else {
        stage_made_ = stage_model_.Make(*package);
      }
      collision_stage_ = stage_made_ ? 1 : 0;
      if (stage_made_) HandGameCameraToView(0);
      SetUpStageAnimations(*package);
      _SetUpStageObjects(*package);
      std::string error;
      if (light_parent_ != nullptr && !stage_lights_.SetUp(*package, light_parent_, &error))
        KtLog(KtLogLevel::kError, "BgModel: %s: %s", package_path_, error.c_str());
      // The characters stepped on the window thread read the probe set: the stage model keeps it.
      stage_model_.SetLightProbe(stage_lights_.TakeProbe());
      _RequestCharacters();
    }
  }
}

void BgModel::_SetUpStageObjects(const PackageIndex& package) {
  for (int32_t n = 0; n < kStageObjectCount; ++n) {
    char name[32];
    std::snprintf(name, sizeof(name), "obj%03d_model.srd", n);
    const PackageEntry* model = package.FindEntry(name);
    if (model == nullptr || model->kind != kPackageKindResource || model->resource_file == nullptr) continue;
    const Kt2ResourceFile* texture = FindObjectTexture(package, n);
    std::snprintf(name, sizeof(name), "obj%03d_shader.srd", n);
    const Kt2ResourceFile* shader = package.GetResourceFile(name);
    if (!stage_model_.SetObjectModel(n, model->resource_file, texture, shader)) continue;
    if (BgModelStageObject* object = CreateStageObject(n)) {
      object->Setup(n, place_, &package);
      object->SetModelReady(stage_model_.HasObjectModel(n));
    }
  }
}

const Kt2ResourceFile* BgModel::FindObjectTexture(const PackageIndex& package, int32_t n) {
  char name[32];
  std::snprintf(name, sizeof(name), "obj%03d_model.srd", n);
  const Kt2ResourceFile* model = package.GetResourceFile(name);
  if (model == nullptr) return nullptr;
  std::snprintf(name, sizeof(name), "obj%03d_texture.srd", n);
  if (const Kt2ResourceFile* own = package.GetResourceFile(name)) return own;
  // A model file without textures of its own and without a texture file of
  // its own reads the stage's.
  return model->GetTextureCount() == 0 ? StageTextureOf(package) : nullptr;
}

const Kt2ResourceFile* BgModel::GetStageTexture() {
  if (state_ != kStateLoaded || package_path_[0] == '\0') return nullptr;
  PackageManager* packages = PackageManager::GetInstance();
  const PackageIndex* package = packages != nullptr ? packages->Find(package_path_) : nullptr;
  return package != nullptr ? StageTextureOf(*package) : nullptr;
}

bool BgModel::_IsReady() {
  if (state_ != kStateLoaded) return true;
  // A package whose resource files hold no model has no stage model to wait for.
  if (stage_made_ && !stage_model_.IsReady()) return false;
  // Its collision is in the tree (a stage model always gets its build).
  _PollCollision();
  if (stage_made_ && (collision_stage_ != 2 || collision_job_.IsBusy())) return false;
  for (const BgModelStageObject* object : objects_) {
    if (object != nullptr && !object->IsReady()) return false;
  }
  return true;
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
      if (const PackageIndex* package = packages->Find(chara.path)) AddStageCharacter(*package, chara.point);
    }
  }
}

bool BgModel::AddStageCharacter(const PackageIndex& package, const BgModelPlace::CharaPoint& point) {
  // The logic frame it comes in: the window thread's first step of it counts from there.
  const uint64_t frame = RenderCommandQueue::Instance().logic_frame_counter();
  if (!stage_model_.AddCharacter(package, point.id, point.position, point.yaw, point.scale, frame)) return false;
  follows_.push_back(CharaFollow{point.id, false, {}, {}, {point.position[0], point.position[1], point.position[2]}});
  return true;
}

bool BgModel::FindStageCharacter(int32_t chara, float (&position)[3]) const {
  for (const CharaFollow& follow : follows_) {
    if (follow.id != chara) continue;
    std::memcpy(position, follow.standing, sizeof(position));
    return true;
  }
  return false;
}

void BgModel::_FollowCharaModels() {
  CharaModelManager* models = follows_.empty() ? nullptr : CharaModelManager::GetInstance();
  for (CharaFollow& follow : follows_) {
    const CharaModel* model = models != nullptr ? models->FindCharaModel(follow.id) : nullptr;
    if (model == nullptr) {
      follow.seen = false;
      continue;
    }
    const bool changed = std::memcmp(follow.position, model->position, sizeof(follow.position)) != 0 ||
                         std::memcmp(follow.rotation, model->rotation, sizeof(follow.rotation)) != 0;
    std::memcpy(follow.position, model->position, sizeof(follow.position));
    std::memcpy(follow.rotation, model->rotation, sizeof(follow.rotation));
    // The first sight of a model only notes where it is: the character
    // stands at its point until the model is moved.
    if (follow.seen && changed) {
      stage_model_.PlaceCharacter(follow.id, follow.position, follow.rotation[1]);
      std::memcpy(follow.standing, follow.position, sizeof(follow.standing));
    }
    follow.seen = true;
  }
}

bool BgModel::IsLoadFinished() {
  _Poll();
  const bool finished = state_ == kStateEmpty || (state_ == kStateLoaded && _IsReady());
  if (finished) _StartSea();
  return finished;
}

void BgModel::_StartSea() {
  if (sea_started_ || state_ != kStateLoaded) return;
  sea_started_ = true;
  // The logic frame the stage is first ready: its ripples count from there,
  // however long the models took to set up.
  water_.Apply(&place_.GetSettings(), &stage_model_, RenderCommandQueue::Instance().logic_frame_counter());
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
  _PollCollision();
  if (state_ == kStateLoaded && _IsReady()) _StartSea();
  _PollCharacters();
  if (request_ == kRequestUnload) {
    _Release();
    stage_name_[0] = '\0';
    request_ = 0;
  }
  _FollowCharaModels();
  _StepStageAnimation();
  for (BgModelStageObject* object : objects_) {
    if (object == nullptr) continue;
    object->Step();
    BgModelObjPlacement block;
    if (object->TakeChangedPlacement(visible_, &block)) stage_model_.PostObjectPlacement(object->GetNumber(), block);
    BgModelObjAnime anime;
    if (object->TakeChangedAnime(&anime)) stage_model_.PostObjectAnimation(object->GetNumber(), anime);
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

// ---------------------------------------------------------------- the stage animation

namespace {

const char* const kStageAnimationFiles[2] = {"anime_in.san", "anime_loop.san"};

}  // namespace

void BgModel::_ResetStageAnimation() {
  for (int32_t kind = 0; kind < 2; ++kind) {
    animation_present_[kind] = 0;
    stage_animations_[kind] = nullptr;
  }
  animation_playing_ = 0;
  animation_kind_ = 0;
  animation_speed_ = 1.0f;
  animation_frame_ = 0.0f;
  animation_end_ = 0.0f;
  // The stage model goes with the stage: what it was handed goes with it.
  animation_sent_ = BgModelObjAnime{};
}

void BgModel::SetUpStageAnimations(const PackageIndex& package) {
  _ResetStageAnimation();
  for (int32_t kind = 0; kind < 2; ++kind) {
    // An entry that is there but could not be read still counts as present:
    // it plays as an animation of no frames, so nothing waits for it.
    const PackageEntry* entry = package.FindEntry(kStageAnimationFiles[kind]);
    animation_present_[kind] = entry != nullptr && entry->kind == kPackageKindAnimation ? 1 : 0;
    stage_animations_[kind] = animation_present_[kind] != 0 ? entry->animation : nullptr;
    if (animation_present_[kind] != 0 && stage_animations_[kind] == nullptr)
      KtLog(KtLogLevel::kWarning, "BgModel: the stage's %s cannot be read; it plays no frames",
            kStageAnimationFiles[kind]);
  }
}

int32_t BgModel::SelectAnimation(int32_t kind) {
  if (kind != kStageAnimationIn && kind != kStageAnimationLoop) return 0;
  const int32_t present = animation_present_[kind];
  if (present == 0) {
    animation_frame_ = 0.0f;
    animation_end_ = 0.0f;
  } else if (animation_playing_ == 0 || animation_kind_ != kind) {
    const Kt2ModelAnimationData* animation = stage_animations_[kind];
    animation_playing_ = 1;
    animation_kind_ = kind;
    animation_frame_ = 0.0f;
    animation_end_ = animation != nullptr && animation->GetDuration() > 0.0f ? animation->GetDuration() : 0.0f;
    // A new command: the window thread plays it from frame 0 (or stops the
    // stage's animation when the file could not be read).
    BgModelObjAnime block;
    block.serial = ++animation_serial_;
    block.animation = animation;
    block.play_mode = kind == kStageAnimationIn ? Kt2ModelAnimation::kOnce : Kt2ModelAnimation::kLoop;
    block.frame = 0.0f;
    animation_sent_ = block;
    stage_model_.PostStageAnimation(block);
  }
  for (BgModelStageObject* object : objects_) {
    if (object != nullptr && object->HasModel()) object->PlayAnime(kind, kind != kStageAnimationIn ? 1 : 0, 0.0f);
  }
  return present;
}

int32_t BgModel::IsAnimationFinished() const {
  if (animation_playing_ == 0 || animation_kind_ == kStageAnimationLoop) return 1;
  if (animation_frame_ < animation_end_) return 0;
  for (const BgModelStageObject* object : objects_) {
    if (object != nullptr && object->HasModel() && !object->IsAnimeFinished()) return 0;
  }
  return 1;
}

void BgModel::_StepStageAnimation() {
  if (animation_playing_ == 0) return;
  const float end = animation_end_;
  float frame = animation_frame_ + animation_speed_;
  if (animation_kind_ == kStageAnimationIn) {
    // Played once: it holds on its last frame.
    frame = std::min(frame, end);
  } else if (end > 0.0f) {
    frame = std::fmod(frame, end);
    if (frame < 0.0f) frame += end;
  } else {
    frame = 0.0f;
  }
  if (frame < 0.0f) frame = 0.0f;
  animation_frame_ = frame;
  if (animation_sent_.animation == nullptr || animation_sent_.frame == frame) return;
  animation_sent_.frame = frame;
  stage_model_.PostStageAnimation(animation_sent_);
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
