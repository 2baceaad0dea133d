// The one monitor manager: the render target the monitor screens show and
// the copy of a texture into it.
#include <atomic>
#include <new>

#include "graphics/render_buffer.h"
#include "graphics/render_target.h"
#include "kernel/log.h"
#include "model_components/model_screen_passes.h"

namespace Op {

namespace {
std::atomic<ModelMonitorManager*> g_monitor_manager{nullptr};
}  // namespace

void ModelMonitorManager::Create() {
  if (g_monitor_manager.load() == nullptr) g_monitor_manager.store(new ModelMonitorManager());
}

ModelMonitorManager* ModelMonitorManager::Create(uint32_t width, uint32_t height) {
  if (ModelMonitorManager* existing = g_monitor_manager.load()) return existing;
  auto* manager = new ModelMonitorManager();
  if (width > 0 && height > 0) {
    manager->buffer_ = new (std::nothrow)
        Kt2RenderBuffer(Kt2RenderBuffer::kKindColor, width, height, 1, 0, Kt2RenderBuffer::kMemoryVram);
    if (manager->buffer_ != nullptr)
      manager->own_target_ = new (std::nothrow) KtRenderTarget(manager->buffer_->CreateTargetRecord("Monitor", 0));
    if (manager->own_target_ == nullptr) KtLog(KtLogLevel::kError, "model: no monitor target of %ux%u", width, height);
    manager->_Show(manager->own_target_);
  }
  g_monitor_manager.store(manager);
  return manager;
}

ModelMonitorManager* ModelMonitorManager::CreateWithTarget(KtRenderTarget* target) {
  if (ModelMonitorManager* existing = g_monitor_manager.load()) return existing;
  auto* manager = new ModelMonitorManager();
  manager->_Show(target);
  g_monitor_manager.store(manager);
  return manager;
}

void ModelMonitorManager::Destroy() { delete g_monitor_manager.load(); }

ModelMonitorManager* ModelMonitorManager::GetInstance() { return g_monitor_manager.load(); }

void ModelMonitorManager::SetInstance(ModelMonitorManager* manager) { g_monitor_manager.store(manager); }

ModelMonitorManager::~ModelMonitorManager() {
  ModelMonitorManager* self = this;
  g_monitor_manager.compare_exchange_strong(self, nullptr);
  textures_.Clear();
  delete own_target_;
  delete buffer_;
}

void ModelMonitorManager::_Show(KtRenderTarget* target) {
  render_target_ = target;
  // The monitors bind a texture item; a target without a view (no device)
  // is drawn into but shows nothing.
  target_ = target != nullptr ? textures_.Get(target) : nullptr;
}

int32_t ModelMonitorManager::Copy(ModelMonitorCopier& copier, const Kt2Texture* source, int32_t argument, float value) {
  if (enabled == 0 || render_target_ == nullptr || source == nullptr) return 0;
  if (source == target_) return 0;
  drawn_ = copier.DrawTextureToTarget(render_target_, source, argument, value) ? 1 : 0;
  return drawn_;
}

}  // namespace Op
