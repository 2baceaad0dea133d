#pragma once
// BgModel: the stage model of the 3D scenes (exploration, the story and the
// class trial), one for the whole game. It loads one stage package at a time
// through a load machine stepped once per logic frame (Update), can load the
// next stage's package ahead (Preload), shows or hides the stage, plays the
// stage's own animations and those of its 30 objects (BgModelStageObject),
// and builds the stage's collision on a low-class job.
//
// The package of stage S is "model/bg/S_<L>.KTC" (L the text language's
// word) when that file exists, else "model/bg/S.KTC". A stage whose data the
// game does not hold at all (neither file) loads as an empty stage: no
// model, the ground plane as its collision. A package that cannot load is a
// failed load: the machine rests with no current stage, HasLoadFailed is
// true and GetLoadError names it until the next accepted request. A package
// still not loaded after 30 seconds of waiting is logged once (the wait goes
// on: the load may still end).
//
// Requests, the machine and the animation bookkeeping run on the logic
// thread. What makes, shows or drops models goes through the stage's slots
// (BgModelStageSlots); the default slots hand the package to BgStageModel,
// which BgStageModelTask steps and draws on the window thread.
#include <atomic>
#include <memory>
#include <cstdint>
#include <mutex>
#include <vector>

#include "kernel/lazy_singleton.h"
#include "kernel/time_source.h"
#include "tables/stx_table.h"
#include "world/stage/world_trace.h"
#include "world/stage/bg_model_appliers.h"
#include "world/stage/bg_model_collision.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/bg_model_stage_object.h"
#include "world/stage/bg_stage_lights.h"
#include "world/stage/bg_stage_model.h"
#include "world/characters/chara_model_manager.h"

// What one hand-over of the stage's resources carries to the window
// thread's side of the stage: a loaded package's files (apply 1; null for
// each optional entry the package lacks) or none (apply 0), with the name of
// the package to give back once the models have let go of it.
struct BgModelResources {
  int32_t apply = 0;
  const PackageIndex* package = nullptr;  // apply 1: the package the files are in
  const Kt2ResourceFile* model = nullptr;
  const Kt2ResourceFile* texture = nullptr;
  const Kt2ResourceFile* shader = nullptr;
  const void* post_process = nullptr;  // "post_process.ppp"'s data
  int32_t post_process_size = 0;
  const Kt2ResourceFile* sky_model = nullptr;
  const Kt2ResourceFile* sky_texture = nullptr;
  const Kt2ResourceFile* sky_shader = nullptr;
  const char* released = "";  // apply 0: the package released by this hand-over ("" none)
};

// The stage's model slots as the load machine works them: it hands them the
// loaded package's resources (state 2) and none at the release (state 9),
// waits for the stage model (state 3), has the stage's transparent objects
// taken out of picking, and posts the visibility and the post-process
// switch. Every operation does nothing by default; the default slots give a
// released package straight back (no model holds it).
class BgModelStageSlots {
 public:
  virtual ~BgModelStageSlots() = default;
  virtual void ApplyResources(const BgModelResources& resources);
  // The stage model of the last resources is made (true without one).
  virtual bool IsStageModelReady() { return true; }
  // The stage model the collision is built from (null: none, the ground stays).
  virtual const Kt2Model* GetCollisionModel() { return nullptr; }
  // The nodes named `name` of the stage model leave the pick pass.
  virtual void ClearNodesPickFlag(const char* /*name*/) {}
  // The offscreen targets are cleared until two buffer swaps have passed.
  virtual void HoldOffscreenClear() {}
  // The last resources carry a stage model (seen through game camera 0).
  virtual bool HasStageModel() { return false; }
  virtual void SetVisible(int32_t /*visible*/) {}
  virtual void SetPostProcessApplied(int32_t /*on*/) {}
  // The stage model's own animation: what plays, how, at which frame (a
  // new serial starts it over; no animation stops it).
  virtual void PostStageAnimation(const BgModelObjAnime& /*block*/) {}
};

class BgModel : public KtLazySingleton<BgModel> {
 public:
  static constexpr const char* kSingletonName = "BgModel";
  static constexpr int32_t kStageObjectCount = 30;
  static constexpr int32_t kLightGroupCount = 2;
  // Package and stage names, with their terminator.
  static constexpr int32_t kNameSize = 128;
  static constexpr int32_t kErrorSize = 192;
  // How long a package may take before the wait is logged.
  static constexpr uint64_t kSlowLoadMicroseconds = 30'000'000;

