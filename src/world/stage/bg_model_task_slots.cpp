#include "world/stage/bg_model_task_slots.h"

#include <cstring>
#include <new>

#include "kernel/log.h"
#include "shell/render_command_queue.h"

struct BgModelTaskSlots::HandOver {
  BgModelTaskSlots* owner;
  uint32_t serial;
  BgModelResources resources;
  char released[BgModel::kNameSize];
};

struct BgModelTaskSlots::Value {
  BgModelTaskSlots* owner;
  int32_t value;
};

void BgModelTaskSlots::Links::ModelShown(BgModelTask& slot, GameModelObject* model) {
  BgModelGameTaskLinks::ModelShown(slot, model);
  if (slot.IsSky() == 0 && slot.IsThird() == 0) owner_.shown_.store(owner_.taken_, std::memory_order_release);
}

BgModelTaskSlots::BgModelTaskSlots(KtTask* parent, BgStageModel& stage, GameServer* server, RenderCommandQueue& queue)
    : stage_(stage), queue_(queue), links_(std::make_unique<Links>(server, stage, *this)) {
  for (int32_t slot = 0; slot < kTaskCount; ++slot) {
    tasks_[slot] = new (std::nothrow) BgModelTask(parent, slot == 1 ? 1 : 0, slot == 2 ? 1 : 0, links_.get());
    if (tasks_[slot] != nullptr) tasks_[slot]->SetVisible(1);
  }
}

BgModelTaskSlots::~BgModelTaskSlots() {
  for (BgModelTask* task : tasks_) {
    if (task == nullptr) continue;
    task->SetLinks(nullptr);
    task->Kill();
  }
}

void BgModelTaskSlots::ApplyResources(const BgModelResources& resources) {
  HandOver post{this, 0, resources, {}};
  if (resources.apply != 0) {
    has_model_ = resources.model != nullptr;
    post.serial = ++handed_;
  } else {
    has_model_ = false;
    post.serial = handed_;
    // The name's buffer changes with the next load: the command keeps its own copy.
    if (resources.released != nullptr) std::strncpy(post.released, resources.released, sizeof(post.released) - 1);
  }
  post.resources.released = "";
  if (!queue_.Post(&BgModelTaskSlots::_RunHandOver, &post, sizeof(post)))
    KtLog(KtLogLevel::kError, "stage: the stage's resources could not be handed to its model slots");
}

void BgModelTaskSlots::_RunHandOver(void* payload) {
  HandOver* post = static_cast<HandOver*>(payload);
  BgModelTaskSlots& self = *post->owner;
  const BgModelResources& r = post->resources;
  self.taken_ = post->serial;
  if (r.apply == 0) {
    // The models let go of the package's files before it is given back.
    self.stage_.Release();
  }
  if (BgModelTask* stage = self.tasks_[0]) {
    stage->SetResources(r.apply != 0 ? r.model : nullptr, r.texture, r.shader, r.post_process,
                        r.post_process != nullptr && r.post_process_size > 0 ? size_t(r.post_process_size) : 0);
  }
  if (BgModelTask* sky = self.tasks_[1]) sky->SetResources(r.apply != 0 ? r.sky_model : nullptr, r.sky_texture, r.sky_shader);
  if (r.apply == 0) {
    BgModelResources released = r;
    released.released = post->released;
    self.BgModelStageSlots::ApplyResources(released);
  }
}

bool BgModelTaskSlots::IsStageModelReady() {
  return !has_model_ || (shown_.load(std::memory_order_acquire) == handed_ && stage_.IsReady());
}

const Kt2Model* BgModelTaskSlots::GetCollisionModel() { return has_model_ ? stage_.GetModel() : nullptr; }

void BgModelTaskSlots::SetVisible(int32_t visible) {
  stage_.SetShown(visible != 0);
  const Value post{this, visible};
  queue_.Post(&BgModelTaskSlots::_RunVisible, &post, sizeof(post));
}

void BgModelTaskSlots::_RunVisible(void* payload) {
  const Value* post = static_cast<const Value*>(payload);
  for (BgModelTask* task : post->owner->tasks_) {
    if (task != nullptr) task->SetVisible(post->value);
  }
}

void BgModelTaskSlots::SetPostProcessApplied(int32_t on) {
  const Value post{this, on};
  queue_.Post(&BgModelTaskSlots::_RunPostProcess, &post, sizeof(post));
}

void BgModelTaskSlots::_RunPostProcess(void* payload) {
  const Value* post = static_cast<const Value*>(payload);
  if (BgModelTask* stage = post->owner->tasks_[0]) stage->SetPostProcessApplied(post->value);
}
