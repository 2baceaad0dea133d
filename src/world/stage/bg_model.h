#pragma once
// BgModel: the stage model of the 3D scenes (exploration and the class
// trial), one for the whole game. The story loads a map's stage, preloads the
// next one, asks when the load has finished and asks for the unload; it turns
// the stage's light sets on and off and plays the animations of the stage
// objects (BgModelStageObject, 30 per stage).
//
// The stage's package is "model/bg/<map>_<L>.KTC" (L the language word) or,
// when the game has no such file, "model/bg/<map>.KTC", loaded through the
// package manager. A map whose stage the game's data does not hold at all
// counts as loaded at once with an empty stage (the sample game has a stage
// only for the harbour). A package that cannot load is a failed load: it stays failed,
// with GetLoadError naming it, until the next LoadStage or the unload, and
// IsLoadFinished stays false, so a waiting caller must ask HasLoadFailed.
//
// Logic thread only. Once the package has loaded, its resource files make the
// stage's engine model (GetStageModel), which BgStageModelTask steps and draws
// on the window thread.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "kernel/lazy_singleton.h"
#include "world/stage/bg_model_appliers.h"
#include "world/stage/bg_model_collision.h"
#include "world/stage/bg_model_place.h"
#include "world/stage/bg_model_task.h"
#include "world/stage/bg_stage_lights.h"
#include "world/stage/bg_stage_model.h"
#include "world/characters/chara_model_manager.h"

// One animated object of the stage. A stage whose package holds
// "obj%03d_model.srd" for number n gets object n when it loads: hidden,
// placed by the stage settings' background object of its number. Its fields
// are the logic thread's; each logic frame the stage hands the object's
// placement (shown with the stage, position, turn, scale) over to the stage
// model when it changed, and the object's model takes it on the window
// thread.
class BgModelStageObject {
 public:
  static constexpr int32_t kAnimeKindCount = 6;  // 0 in, 1 loop, 2-5 numbered 0-3

  // Object `number` of a loaded stage with a model: hidden, at the
  // background object of its number when the settings have one; its
  // animations those of the package's "obj%03d_in.san" (kind 0),
  // "obj%03d_loop.san" (1) and "obj%03d_anime%03d.san" with 0-3 (2-5), each
  // with its length (none without a package).
  void Setup(int32_t number, const BgModelPlace& place, const PackageIndex* package = nullptr);
  // The object's model is made (the stage model holds it): only then does
  // the object hand placements and animations over. An object without a
  // model counts as ready.
  void SetModelReady(bool ready) { model_ready_ = ready; }
  bool IsReady() const { return !model_present_ || model_ready_; }
  int32_t GetNumber() const { return number_; }
  bool HasModel() const { return model_present_; }
  // The placement as the window thread is to draw it: visible only while
  // the stage is visible too; rotation (x, angle, z).
  BgModelObjPlacement MakePlacement(bool stage_visible) const;
  // The block when it differs from the one handed over last (raw
  // comparison), which it then becomes; false when nothing changed or the
  // object has no model.
  bool TakeChangedPlacement(bool stage_visible, BgModelObjPlacement* out);
  // The animation block (what plays, how, at which frame) when it differs
  // from the one handed over last, which it then becomes; false when nothing
  // changed, or the object has no model or it is not ready.
  bool TakeChangedAnime(BgModelObjAnime* out);

  // The length table: the frames of animation kind 0-5 (0: the object lacks
  // it). Setup fills it from the package's ".san" files; tests set it.
  void SetAnimeLength(int32_t kind, float frames);
  float GetAnimeLength(int32_t kind) const;
  // The animation of kind 0-5 that Setup found (null: none).
  const Kt2ModelAnimationData* GetAnimeData(int32_t kind) const;
  // Plays animation kind 0-5 from the start frame (a negative one: the
  // first), looping or once, to its length in the table. The frame and the
  // end frame go to 0 first: a kind above 5 or one the object lacks does
  // nothing more, so the object counts as finished. The blend time is kept
  // for the renderer (the story passes -1.0).
  void PlayAnime(int32_t kind, int32_t loop, float start_frame, float blend = -1.0f);
  // Moves the animation to `frame` (with speed 0 it holds there); nothing
  // when it is there already.
  void SetAnimeFrame(float frame);
  // Frame and end frame 0, nothing plays: the object counts as finished and
  // its model stops its animation.
  void StopAnime();
  // True when the animation is not playing, loops, or has reached its end frame.
  bool IsAnimeDone() const;
  bool IsAnimeFinished() const { return IsAnimeDone(); }
  float GetEndFrame() const { return end_frame_; }
  // One frame: the current frame moves on by the play speed; an animation
  // played once stops on its last frame, a looping one starts again.
  void Step();
  bool IsPlaying() const { return playing_; }
  int32_t GetAnimeKind() const { return kind_; }  // -1 before the first play
  bool IsLooping() const { return loop_ != 0; }

