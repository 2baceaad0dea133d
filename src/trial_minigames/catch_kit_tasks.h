#pragma once
// The catch kit's window-thread tasks: the animated background, the spot and
// the wave. Their fields are written only by the commands their holders post
// (catch_kit_holders.h) and read by their own hooks on the window thread.
//
// The background walks its key table in its update hook: each row is a key
// whose time is the length, in frames at 60 a second, of the fade from the
// previous row's overlay alpha to its own; the table loops.
#include <cstdint>

#include "kernel/task.h"
#include "trial_minigames/catch_draw_stage.h"
#include "trial_minigames/catch_game_tables.h"

class Kt2PixelShader;
class Kt2ResourceFile;

// Drawn into the stage: the lit picture (texture 0 of the pictures) where the
// light is white, the cross-fade of the current key's two pictures where it
// is black; then the stage is shown on the screen under the 2D layers.
class CatchGameBgTask : public KtTask {
 public:
  explicit CatchGameBgTask(KtTask* parent, CatchDrawStage& stage = NoCatchDrawStage());
  ~CatchGameBgTask() override;

  // Parses `image` (which outlives the task's use of it) as the key table.
  // False, with the table empty, when the image is refused.
  bool SetTable(const void* image, size_t size);
  void SetResource(Kt2ResourceFile* resource) { resource_ = resource; }
  void SetVisible(uint32_t flag) { visible_ = flag; }
  void AddPendingTime(float seconds) { pending_time_ += seconds; }

  // One update: consumes the pending time and advances the keys.
  using KtTask::PrePhase1;
  void PrePhase1() override;
  using KtTask::PrePhase3;
  void PrePhase3() override;

  uint32_t GetVisible() const { return visible_; }
  Kt2ResourceFile* GetResource() const { return resource_; }
  const CatchGameBgAnmTable& GetTable() const { return table_; }
  uint32_t GetKeyIndex() const { return key_index_; }
  float GetBlendValue() const { return blend_; }
  float GetPendingTime() const { return pending_time_; }

  // The key walk alone, without the resource test (the tests drive it).
  void Advance(float seconds);

 private:
  CatchDrawStage* stage_;
  Kt2PixelShader* shader_;
  uint32_t visible_ = 0;
  Kt2ResourceFile* resource_ = nullptr;
  float pending_time_ = 0.0f;
  CatchGameBgAnmTable table_;
  uint32_t key_index_ = 0;
  float previous_ = 0.0f;  // overlay alpha of the row left last
  float blend_ = 0.0f;     // overlay alpha sent to the shader
  float time_in_key_ = 0.0f;
};

// A textured square centred on the screen, of half-size `radius`, drawn into the light.
class CatchGameSpotTask : public KtTask {
 public:
  explicit CatchGameSpotTask(KtTask* parent, CatchDrawStage& stage = NoCatchDrawStage())
      : KtTask(parent, "CatchGameSpotTask"), stage_(&stage) {}
  using KtTask::PrePhase3;
  void PrePhase3() override;
  void SetVisible(uint32_t flag) { visible_ = flag; }
  void SetRadius(float radius) { radius_ = radius; }
  void SetResource(Kt2ResourceFile* resource) { resource_ = resource; }
  uint32_t GetVisible() const { return visible_; }
  float GetRadius() const { return radius_; }
  Kt2ResourceFile* GetResource() const { return resource_; }

 private:
  CatchDrawStage* stage_;
  uint32_t visible_ = 0;
  float radius_ = 0.0f;
  Kt2ResourceFile* resource_ = nullptr;
};

// A 1024-pixel-wide band drawn into the light; `position` is its centre's
// offset from the screen centre.
class CatchGameWaveTask : public KtTask {
 public:
  explicit CatchGameWaveTask(KtTask* parent, CatchDrawStage& stage = NoCatchDrawStage())
      : KtTask(parent, "CatchGameWaveTask"), stage_(&stage) {}
  using KtTask::PrePhase3;
  void PrePhase3() override;
  void SetVisible(uint32_t flag) { visible_ = flag; }
  void SetPosition(float position) { position_ = position; }
  void SetResource(Kt2ResourceFile* resource) { resource_ = resource; }
  uint32_t GetVisible() const { return visible_; }
  float GetPosition() const { return position_; }
  Kt2ResourceFile* GetResource() const { return resource_; }

 private:
  CatchDrawStage* stage_;
  uint32_t visible_ = 0;
  float position_ = 0.0f;
  Kt2ResourceFile* resource_ = nullptr;
};

// The game camera's stand-in task: enabled while the game runs.
class CatchCameraTask : public KtTask {
 public:
  CatchCameraTask(KtTask* parent, CatchDrawStage&) : KtTask(parent, "CatchCameraTask") {}
  void SetEnabled(uint32_t flag) { enabled_ = flag; }
  uint32_t GetEnabled() const { return enabled_; }

 private:
  uint32_t enabled_ = 0;
};
