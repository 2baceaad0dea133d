#pragma once
// BgModelTask: one model slot of the stage (the stage model, the sky, a third
// slot no load fills). It turns the resource files it is handed into a
// GameModelObject, shows it while the stage is visible, and releases it when
// it is handed other files or none: the old model is killed at once and its
// resource record deleted on the fourth frame after, so nothing still drawing
// with it meets freed files. The stage slot also sets up and ends what comes
// with a stage model: its lens flares, its touch filter and the views'
// post-process preset of its "post_process.ppp". Window thread only: the
// stage reaches it through posted commands.
#include <cstddef>
#include <cstdint>

#include "kernel/task.h"

class BgModelPlace;
class BgModelTask;
class BgStageModel;
class GameModelObject;
class GameModelResource;
class GameServer;
class Kt2ResourceFile;

// What the stage slot works on beyond its model (do nothing by default, so a
// slot of a test or a tool touches no game service).
class BgModelTaskLinks {
 public:
  virtual ~BgModelTaskLinks() = default;
  // The stage model is shown: its lens flares and touch filter come up from
  // the stage settings.
  virtual void SetupLensFlares() {}
  virtual void ApplyTouchFilter() {}
  // The stage model is released.
  virtual void KillLensFlares() {}
  virtual void SetTouchFilterEnabled(int32_t /*on*/) {}
  // View `view`'s post-process preset (priority 0): the block of `size` bytes,
  // or none with a null block.
  virtual void SetViewPostprocess(int32_t /*view*/, const void* /*block*/, size_t /*size*/) {}
  // Any slot: its model is ready and shows from now on, or is about to be
  // killed (`alive` false: the task tree freed it already, with the slot);
  // the stage's passes take it up and let it go.
  virtual void ModelShown(BgModelTask& /*slot*/, GameModelObject* /*model*/) {}
  virtual void ModelReleasing(BgModelTask& /*slot*/, GameModelObject* /*model*/, bool /*alive*/) {}
};

// The game's: the world's lens flares and the touch-filter holder set up from
// the stage's setting table `place` (read while the stage is loaded; null:
// the stage sees to them itself), the presets on the server's views (none
// without a server), and the slots' models drawn by the stage model `stage`
// (null: none): the stage slot's as the stage's own, the sky's as its guest.
class BgModelGameTaskLinks : public BgModelTaskLinks {
 public:
  BgModelGameTaskLinks(GameServer* server, const BgModelPlace* place, BgStageModel* stage = nullptr)
      : server_(server), place_(place), stage_(stage) {}
  void ModelShown(BgModelTask& slot, GameModelObject* model) override;
  void ModelReleasing(BgModelTask& slot, GameModelObject* model, bool alive) override;
  void SetupLensFlares() override;
  void ApplyTouchFilter() override;
  void KillLensFlares() override;
  void SetTouchFilterEnabled(int32_t on) override;
  void SetViewPostprocess(int32_t view, const void* block, size_t size) override;

 private:
  GameServer* server_;
  const BgModelPlace* place_;
  BgStageModel* stage_;
};

class BgModelTask : public KtTask {
 public:
  enum State : int32_t {
    kStateEmpty = 0,
    kStateCreate = 1,
    kStateWait = 2,
    kStateShown = 3,
    kStateRelease = 4,
    kStateDrain = 5,
  };
  // Frames from the kill to the resource record's deletion.
  static constexpr int32_t kReleaseFrames = 4;
  // The model's animation size: a sky or third slot animates little.
  static constexpr int32_t kSmallAnimation = 64;
  static constexpr int32_t kStageAnimation = 512;
  static constexpr int32_t kViewCount = 3;

  // `links` must outlive the task (null: the do-nothing links).
  BgModelTask(KtTask* parent, int32_t sky, int32_t third, BgModelTaskLinks* links = nullptr);
  // Kills the model and deletes the resource record.
  ~BgModelTask() override;

  // Ignored when `model` is the model file stored already; otherwise the
  // four values are stored and the slot changes models at its next step (a
  // model being made is released as soon as it is made). A null model file
  // asks for the model to be released. `post_process` (of `post_process_size`
  // bytes) is the stage's preset, handed to the views while the model shows.
  void SetResources(const Kt2ResourceFile* model, const Kt2ResourceFile* texture, const Kt2ResourceFile* shader,
                    const void* post_process = nullptr, size_t post_process_size = 0);
  // The preset on (with data stored: on views 0-2) or off; nothing when it
  // is that way already.
  void SetPostProcessApplied(int32_t applied);
  // The model while it exists and is ready, else null.
  GameModelObject* GetModel() const;

  // Written by the stage's visibility command.
  void SetVisible(int32_t visible) { visible_ = visible; }
  // The links from now on (null: the do-nothing links); the stage's
  // teardown takes its own away before the slot outlives them.
  void SetLinks(BgModelTaskLinks* links);
  int32_t IsVisible() const { return visible_; }
  int32_t IsSky() const { return sky_; }
  int32_t IsThird() const { return third_; }
  int32_t GetState() const { return state_; }
  int32_t GetReleaseCounter() const { return release_counter_; }
  int32_t HasResourcesChanged() const { return resources_changed_; }
  int32_t IsPostProcessApplied() const { return post_process_applied_; }
  const GameModelResource* GetResource() const { return resource_; }

  // Once a frame: the slot step, then the shown bit of a ready model.
  using KtTask::PrePhase1;
  void PrePhase1() override;

 private:
  void _Step();
  bool _IsStageSlot() const { return sky_ == 0 && third_ == 0; }

  int32_t state_ = kStateEmpty;
  int32_t release_counter_ = 0;
  int32_t resources_changed_ = 0;
  GameModelObject* model_ = nullptr;
  GameModelResource* resource_ = nullptr;
  int32_t visible_ = 0;
  int32_t sky_ = 0;
  int32_t third_ = 0;
  int32_t post_process_applied_ = 0;
  const void* post_process_ = nullptr;
  size_t post_process_size_ = 0;
  const Kt2ResourceFile* model_file_ = nullptr;
  const Kt2ResourceFile* made_model_file_ = nullptr;  // the model being made or shown
  const Kt2ResourceFile* texture_file_ = nullptr;
  const Kt2ResourceFile* shader_file_ = nullptr;
  BgModelTaskLinks* links_;
};
