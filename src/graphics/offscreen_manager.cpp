#include "graphics/offscreen_manager.h"

#include <cfloat>

#include "graphics/d3d_resource.h"
#include "graphics/draw_entries.h"
#include "graphics/env.h"
#include "graphics/render_buffer.h"
#include "graphics/render_state.h"
#include "graphics/render_target.h"
#include "kernel/log.h"
#include "kernel/string_hash.h"
#include "kernel/window_command_poster.h"
#include "platform/gpu/gpu_context.h"

namespace {

constexpr const char* kTargetNames[OffscreenManager::kTargetCount] = {"Offscreen Color", "Offscreen Color2",
                                                                       "Offscreen Depth"};
constexpr int32_t kTargetKinds[OffscreenManager::kTargetCount] = {kKtRenderTargetKindColor, kKtRenderTargetKindColor,
                                                                   kKtRenderTargetKindDepth};
constexpr const char* kReadBackName = "Readable Cpu Average Luminance";
constexpr const char* kNodeName = "Offscreen";
constexpr uint32_t kOpaqueBlack = 0xFF000000u;
constexpr int32_t kCompareAlways = 7;
constexpr uint32_t kRowPitch = OffscreenManager::kSize * 4;

// The pick position's pixel along one axis: truncated and kept inside the
// target (NaN and infinities too, which a float-to-int conversion must not see).
int32_t PixelOf(float position, float screen) {
  float pixel = position / screen * float(OffscreenManager::kSize);
  if (!(pixel >= 0.0f)) pixel = 0.0f;
  if (pixel > float(OffscreenManager::kSize - 1)) pixel = float(OffscreenManager::kSize - 1);
  return static_cast<int32_t>(pixel);
}

}  // namespace

OffscreenManager::OffscreenManager(KtTask* parent) : KtTask(parent, "OffscreenManager") {
  for (int32_t i = 0; i < kTargetCount; ++i) {
    buffers_[i] = new Kt2RenderBuffer(kTargetKinds[i], kSize, kSize, 1, 0, Kt2RenderBuffer::kMemoryVram);
    targets_[i] = buffers_[i]->CreateRenderTarget(kTargetNames[i], kKtRenderTargetDisplayable);
  }
  bool made = true;
  for (KtRenderTarget* target : targets_) made = made && target->GetTexture() != nullptr;
  if (made) {
    // The colour target's size, format and levels, as CPU-readable copies.
    platform::GpuTextureDesc desc = targets_[kTargetColor]->GetTexture()->desc();
    desc.usage = platform::GpuUsage::kStaging;
    desc.bind = 0;
    desc.misc = 0;
    desc.name = kReadBackName;
    for (KtD3DResourceTexture2D*& texture : read_back_) {
      texture = KtD3DResourceTexture2D::Create(kReadBackName, desc, nullptr, 0);
      made = made && texture != nullptr;
    }
  }
  usable_ = made;
  if (!usable_)
    KtLog(KtLogLevel::kWarning, "OffscreenManager: the offscreen targets could not be made; picking stays off");
}

OffscreenManager::~OffscreenManager() {
  for (KtD3DResourceTexture2D*& texture : read_back_) KtD3DSafeRelease(texture);
  // Frames in flight may still draw into the targets.
  for (KtRenderTarget*& target : targets_) {
    KtReleaseRenderTarget(target);
    target = nullptr;
  }
  for (Kt2RenderBuffer*& buffer : buffers_) {
    delete buffer;
    buffer = nullptr;
  }
}

void OffscreenManager::SetActive(int32_t active) {
  if (!usable_) return;
  const int32_t requested = requested_.load(std::memory_order_relaxed);
  if (requested == active_.load(std::memory_order_relaxed) && active == requested) return;
  requested_.store(active, std::memory_order_relaxed);
  if (active != 0 && frozen_.load(std::memory_order_relaxed) == 0) {
    update_requested_.store(1, std::memory_order_relaxed);
    countdown_.store(kCountdownFrames, std::memory_order_relaxed);
  }
  {
    std::lock_guard<std::mutex> hold(pick_lock_);
    for (float& c : result_color_) c = 0.0f;
    result_position_[0] = result_position_[1] = 0.0f;
    pick_[0] = pick_[1] = 0.0f;
  }
  const ActivateCommand command{this, active};
  KtGetWindowCommandPoster().Post(&OffscreenManager::_ApplyActive, &command, sizeof(command));
}

void OffscreenManager::_ApplyActive(void* payload) {
  const ActivateCommand* command = static_cast<const ActivateCommand*>(payload);
  OffscreenManager* manager = command->manager;
  manager->requested_.store(command->active, std::memory_order_relaxed);
  manager->active_.store(command->active, std::memory_order_relaxed);
  if (command->active != 0) manager->warm_up_ = kWarmUpFrames;
}

void OffscreenManager::RequestUpdate(int32_t update) {
  if (frozen_.load(std::memory_order_relaxed) != 0) return;
  update_requested_.store(update, std::memory_order_relaxed);
  if (update != 0) countdown_.store(kCountdownFrames, std::memory_order_relaxed);
}

void OffscreenManager::SetFrozen(int32_t frozen) {
  if (frozen != 0) {
    update_requested_.store(0, std::memory_order_relaxed);
    countdown_.store(kCountdownFrames, std::memory_order_relaxed);
  }
  frozen_.store(frozen, std::memory_order_relaxed);
}

void OffscreenManager::RequestPick(float x, float y) {
  std::lock_guard<std::mutex> hold(pick_lock_);
  pick_[0] = x;
  pick_[1] = y;
}

