#include "kernel/engine_services.h"

#include "kernel/heap.h"
#include "kernel/log.h"

void KtIVideoResourceService::DeferFree(void* block) { KtHeapFree(block); }

void KtIVideoResourceService::DeferDestroy(void* object, void (*destroy)(void* object)) { destroy(object); }

namespace {

// The do-nothing defaults: the interfaces' own bodies.
constinit KtIRenderService g_default_render;
constinit KtIVideoResourceService g_default_video_resources;
constinit KtITextService g_default_text;
constinit KtIFileService g_default_file;
constinit KtIModelService g_default_model;

template <class T>
T& OrDefault(T* installed, T& fallback) {
  return installed != nullptr ? *installed : fallback;
}

}  // namespace

KtEngineServices& KtGetEngineServices() {
  static KtEngineServices services;
  return services;
}

KtIRenderService& KtGetRenderService() { return OrDefault(KtGetEngineServices().render, g_default_render); }
KtIVideoResourceService& KtGetVideoResourceService() {
  return OrDefault(KtGetEngineServices().video_resources, g_default_video_resources);
}
KtITextService& KtGetTextService() { return OrDefault(KtGetEngineServices().text, g_default_text); }
KtIFileService& KtGetFileService() { return OrDefault(KtGetEngineServices().file, g_default_file); }
KtIModelService& KtGetModelService() { return OrDefault(KtGetEngineServices().model, g_default_model); }

int32_t KtLogMissingService(bool installed, const char* name) {
  if (installed) return 0;
  KtLog(KtLogLevel::kWarning, "service not installed: %s", name);
  return 1;
}

int32_t KtLogMissingServices() {
  const KtEngineServices& services = KtGetEngineServices();
  return KtLogMissingService(services.render != nullptr, "render") +
         KtLogMissingService(services.video_resources != nullptr, "video resources") +
         KtLogMissingService(services.text != nullptr, "text") + KtLogMissingService(services.file != nullptr, "file") +
         KtLogMissingService(services.model != nullptr, "model");
}

bool KtFrameHooks::Add(KtIFrameHook* hook) {
  if (hook == nullptr) return false;
  for (int32_t i = 0; i < count; ++i)
    if (hooks[i] == hook) return true;
  if (count >= kCapacity) return false;
  hooks[count++] = hook;
  return true;
}

void KtFrameHooks::Remove(KtIFrameHook* hook) {
  for (int32_t i = 0; i < count; ++i) {
    if (hooks[i] != hook) continue;
    for (int32_t j = i + 1; j < count; ++j) hooks[j - 1] = hooks[j];
    hooks[--count] = nullptr;
    return;
  }
}

void KtFrameHooks::BeginFrame() const {
  for (int32_t i = 0; i < count; ++i) hooks[i]->BeginFrame();
}

void KtFrameHooks::EndFrame() const {
  for (int32_t i = 0; i < count; ++i) hooks[i]->EndFrame();
}

KtFrameHooks& KtGetFrameHooks() {
  static KtFrameHooks hooks;
  return hooks;
}
