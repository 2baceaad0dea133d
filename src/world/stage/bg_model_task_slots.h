#pragma once
// BgModelTaskSlots: the stage's slots in the game. The load machine's
// hand-overs (logic thread) are posted to the window thread, where the
// stage, sky and third BgModelTasks take their files; the stage model draws
// the stage slot's model as its own and the sky's as a guest. A release lets
// the stage model go of every model before the package is given back, in the
// same command. The machine's wait for the stage model ends once the stage
// slot shows the model of the latest hand-over.
#include <atomic>
#include <cstdint>
#include <memory>

#include "world/stage/bg_model.h"
#include "world/stage/bg_model_task.h"

class GameServer;
class KtTask;
class RenderCommandQueue;

class BgModelTaskSlots final : public BgModelStageSlots {
 public:
  static constexpr int32_t kTaskCount = 3;  // stage, sky, third

  // Window thread: the three slots as children of `parent`, shown at first
  // (the stage's visibility reaches them from then on); `server` takes the
  // views' presets (may be null).
  BgModelTaskSlots(KtTask* parent, BgStageModel& stage, GameServer* server, RenderCommandQueue& queue);
  // The slots let go of these links and end with their models.
  ~BgModelTaskSlots() override;
  BgModelTaskSlots(const BgModelTaskSlots&) = delete;
  BgModelTaskSlots& operator=(const BgModelTaskSlots&) = delete;

  void ApplyResources(const BgModelResources& resources) override;
  bool IsStageModelReady() override;
  bool HasStageModel() override { return has_model_; }
  const Kt2Model* GetCollisionModel() override;
  void SetVisible(int32_t visible) override;
  void SetPostProcessApplied(int32_t on) override;
  void PostStageAnimation(const BgModelObjAnime& block) override { stage_.PostStageAnimation(block); }

  BgModelTask* GetTask(int32_t slot) const { return slot >= 0 && slot < kTaskCount ? tasks_[slot] : nullptr; }

 private:
  // The game's links, which also note the hand-over whose model the stage shows.
  class Links final : public BgModelGameTaskLinks {
   public:
    Links(GameServer* server, BgStageModel& stage, BgModelTaskSlots& owner)
        : BgModelGameTaskLinks(server, nullptr, &stage), owner_(owner) {}
    void ModelShown(BgModelTask& slot, GameModelObject* model) override;

   private:
    BgModelTaskSlots& owner_;
  };
  struct HandOver;
  static void _RunHandOver(void* payload);  // window thread
  struct Value;
  static void _RunVisible(void* payload);
  static void _RunPostProcess(void* payload);

  BgStageModel& stage_;
  RenderCommandQueue& queue_;
  std::unique_ptr<Links> links_;
  BgModelTask* tasks_[kTaskCount] = {};
  // Logic thread: the last hand-over carries a stage model, and its number.
  bool has_model_ = false;
  uint32_t handed_ = 0;
  // Window thread: the hand-over the slots took last; the one whose stage
  // model shows (read by the logic thread).
  uint32_t taken_ = 0;
  std::atomic<uint32_t> shown_{0};
};