bool OffscreenManager::GetPickResult(float* color, float* position) const {
  if (color == nullptr) return false;
  std::lock_guard<std::mutex> hold(pick_lock_);
  for (int32_t i = 0; i < 4; ++i) color[i] = result_color_[i];
  if (position != nullptr) {
    position[0] = result_position_[0];
    position[1] = result_position_[1];
  }
  return true;
}

int32_t OffscreenManager::IsUpdating() const {
  return active_.load(std::memory_order_relaxed) != 0 ? update_requested_.load(std::memory_order_relaxed) : 0;
}

KtRenderTarget* OffscreenManager::GetTarget(int32_t index) const {
  switch (index) {
    case 0:
      return targets_[color_index_ == 0 ? kTargetColor : kTargetColor2];
    case 1:
      return targets_[kTargetColor2];
    case 2:
      return targets_[kTargetDepth];
    default:
      return nullptr;
  }
}

KtD3DResourceTexture2D* OffscreenManager::GetReadBackTexture(int32_t index) const {
  return index >= 0 && index < kReadBackCount ? read_back_[index] : nullptr;
}

void OffscreenManager::DrawPass(KtEnv* env, KtDrawEntryHost* host) {
  if (env == nullptr || !usable_) return;
  const int32_t updating = IsUpdating();
  if (updating == 0 && frozen_.load(std::memory_order_relaxed) == 0) return;
  env->PushState();
  node_ = env->CreateNode(env->GetPassNode(kKtPassRender), kNodeName, KtStringHash(kNodeName), kKtSortSmallerFirst);
  if (node_ != nullptr) {
    env->SetPassNode(node_);
    env->SetStencilEnable(0, 0);
    env->SetStencilFunc(kCompareAlways, 0);
    env->SetClearColor(kOpaqueBlack);
    env->SetRenderTarget(kKtRenderTargetColor0, GetTarget(0));
    env->SetRenderTarget(kKtRenderTargetDepth, GetTarget(2));
    // The node's own command; the models draw into child nodes, which run after it.
    env->SetDrawCallback(&KtEngineClearColorDepthCallback);
    env->AddDrawCommand(node_, FLT_MAX, 0);
    env->SetDefaultDrawCallback();
    if (updating != 0 && host != nullptr) host->RunPhase3(kPass);
  }
  env->PopState();
  RequestUpdate(0);
  if (frozen_.load(std::memory_order_relaxed) != 0 && countdown_.load(std::memory_order_relaxed) == 0) SetFrozen(0);
}

bool OffscreenManager::_TargetsKeepTheirSize() {
  bool kept = true;
  for (KtRenderTarget* target : targets_) {
    if (target->GetWidth() == kSize && target->GetHeight() == kSize) continue;
    target->SetSize(kSize, kSize);
    kept = false;
  }
  return kept;
}

void OffscreenManager::CopyTarget() {
  const int32_t countdown = countdown_.load(std::memory_order_relaxed);
  if (countdown > 0) countdown_.store(countdown - 1, std::memory_order_relaxed);
  color_index_ = 0;
  color_index_twin_ = 0;
  const bool on = active_.load(std::memory_order_relaxed) != 0 && requested_.load(std::memory_order_relaxed) != 0;
  int32_t copy = on && warm_up_ == 0 ? 1 : 0;
  if (on && warm_up_ > 0) --warm_up_;
  // The picture drawn this frame went into a target of another size: no copy.
  if (!usable_ || !_TargetsKeepTheirSize()) copy = 0;
  copied_ = copy;
  if (copy == 0) return;
  copy_index_ = (copy_index_ + 1) % kReadBackCount;
  read_index_ = copy_index_;
  platform::GpuContext* context = KtD3DGetImmediateContext();
  platform::GpuTexture2D* destination = read_back_[copy_index_]->GetTexture();
  platform::GpuTexture2D* source = targets_[kTargetColor]->GetTexture();
  // Both are null while the device is being replaced; the read then fails.
  if (context != nullptr && destination != nullptr && source != nullptr) context->CopyResource(destination, source);
}

void OffscreenManager::ReadResult() {
  float pick[2];
  {
    std::lock_guard<std::mutex> hold(pick_lock_);
    pick[0] = pick_[0];
    pick[1] = pick_[1];
  }
  float color[4] = {0.0f, 0.0f, 0.0f, 0.0f};
  // A failed read leaves the colour 0.
  if (copied_ != 0) _ReadPixel(PixelOf(pick[0], kScreenWidth), PixelOf(pick[1], kScreenHeight), color);
  std::lock_guard<std::mutex> hold(pick_lock_);
  for (int32_t i = 0; i < 4; ++i) result_color_[i] = color[i];
  result_position_[0] = pick[0];
  result_position_[1] = pick[1];
}

bool OffscreenManager::_ReadPixel(int32_t column, int32_t row, float color[4]) {
  if (read_index_ < 0) return false;
  platform::GpuContext* context = KtD3DGetImmediateContext();
  platform::GpuTexture2D* texture = read_back_[read_index_] != nullptr ? read_back_[read_index_]->GetTexture() : nullptr;
  if (context == nullptr || texture == nullptr) return false;
  platform::GpuMappedTexture mapped;
  if (!context->Map(texture, platform::GpuMapMode::kRead, &mapped)) return false;
  if (mapped.data == nullptr || mapped.row_pitch != kRowPitch) {
    context->Unmap(texture);
    return false;
  }
  const uint8_t* pixel = static_cast<const uint8_t*>(mapped.data) + (size_t(row) * kSize + size_t(column)) * 4;
  color[0] = float(pixel[0]) / 255.0f;
  color[1] = float(pixel[1]) / 255.0f;
  color[2] = float(pixel[2]) / 255.0f;
  color[3] = 1.0f;
  context->Unmap(texture);
  read_index_ = -1;
  return true;
}