  // The load states of the machine Update steps.
  enum LoadState : int32_t {
    kLoadNone = 0,            // nothing requested yet
    kLoadRequested = 1,       // the load begins at the next step
    kLoadWaitPackage = 2,     // the package is loading
    kLoadWaitModel = 3,       // the stage model is being made
    kLoadWaitObjects = 4,     // the stage objects' models are being made
    kLoadCollisionStart = 5,  // the collision build starts
    kLoadCollisionBuild = 6,  // the collision is being built
    kLoadLoaded = 7,          // loaded (idle)
    kLoadClearStart = 8,      // the collision clear starts
    kLoadClearing = 9,        // the collision is being cleared
    kLoadReleased = 10,       // the stage has been released
    kLoadUnloaded = 11,       // unloaded (idle)
  };

  // The world's set-up and teardown. GetInstance makes the object too (the
  // story's commands and the tests reach it before any set-up).
  static BgModel* CreateInstance() { return GetInstance(); }
  static void DestroyInstance() { Destroy(); }

  // The text language's word in the stages' package names ("US" until set;
  // up to 7 characters).
  void SetLanguageWord(const char* word);
  // The package name of stage `name`: the language's file when it exists,
  // else the plain one; false when the name does not fit 128 bytes.
  bool MakePackageName(const char* stage_name, char (&out)[kNameSize]) const;

  // ---- Loading (logic thread).
  // The stage's package name (MakePackageName), then RequestLoad; 0 for an
  // empty or too long name (logged). A stage the data does not hold (neither
  // file) loads at once, empty, unless a stage shown before is still being
  // released.
  int32_t Load(const char* stage_name);
  // 1 when the request was taken: from an idle state the load begins at the
  // next Update; from state 7 the stage shown is released first (8-11, then
  // 1-7 for the new one); during a release it waits for the release's end.
  // 0 while a load is beginning or waiting for its package (states 1 and 2),
  // for the stage already loaded (a preload is cancelled), and for a name
  // over 128 bytes.
  int32_t RequestLoad(const char* package_name);
  // The package name, then RequestPreload.
  int32_t Preload(const char* stage_name);
  // Requests the package ahead, so a later load of it takes it over without
  // reading it again; a preload of another package is released first. 0 for
  // the package already preloaded or current, or a name that does not fit.
  int32_t RequestPreload(const char* package_name);
  // Releases the preload's package (when requested) and forgets its name.
  void CancelPreload();
  // Asks for the current stage to be released (the machine's next rest).
  void Unload();
  // 1 when no load or release is under way or queued: the machine rests in
  // state 0, 7 or 11 with nothing queued.
  int32_t IsLoadFinished() const;
  // 1 when there is no preload, its package is not requested, or it has loaded.
  int32_t IsPreloadFinished() const;
  // The last load's package could not be loaded (until the next request).
  bool HasLoadFailed() const { return failed_; }
  const char* GetLoadError() const { return error_; }
  // Once per logic frame: a step of the load machine, the stage objects' and
  // the stage animation's steps.
  void Update();
  // The clock the slow-load log reads (the system's by default).
  void SetTimeSource(const KtTimeSource* clock) { clock_ = clock != nullptr ? clock : &KtSystemTimeSource(); }
  // The slots the machine works (null: the default slots on the stage
  // model). They outlive the stage, or are taken off before they go: the
  // stage's end hands them its release.
  void SetStageSlots(BgModelStageSlots* slots) { slots_ = slots != nullptr ? slots : &default_slots_; }
  // The same with slots the stage owns from now on: they go with it, after
  // its release and before its stage model.
  void SetOwnedStageSlots(std::unique_ptr<BgModelStageSlots> slots) {
    owned_slots_ = std::move(slots);
    SetStageSlots(owned_slots_.get());
    slots_->SetVisible(visible_);
  }