  // Fields the story writes directly.
  bool shown = true;
  float play_speed = 1.0f;
  float angle = 0.0f;  // degrees, about the vertical
  float current_frame = 0.0f;
  float position[3] = {};  // the courtroom's stands move it
  float rotation_x = 0.0f;  // degrees
  float rotation_z = 0.0f;
  float scale[3] = {1.0f, 1.0f, 1.0f};

 private:
  float lengths_[kAnimeKindCount] = {};
  const Kt2ModelAnimationData* animations_[kAnimeKindCount] = {};
  float end_frame_ = 0.0f;
  // Counts the play and stop commands: the window thread starts over at a new one.
  uint32_t anime_serial_ = 0;
  bool anime_on_ = false;  // a play since the last stop
  BgModelObjAnime anime_sent_;
  bool model_ready_ = false;
  int32_t kind_ = -1;
  int32_t loop_ = 0;
  bool playing_ = false;
  int32_t number_ = -1;
  bool model_present_ = false;
  BgModelObjPlacement sent_;  // zero: the first placement is always handed over
};

class BgModel : public KtLazySingleton<BgModel> {
 public:
  static constexpr const char* kSingletonName = "BgModel";
  static constexpr int32_t kStageObjectCount = 30;
  static constexpr int32_t kLightGroupCount = 2;
  static constexpr int32_t kNameSize = 64;
  static constexpr int32_t kPathSize = 128;
  static constexpr int32_t kErrorSize = 192;

  // The stage's load state.
  enum State : int32_t {
    kStateEmpty = 0,    // no stage
    kStateLoading = 1,  // its package is loading
    kStateLoaded = 2,   // shown when visible
    kStateFailed = 3,   // its package cannot load (see GetLoadError)
  };
  // The request word's value that asks for the unload (states 8-11 are the
  // unload's own, which the least has none of: the unload is done in one step).
  static constexpr int32_t kRequestUnload = 8;

  // The language word of the stages' language variants ("US" until set).
  void SetLanguageWord(const char* word);

  // Starts loading the map's stage (the stage shown before goes); an empty
  // name does nothing.
  void LoadStage(const char* map_name);
  // Starts loading the map's stage package ahead; LoadStage of the same map
  // then takes it over. No result.
  void PreloadStage(const char* map_name);
  // 1 when no stage preload is pending (requested and not taken over).
  int32_t IsPreloadIdle() const { return preload_path_[0] == '\0' ? 1 : 0; }
  // Releases a pending preload and forgets its name.
  void CancelPreload();
  // True when no load is pending: empty, loaded (a failed load is not finished).
  bool IsLoadFinished();
  bool HasLoadFailed();
  const char* GetLoadError() const { return error_; }
  // The request word := 8 unless the stage is empty or already unloading;
  // the next Update releases the stage.
  void RequestUnload();
  int32_t GetRequest() const { return request_; }
  // Once per logic frame: the load's progress, a requested unload, the stage
  // objects' animations.
  void Update();

  int32_t GetState() const { return state_; }
  const char* GetStageName() const { return stage_name_; }
  // The package of the stage, empty when the game has no data for it.
  const char* GetPackagePath() const { return package_path_; }
  const char* GetPreloadPath() const { return preload_path_; }

