#include "shell/loading_screen.h"

#include <atomic>
#include <cstring>
#include <new>

#include "files/package_manager.h"
#include "kernel/log.h"
#include "shell/logic_frame_services.h"
#include "tables/game_resident_manager.h"

namespace {

std::atomic<LoadingScreen*> g_loading_screen{nullptr};

// The image of a file of the resident data; null before it has loaded or when the data lacks it.
void* ResidentImage(const char* file) {
  GameResidentManager* resident = GameResidentManager::GetInstance();
  return resident != nullptr ? resident->GetData(file) : nullptr;
}

// Names the image as an in-memory package and requests it.
void RequestMemoryPackage(PackageManager* packages, const void* image, char* name, int32_t size) {
  char memory_name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(memory_name, image);
  std::strncpy(name, memory_name, static_cast<size_t>(size) - 1);
  packages->Request(name, 0);
}

}  // namespace

LoadingScreen* LoadingScreen::Create() {
  LoadingScreen* screen = g_loading_screen.load();
  if (screen != nullptr) return screen;
  screen = new (std::nothrow) LoadingScreen;
  if (screen == nullptr) {
    KtLog(KtLogLevel::kError, "LoadingScreen: no memory");
    return nullptr;
  }
  g_loading_screen.store(screen);
  return screen;
}

LoadingScreen* LoadingScreen::GetInstance() { return g_loading_screen.load(); }

void LoadingScreen::Destroy() {
  LoadingScreen* screen = g_loading_screen.exchange(nullptr);
  if (screen == nullptr) return;
  screen->_Release();
  delete screen;
}

void LoadingScreen::Show(int32_t kind, int32_t delay) {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr || screen->state_ > kPending) return;
  screen->delay_ = delay == -1 ? kDefaultDelay : delay;
  screen->kind_ = kind;
  screen->state_ = kPending;
}

void LoadingScreen::ShowIfIdle(int32_t delay, int32_t kind) {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr || screen->state_ > kIdle) return;
  screen->delay_ = delay;
  screen->state_ = kPending;
  screen->kind_ = kind;
}

void LoadingScreen::Hide() {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr) return;
  // States 2-5 play the out-animation on the kind's slot; none is built yet.
  screen->state_ = kIdle;
}

bool LoadingScreen::IsActive() {
  const LoadingScreen* screen = GetInstance();
  return screen != nullptr && screen->state_ > kIdle;
}

void LoadingScreen::Step() {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr) return;
  switch (screen->state_) {
    case kLoadingPackages:
      if (screen->_LoadPackages()) screen->state_ = kIdle;
      break;
    case kPending:
      // A delay of 0 shows on the first step, a delay of N on the N-th.
      if (screen->delay_ != 0) --screen->delay_;
      if (screen->delay_ == 0) screen->state_ = kStarting;  // the in-animation starts here
      break;
    case kStarting:
      screen->shown_frames_ = 0;
      screen->state_ = kAnimating;
      break;
    case kAnimating:
      if (++screen->shown_frames_ >= kInAnimationFrames) screen->state_ = kShown;
      break;
    default:  // idle, shown
      break;
  }
}

LogicFrameService& LoadingScreen::FrameService() {
  struct Service final : LogicFrameService {
    void StepLogicFrame() override { Step(); }
  };
  static Service service;
  return service;
}

bool LoadingScreen::_LoadPackages() {
  switch (load_step_) {
    case 0: {
      // Both files come from the language part of the resident data.
      const void* normal = ResidentImage(kNormalPackage);
      const void* simple = ResidentImage(kSimplePackage);
      if (normal == nullptr || simple == nullptr) return false;
      PackageManager* packages = PackageManager::GetInstance();
      if (packages == nullptr) return false;
      RequestMemoryPackage(packages, normal, normal_name_, kNameSize);
      RequestMemoryPackage(packages, simple, simple_name_, kNameSize);
      load_step_ = 1;
      return false;
    }
    case 1: {
      PackageManager* packages = PackageManager::GetInstance();
      if (packages != nullptr && packages->IsLoaded(normal_name_) && packages->IsLoaded(simple_name_)) {
        load_step_ = 2;
      }
      return false;
    }
    default:
      // Step 2 builds the two flash players from the packages; it waits for the
      // flash layer's manager.
      return load_step_ >= 4;
  }
}

void LoadingScreen::_Release() {
  normal_slot_ = -1;
  simple_slot_ = -1;
  for (char* name : {normal_name_, simple_name_}) {
    if (name[0] == '\0') continue;
    PackageManager* packages = PackageManager::GetInstance();
    if (packages != nullptr && packages->IsRequested(name)) packages->Release(name);
    std::memset(name, 0, kNameSize);
  }
}