  int32_t GetLoadState() const { return load_state_; }
  int32_t GetQueuedState() const { return queued_state_; }
  const char* GetRequestedName() const { return requested_name_; }
  const char* GetCurrentName() const { return current_name_; }
  const char* GetPreloadName() const { return preload_name_; }
  const char* GetReleasedName() const { return released_name_; }
  // The stage being loaded or shown (the name Load was given), or the one
  // whose load failed; empty when none.
  const char* GetStageName() const;
  // The loaded stage's text table, "text.stx" (null without one).
  const StxTable* GetTextTable() const { return text_table_.IsLoaded() ? &text_table_ : nullptr; }
  // The loaded stage's "post_process.ppp" (null without one).
  const void* GetPostProcessData() const { return post_process_; }

  // Stage object 0-29 (the records live as long as the stage model); null
  // outside. One the loaded stage has no model for does nothing.
  BgModelStageObject* GetStageObject(int32_t n);
  // Stage object n as one whose model is made elsewhere (the stage file's
  // reader; tests): null outside 0-29.
  BgModelStageObject* CreateStageObject(int32_t n);
  // Object n's visible for n in 0-29; nothing otherwise (interactive objects
  // show or hide the stage object that carries their nodes).
  void SetStageObjectVisible(int32_t n, int32_t visible);
  // The loaded stage package's "model_texture.srd": the textures of the
  // stage, which a stage object whose model file has none and whose package
  // has no "obj%03d_texture.srd" reads too. Null without a stage or entry.
  const Kt2ResourceFile* GetStageTexture();

  // ---- The stage model's own animations: the package's "anime_in.san"
  // (kind 0, played once) and "anime_loop.san" (kind 1, looped). The logic
  // thread keeps the frame (moved by the speed each Update while one plays
  // and the machine rests in state 0 or 7) and hands what plays and the
  // frame over to the stage's slots (BgModelStageSlots::PostStageAnimation;
  // the default slots' stage model takes it at its next step).
  static constexpr int32_t kStageAnimationIn = 0;
  static constexpr int32_t kStageAnimationLoop = 1;
  // Plays the stage's animation of `kind` from frame 0, unless that kind
  // plays already; a package without it only sets the frame and end to 0.
  // Either way every stage object with a model plays its own animation of
  // the same kind (looping for kind 1). 1 when the package has the
  // animation, else 0 (also for a kind other than 0 and 1).
  int32_t SelectAnimation(int32_t kind);
  // 1 when no stage animation plays, or the loop is selected, or the frame
  // has reached the end and every stage object with a model has finished
  // its animation; else 0.
  int32_t IsAnimationFinished() const;
  // Records which stage animations the package holds (done when the stage
  // loads; tests call it with a package of their own).
  void SetUpStageAnimations(const PackageIndex& package);
  // Whether the loaded package has the animation of kind 0 or 1.
  int32_t HasStageAnimation(int32_t kind) const {
    return kind == kStageAnimationIn || kind == kStageAnimationLoop ? animation_present_[kind] : 0;
  }
  // Frames added to the stage animation per logic frame (1.0 after a load).
  void SetAnimationSpeed(float speed) { animation_speed_ = speed; }
  float GetAnimationSpeed() const { return animation_speed_; }
  int32_t IsAnimationPlaying() const { return animation_playing_; }
  int32_t GetAnimationKind() const { return animation_kind_; }
  float GetAnimationFrame() const { return animation_frame_; }
  float GetAnimationEnd() const { return animation_end_; }

  // Light sets: group 0 or 1; the selected set of a group (-1 none).
  void SelectLightSet(int32_t group, int32_t set);
  void DeselectLightSet(int32_t group, int32_t set);
  int32_t GetSelectedLightSet(int32_t group) const;

  // Shown or hidden (hidden at first): a change is stored and posted to the
  // model slots; the same value again posts nothing.
  void SetVisible(int32_t visible);
  int32_t IsVisible() const { return visible_; }
  // The stage's post-process preset applied or not (posted to the stage slot).
  void SetPostProcessEnabled(int32_t on);
  int32_t IsPostProcessEnabled() const { return post_process_on_; }
  // ---- The stage's position points (bg_model_points.cpp): where characters
  // stand, by the key the story gives (a slot's position point). They go with
  // the stage. The stage load reads only the setting table's placement rows
  // (GetPlace), so the table is empty in the game until a reader fills it (tests set
  // points with SetPositionPoint). The character models
  // find them through LookupPositionPoint, installed by CreateWorldManagers;
  // a point is found only while the stage is loaded.
  static constexpr int32_t kPositionPointCount = 128;
  // False when the table is full (a key already there is replaced).
  bool SetPositionPoint(int32_t key, const CharaPoint& point);
  bool FindPositionPoint(int32_t key, CharaPoint* out);
  void ClearPositionPoints() { point_count_ = 0; }
  int32_t GetPositionPointCount() const { return point_count_; }
  static bool LookupPositionPoint(int32_t key, CharaPoint* out);