  // Stage object 0-29; null outside or when the stage has none there.
  BgModelStageObject* GetStageObject(int32_t n);
  // Makes stage object n (the stage file's reader; tests): null outside 0-29.
  BgModelStageObject* CreateStageObject(int32_t n);
  // The loaded stage package's "model_texture.srd": the textures of the
  // stage, which a stage object whose model file has none and whose package
  // has no "obj%03d_texture.srd" reads too. Null without a stage or entry.
  const Kt2ResourceFile* GetStageTexture();
  // The texture file stage object n's model is made with: the package's
  // "obj%03d_texture.srd", or else, when the model file has no textures of
  // its own, the stage's "model_texture.srd"; null for neither (or without
  // the object's model file).
  static const Kt2ResourceFile* FindObjectTexture(const PackageIndex& package, int32_t n);

  // ---- The stage model's own animations: the package's "anime_in.san"
  // (kind 0, played once) and "anime_loop.san" (kind 1, looped). The logic
  // thread keeps the frame (moved by the speed each Update while one plays)
  // and hands what plays and the frame over to the stage model
  // (BgStageModel::PostStageAnimation), which takes it at its next step.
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

  // Shown or hidden, its postprocess preset on or off (the renderer applies
  // them; the model slots take both through posted commands).
  void SetVisible(bool on);
  bool IsVisible() const { return visible_; }
  void SetPostProcessEnabled(bool on);
  bool IsPostProcessEnabled() const { return post_process_; }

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
  // Window thread, once (the game's set-up): the stage, sky and third model
  // slots (BgModelTask) as children of `parent`, whose models the stage
  // model draws (the stage slot's as its own, the sky's as a guest). From
  // then on a loaded package hands its "model.srd", "model_texture.srd",
  // "model_shader.srd", "post_process.ppp" and "sky_model*.srd" files to
  // them through a posted command, and its release hands them none, in
  // place of making the stage model of every file itself. `server`: the
  // views the preset goes on (may be null).
  void CreateModelTasks(KtTask* parent, GameServer* server);
  static constexpr int32_t kModelTaskCount = 3;  // stage, sky, third
  BgModelTask* GetModelTask(int32_t slot) const {
    return slot >= 0 && slot < kModelTaskCount ? model_tasks_[slot] : nullptr;
  }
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
  // The package of the map's stage (language variant first); false when
  // the game has none or the name does not fit.
  bool _FindPackage(const char* map_name, char (&path)[kPathSize]) const;
  void _Release();
  void _Poll();
  // The stage objects whose models the package holds (after the stage model).
  void _SetUpStageObjects(const PackageIndex& package);
  // The stage model and every stage object with a model are made.
  bool _IsReady();

  int32_t state_ = kStateEmpty;
  int32_t request_ = 0;
  bool visible_ = true;
  bool post_process_ = false;
  char language_[4] = "US";
  char stage_name_[kNameSize] = {};
  char package_path_[kPathSize] = {};
  char preload_path_[kPathSize] = {};
  char error_[kErrorSize] = {};
  int32_t light_sets_[kLightGroupCount] = {-1, -1};
  BgModelStageObject* objects_[kStageObjectCount] = {};
  struct PositionPoint {
    int32_t key;
    CharaPoint point;
  };
  PositionPoint points_[kPositionPointCount] = {};
  int32_t point_count_ = 0;
  BgStageModel stage_model_;
  bool stage_made_ = false;  // the loaded package made a stage model
  // The loaded stage's sea has been handed to the stage model (once it is ready).
  bool sea_started_ = false;
  BgModelWater water_;
  BgModelTask* model_tasks_[kModelTaskCount] = {};
  std::unique_ptr<BgModelGameTaskLinks> task_links_;
  // Posts the package's files to the model slots (null: none).
  void _PostModelResources(const PackageIndex* package);
  void _StartSea();
  BgStageLights stage_lights_;
  KtTask* light_parent_ = nullptr;
  BgModelPlace place_;
  // The packages of the characters standing on the stage (its character
  // points), requested with the stage and shown once loaded.
  struct CharaLoad {
    char path[kPathSize];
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
  // waits for its run). The stage's build: 0 none asked, 1 to start once the
  // stage model is ready, 2 started (its records are the tree's).
  BgModelCollision collision_;
  BgModelCollisionJob collision_job_;
  int32_t collision_stage_ = 0;
  // Whether the stage model's characters stand on the tree (their feet ask
  // it on the window thread): never while a build runs.
  bool floor_handed_ = false;
  void _StartCollisionJob(int32_t mode);
  void _PollCollision();
};
