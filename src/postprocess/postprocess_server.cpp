#include "postprocess/postprocess_server.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "graphics/env.h"
#include "graphics/render_target.h"

namespace {

// The names the server's own work buffers carry, by shift (the last for every larger one).
constexpr const char* kWorkBufferNames[] = {"postprocess_work", "postprocess_work_1/2", "postprocess_work_1/4",
                                            "postprocess_work_1/8", "postprocess_work_1/16"};
constexpr int32_t kWorkBufferNameCount = int32_t(sizeof(kWorkBufferNames) / sizeof(kWorkBufferNames[0]));
// The high-luminance target is a quarter of the frame's width and height.
constexpr int32_t kHighLuminanceShift = 2;

struct ShiftedSize {
  int32_t width;
  int32_t height;
};

// `like`'s size halved `shift` times, at least 1x1.
ShiftedSize ShiftedSizeOf(const KtRenderTarget& like, int32_t shift) {
  return {std::max(like.width >> shift, 1), std::max(like.height >> shift, 1)};
}

// Resizes `target` to the frame's size halved `shift` times, unless it has that size.
void FollowFrame(KtRenderTarget* target, const KtRenderTarget& frame, int32_t shift) {
  const ShiftedSize size = ShiftedSizeOf(frame, shift);
  if (target->width != size.width || target->height != size.height) target->SetSize(size.width, size.height);
}

}  // namespace

KtPostprocessServer::KtPostprocessServer(const KtPostprocessTargetDesc* table, int32_t count)
    : table_(table), count_(count > 0 ? count : 0) {
  RefreshTargetSizes();
}

KtPostprocessServer::~KtPostprocessServer() {
  // Frames still to be played may draw into the targets the server made.
  if (high_luminance_ != nullptr) KtReleaseRenderTarget(high_luminance_);
  if (average_luminance_ != nullptr) KtReleaseRenderTarget(average_luminance_);
  for (int32_t i = 0; i < kWorkBufferCount; ++i)
    if (work_buffers_[i] != nullptr && work_buffer_shift_[i] >= 0) KtReleaseRenderTarget(work_buffers_[i]);
  KtEngineServers& servers = KtGetEngineServers();
  if (servers.postprocess == this) servers.postprocess = nullptr;
}

void KtPostprocessServer::RefreshTargetSizes() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  if (graphic == nullptr) return;
  target_width_ = graphic->GetDisplayWidth();
  target_height_ = graphic->GetDisplayHeight();
  const KtRenderTarget* frame = graphic->GetFrameTarget();
  if (frame == nullptr) return;
  if (high_luminance_ != nullptr) FollowFrame(high_luminance_, *frame, kHighLuminanceShift);
  for (int32_t i = 0; i < kWorkBufferCount; ++i)
    if (work_buffers_[i] != nullptr && work_buffer_shift_[i] >= 0)
      FollowFrame(work_buffers_[i], *frame, work_buffer_shift_[i]);
}

void KtPostprocessServer::CopyTarget(KtEnv* env, KtRenderTarget* source, KtRenderTarget* destination) {
  if (env == nullptr) return;
  CopyTargetAt(env, env->GetPassNode(kKtPassSystemTerm), source, destination);
}

bool KtPostprocessServer::CopyTargetAt(KtEnv* env, KtPassNode* node, KtRenderTarget* source,
                                       KtRenderTarget* destination, float sort_key) {
  if (env == nullptr || node == nullptr || source == nullptr || destination == nullptr || source == destination) return false;
  env->PushState();
  env->SetDrawCallback(&CopyCallback);
  KtDrawCommand* command = env->AddDrawCommand(node, sort_key, sizeof(KtPostprocessCopy));
  if (command != nullptr) {
    const KtPostprocessCopy copy{source, destination};
    std::memcpy(command->payload(), &copy, sizeof(copy));
  }
  env->PopState();
  return command != nullptr;
}

int32_t KtPostprocessServer::CopyCallback(const KtDrawCommand* command, const KtRenderPipeline*, void*) {
  if (command == nullptr || command->payload_size < sizeof(KtPostprocessCopy)) return 0;
  KtPostprocessCopy copy;
  std::memcpy(&copy, command->payload(), sizeof(copy));
  // Played back on the video thread: the copy goes into the deferred context.
  if (KtIGraphicServer* graphic = KtGetEngineServers().graphic) graphic->CopyTarget(copy.destination, copy.source);
  return 1;
}