  // A character standing on the stage, from its package (the character
  // points' loads; tests): shown by the stage model, and from then on it
  // follows the character model of its id in the character model manager:
  // whenever that model's position or turn changes (the story's placing, the
  // argument battle's moves), the stage's character is moved there (each
  // Update). Its first placement seen is where it stood already. False when
  // the package holds no character.
  bool AddStageCharacter(const PackageIndex& package, const BgModelPlace::CharaPoint& point);
  // Where the stage's character of id `chara` stands (its point, or where it
  // last followed its character model to); false while none of that id
  // stands on the stage.
  bool FindStageCharacter(int32_t chara, float (&position)[3]) const;

  // The engine model of the loaded stage's package (made when the package has
  // loaded, dropped with it), which the stage's draw task steps and draws.
  BgStageModel& GetStageModel() { return stage_model_; }
  // The task under which a loaded stage's scene-light manager runs (none: the
  // stage's lights are not read).
  void SetLightParent(KtTask* parent) { light_parent_ = parent; }
  // The loaded stage's setting table as placement reads it (empty without a
  // stage or a table); exploration takes it as its stage settings.
  const BgModelPlace& GetPlace() const { return place_; }

  // ---- The touch filter over the stage, which the touch-filter holder writes:
  // set with its fields every logic frame while the filter is on, the flag
  // cleared on the window thread when the filter is switched off. The stage's
  // scene pass reads them on the window thread.
  void SetTouchFilter(const TouchFilterModelFields& fields);
  void ClearTouchFilterFlag() { touch_filter_flag_.store(0); }
  int32_t GetTouchFilterFlag() const { return touch_filter_flag_.load(); }
  TouchFilterModelFields GetTouchFilter();

  // ---- The stage collision (bg_model_collision.h): the ground plane from
  // the start, built on a low-class job; once a loaded stage's model is ready
  // its collision pieces replace the ground (the load is not finished until
  // they are in), and its release brings the ground back. Logic thread; the
  // tree is only for queries while no build is busy.
  KtCollisionTree* GetCollisionTree() { return &collision_.GetTree(); }
  BgModelCollision& GetCollision() { return collision_; }
  bool IsCollisionBusy() const { return collision_job_.IsBusy(); }
  // Sleeps until the running build ends (tests, tools).
  void FinishCollision() { collision_job_.Finish(); }
  // Switches the collision parts of object `object_id`'s stage nodes on or
  // off (bg_model_collision.cpp): 0 unless the stage's pieces are built and
  // no build runs, the stage model is ready and the object has stage nodes.
  int32_t SetObjectCollision(int32_t object_id, int32_t on);

  BgModel(const BgModel&) = delete;
  BgModel& operator=(const BgModel&) = delete;

 private:
  friend class KtLazySingleton<BgModel>;
  BgModel();
  ~BgModel();

  // The default slots: the stage model made from the whole package on the
  // caller's thread (BgStageModel guards what its window-thread task reads).
  class StageModelSlots final : public BgModelStageSlots {
   public:
    explicit StageModelSlots(BgStageModel& stage) : stage_(stage) {}
    void ApplyResources(const BgModelResources& resources) override;
    bool IsStageModelReady() override { return !made_ || stage_.IsReady(); }
    bool HasStageModel() override { return made_; }
    const Kt2Model* GetCollisionModel() override { return made_ ? stage_.GetModel() : nullptr; }
    void SetVisible(int32_t visible) override { stage_.SetShown(visible != 0); }
    void PostStageAnimation(const BgModelObjAnime& block) override { stage_.PostStageAnimation(block); }
    bool IsMade() const { return made_; }

   private:
    BgStageModel& stage_;
    bool made_ = false;
  };

