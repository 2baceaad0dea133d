#include "shell/storefront_context.h"

#include <mutex>

namespace {

std::mutex g_context_lock;
StorefrontContext g_context;
uint64_t g_filled_generation = 0;
bool g_filled = false;

}  // namespace

bool StorefrontContext::Init() {
  platform::Storefront* storefront = platform::RunningStorefront();
  if (storefront == nullptr) return false;
  apps = &storefront->Apps();
  utils = &storefront->Utils();
  user_stats = &storefront->UserStats();
  remote_storage = &storefront->RemoteStorage();
  return true;
}

void InitStorefrontContext(StorefrontContext* context) {
  *context = StorefrontContext{};
  context->Init();
}

StorefrontContext& GetStorefrontContext() {
  std::lock_guard<std::mutex> hold(g_context_lock);
  const uint64_t generation = platform::GetStorefrontGeneration();
  if (!g_filled || g_filled_generation != generation) {
    InitStorefrontContext(&g_context);
    g_filled_generation = generation;
    g_filled = true;
  }
  return g_context;
}

platform::StorefrontApps* GetStorefrontApps() { return GetStorefrontContext().apps; }

const char* GetStorefrontGameLanguage() {
  platform::StorefrontApps* apps = GetStorefrontApps();
  return apps == nullptr ? nullptr : apps->GetCurrentGameLanguage();
}