KtRenderTarget* KtPostprocessServer::GetFinalTarget() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  return graphic != nullptr ? graphic->GetFrameTarget() : nullptr;
}

KtRenderTarget* KtPostprocessServer::GetCaptureTexture(int32_t index) {
  const int32_t slot = ((index % kKtPostprocessCaptureCount) + kKtPostprocessCaptureCount) % kKtPostprocessCaptureCount;
  return captures_[slot];
}

KtRenderTarget* KtPostprocessServer::AcquireWorkBufferLike(KtRenderTarget* target, int32_t shift) {
  if (target == nullptr || shift < 0 || shift > 15) return nullptr;
  for (int32_t i = 0; i < kWorkBufferCount; ++i) {
    KtRenderTarget* buffer = work_buffers_[i];
    // The target is read only once there is a candidate.
    if (buffer == nullptr || work_buffer_busy_[i] || buffer == target) continue;
    const ShiftedSize size = ShiftedSizeOf(*target, shift);
    if (buffer->width != size.width || buffer->height != size.height || buffer->format != target->format) continue;
    work_buffer_busy_[i] = 1;
    return buffer;
  }
  return nullptr;
}

void KtPostprocessServer::ReleaseWorkBufferOf(KtRenderTarget* buffer, int32_t /*flags*/) {
  for (int32_t i = 0; i < kWorkBufferCount; ++i)
    if (buffer != nullptr && work_buffers_[i] == buffer) work_buffer_busy_[i] = 0;
}

bool KtPostprocessServer::AddWorkBuffer(KtRenderTarget* buffer) { return _Add(buffer, -1); }

bool KtPostprocessServer::_Add(KtRenderTarget* buffer, int32_t shift) {
  if (buffer == nullptr) return false;
  for (int32_t i = 0; i < kWorkBufferCount; ++i) {
    if (work_buffers_[i] == nullptr) {
      work_buffers_[i] = buffer;
      work_buffer_busy_[i] = 0;
      work_buffer_shift_[i] = shift;
      return true;
    }
  }
  return false;
}

namespace {

KtRenderTarget* MakeColorTarget(const char* name, const KtRenderTarget& like, ShiftedSize size) {
  KtRenderTargetRecord record;
  record.name = name;
  record.kind = kKtRenderTargetKindColor;
  record.format = like.format;
  record.width = record.pitch = size.width;
  record.height = size.height;
  record.image_size = uint64_t{4} * uint64_t(record.width) * uint64_t(record.height);
  return new (std::nothrow) KtRenderTarget(record);
}

}  // namespace

bool KtPostprocessServer::CreateLuminanceTargets() {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  const KtRenderTarget* frame = graphic != nullptr ? graphic->GetFrameTarget() : nullptr;
  if (frame == nullptr) return false;
  if (high_luminance_ == nullptr)
    high_luminance_ = MakeColorTarget("postprocess_high_luminance", *frame, ShiftedSizeOf(*frame, kHighLuminanceShift));
  if (average_luminance_ == nullptr)
    average_luminance_ = MakeColorTarget("postprocess_average_luminance", *frame, ShiftedSize{1, 1});
  return high_luminance_ != nullptr && average_luminance_ != nullptr;
}

int32_t KtPostprocessServer::CreateWorkBuffers(const WorkBufferSet* sets, int32_t set_count) {
  KtIGraphicServer* graphic = KtGetEngineServers().graphic;
  const KtRenderTarget* frame = graphic != nullptr ? graphic->GetFrameTarget() : nullptr;
  if (frame == nullptr || sets == nullptr) return 0;
  int32_t made = 0;
  for (int32_t s = 0; s < set_count; ++s) {
    const int32_t shift = sets[s].shift;
    if (shift < 0 || shift > 15) continue;
    for (int32_t n = 0; n < sets[s].count; ++n) {
      KtRenderTarget* buffer = MakeColorTarget(kWorkBufferNames[std::min(shift, kWorkBufferNameCount - 1)], *frame,
                                               ShiftedSizeOf(*frame, shift));
      if (buffer == nullptr) return made;
      if (!_Add(buffer, shift)) {
        delete buffer;
        return made;
      }
      ++made;
    }
  }
  return made;
}

int32_t KtPostprocessServer::work_buffer_count() const {
  int32_t count = 0;
  for (const KtRenderTarget* buffer : work_buffers_) count += buffer != nullptr;
  return count;
}

int32_t KtPostprocessServer::busy_work_buffers() const {
  int32_t busy = 0;
  for (int32_t flag : work_buffer_busy_) busy += flag;
  return busy;
}