  // ---- The load machine (bg_model_load.cpp).
  void _StepLoad();
  void _EnterState(int32_t state);
  int32_t _BeginLoad(const char* name);
  void _ApplyResources(int32_t apply, const PackageIndex* package);
  void _SetUpLoadedPackage(const PackageIndex* package);
  void _HideTransparentObjects();
  void _ReleaseStage();
  void _FailLoad(const char* reason);
  bool _AreObjectsReady() const;
  const char* _TraceName() const;
  PackageIndex* _CurrentPackage() const;

  // Every stage object from the package (after the stage model).
  void _SetUpStageObjects(const PackageIndex& package);
  void _StepStageObjects();

  char language_[8] = "US";
  char requested_name_[kNameSize] = {};
  char current_name_[kNameSize] = {};
  char preload_name_[kNameSize] = {};
  char released_name_[kNameSize] = {};
  // The stage names that go with the requested and the current package.
  char requested_stage_[kNameSize] = {};
  char current_stage_[kNameSize] = {};
  int32_t load_state_ = kLoadNone;
  int32_t queued_state_ = 0;
  // The current name's files are absent from the data: an empty stage.
  bool empty_stage_ = false;
  bool failed_ = false;
  char failed_stage_[kNameSize] = {};  // the failed load's stage name (cut to fit)
  char error_[kErrorSize] = {};
  const KtTimeSource* clock_ = &KtSystemTimeSource();
  uint64_t wait_started_ = 0;  // state 2's first step (microseconds)
  bool wait_logged_ = false;
  StxTable text_table_;
  const void* post_process_ = nullptr;
  int32_t visible_ = 0;
  int32_t post_process_on_ = 0;
  StageModelSlots default_slots_{stage_model_};
  BgModelStageSlots* slots_ = &default_slots_;

  int32_t light_sets_[kLightGroupCount] = {-1, -1};
  BgModelStageObject* objects_[kStageObjectCount] = {};
  struct PositionPoint {
    int32_t key;
    CharaPoint point;
  };
  PositionPoint points_[kPositionPointCount] = {};
  int32_t point_count_ = 0;
  BgStageModel stage_model_;
  // The loaded stage's sea has been handed to the stage model (once it is ready).
  bool sea_started_ = false;
  BgModelWater water_;
  void _StartSea();
  BgStageLights stage_lights_;
  KtTask* light_parent_ = nullptr;
  BgModelPlace place_;
  // The packages of the characters standing on the stage (its character
  // points), requested with the stage and shown once loaded.
  struct CharaLoad {
    char path[kNameSize];
    BgModelPlace::CharaPoint point;
    bool done;
  };
  std::vector<CharaLoad> charas_;
  void _RequestCharacters();
  void _PollCharacters();
  // The stage's characters follow the character models of their ids.
  struct CharaFollow {
    int32_t id;
    bool seen;  // the model's placement below is the one seen last
    float position[3];
    float rotation[3];
    float standing[3];  // where the drawn character stands now
  };
  std::vector<CharaFollow> follows_;
  void _FollowCharaModels();
  // The stage animation (logic thread).
  void _StepStageAnimation();
  void _ResetStageAnimation();
  int32_t animation_present_[2] = {0, 0};
  const Kt2ModelAnimationData* stage_animations_[2] = {nullptr, nullptr};
  int32_t animation_playing_ = 0;
  int32_t animation_kind_ = 0;
  float animation_speed_ = 1.0f;
  float animation_frame_ = 0.0f;
  float animation_end_ = 0.0f;
  // Counts the play commands: the window thread starts over at a new one.
  uint32_t animation_serial_ = 0;
  BgModelObjAnime animation_sent_;
  std::atomic<int32_t> touch_filter_flag_{0};
  std::mutex touch_filter_lock_;
  TouchFilterModelFields touch_filter_;
  // The stage collision: the job after the collision (it goes first and
  // waits for its run). Whether the tree holds a stage's build (the release
  // clears it), and whether the stage model's characters stand on the tree
  // (their feet ask it on the window thread): never while a build runs.
  BgModelCollision collision_;
  BgModelCollisionJob collision_job_;
  bool stage_collision_ = false;
  bool floor_handed_ = false;
  void _StartCollisionJob(int32_t mode);
  bool _IsCollisionBusy() const { return collision_job_.IsBusy(); }
  void _PollCollisionLines();
  // Last: they go first, while the stage model they hand models to is there.
  std::unique_ptr<BgModelStageSlots> owned_slots_;
};
