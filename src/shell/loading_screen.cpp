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
std::atomic<LoadingScreenFlash*> g_flash{nullptr};

// The image of a file of the resident data; null before it has loaded or when the data lacks it.
void* ResidentImage(const char* file, size_t* size) {
  GameResidentManager* resident = GameResidentManager::GetInstance();
  if (resident == nullptr) return nullptr;
  const int32_t bytes = resident->GetSize(file);
  *size = bytes > 0 ? static_cast<size_t>(bytes) : 0;
  return bytes > 0 ? resident->GetData(file) : nullptr;
}

// Names the image as an in-memory package, registers it under that name and requests it.
void RequestMemoryPackage(PackageManager* packages, void* image, size_t size, char* name, int32_t name_size) {
  char memory_name[PackageManager::kMemoryNameSize];
  MakeMemoryPackageName(memory_name, image);
  std::strncpy(name, memory_name, static_cast<size_t>(name_size) - 1);
  packages->RegisterMemoryImage(image, size);
  packages->Request(name, 0);
}

// Visibility of "p_black", "p_connecting", "p_base_s" and "p_base" for the
// simple kinds 1-4, and the texture copies (to, from) of kinds 3 and 4.
struct SimpleKindLook {
  bool black, connecting, base_small, base;
  int32_t copies[2][2];  // {-1, -1}: none
};
constexpr SimpleKindLook kSimpleLooks[4] = {
    {false, false, true, false, {{-1, -1}, {-1, -1}}},
    {true, false, false, false, {{-1, -1}, {-1, -1}}},
    {false, true, true, true, {{3, 3}, {2, 2}}},
    {false, true, true, true, {{3, 1}, {2, 0}}},
};

// A delay as a request gives it: -1 is the default, another negative none.
int32_t RequestedDelay(int32_t delay) {
  if (delay == -1) return LoadingScreen::kDefaultDelay;
  return delay < 0 ? 0 : delay;
}

}  // namespace

void LoadingScreen::SetFlash(LoadingScreenFlash* flash) { g_flash.store(flash); }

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
  screen->delay_ = RequestedDelay(delay);
  screen->kind_ = kind;
  screen->state_ = kPending;
}

void LoadingScreen::ShowIfIdle(int32_t delay, int32_t kind) {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr || screen->state_ > kIdle) return;
  screen->delay_ = RequestedDelay(delay);
  screen->state_ = kPending;
  screen->kind_ = kind;
}

void LoadingScreen::Hide() {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr) return;
  if (screen->state_ >= kPending) screen->_PlayOut();
  screen->state_ = kIdle;
}

bool LoadingScreen::IsActive() {
  const LoadingScreen* screen = GetInstance();
  return screen != nullptr && screen->state_ > kIdle;
}

void LoadingScreen::Step() {
  LoadingScreen* screen = GetInstance();
  if (screen == nullptr) return;
  // The packages load during the first frames whatever is asked meanwhile, so
  // that an early request does not leave the screen without players for good.
  const bool ready = screen->_LoadPackages();
  switch (screen->state_) {
    case kLoadingPackages:
      if (ready) screen->state_ = kIdle;
      break;
    case kPending:
      // A delay of 0 shows on the first step, a delay of N on the N-th.
      if (screen->delay_ != 0) --screen->delay_;
      if (screen->delay_ == 0) {
        screen->_PlayIn();
        screen->state_ = kStarting;
      }
      break;
    case kStarting:
      screen->shown_frames_ = 0;
      screen->state_ = kAnimating;
      break;
    case kAnimating:
      screen->_UpdateParts();
      if (++screen->shown_frames_ >= kInAnimationFrames) screen->state_ = kShown;
      break;
    case kShown:
      screen->_UpdateParts();
      break;
    default:  // idle
      break;
  }
}

int32_t LoadingScreen::_KindSlot() const {
  if (kind_ == 0) return normal_slot_;
  if (kind_ >= 1 && kind_ <= 4) return simple_slot_;
  return -1;
}

void LoadingScreen::_PlayIn() {
  LoadingScreenFlash* flash = g_flash.load();
  const int32_t slot = _KindSlot();
  if (flash != nullptr && slot != -1) flash->GotoLabel(slot, kLabelIn, true);
}

void LoadingScreen::_PlayOut() {
  LoadingScreenFlash* flash = g_flash.load();
  const int32_t slot = _KindSlot();
  if (flash != nullptr && slot != -1) flash->GotoLabel(slot, kLabelStop, true);
}

void LoadingScreen::_UpdateParts() {
  LoadingScreenFlash* flash = g_flash.load();
  if (flash == nullptr || simple_slot_ == -1 || kind_ < 1 || kind_ > 4) return;
  const SimpleKindLook& look = kSimpleLooks[kind_ - 1];
  flash->SetChildVisible(simple_slot_, kPartBlack, look.black);
  flash->SetChildVisible(simple_slot_, kPartConnecting, look.connecting);
  flash->SetChildVisible(simple_slot_, kPartBaseSmall, look.base_small);
  flash->SetChildVisible(simple_slot_, kPartBase, look.base);
  for (const auto& copy : look.copies) {
    if (copy[0] != -1) flash->CopyTexture(simple_slot_, copy[0], copy[1]);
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
  PackageManager* packages = PackageManager::GetInstance();
  switch (load_step_) {
    case 0: {
      // Both files come from the language part of the resident data.
      const int32_t arrival = GameResidentManager::GetResidentArrivals();
      if (missing_at_arrival_ == arrival) return false;
      size_t normal_size = 0;
      size_t simple_size = 0;
      void* normal = ResidentImage(kNormalPackage, &normal_size);
      void* simple = ResidentImage(kSimplePackage, &simple_size);
      if (normal == nullptr || simple == nullptr) {
        const GameResidentManager* resident = GameResidentManager::GetInstance();
        if (resident != nullptr && resident->IsResidentLoaded()) missing_at_arrival_ = arrival;
        return false;
      }
      if (packages == nullptr) return false;
      RequestMemoryPackage(packages, normal, normal_size, normal_name_, kNameSize);
      RequestMemoryPackage(packages, simple, simple_size, simple_name_, kNameSize);
      normal_image_ = normal;
      simple_image_ = simple;
      load_step_ = 1;
      return false;
    }
    case 1:
      if (packages == nullptr) return false;
      if (packages->IsFailed(normal_name_) || packages->IsFailed(simple_name_)) {
        // Nothing to build: ready, with nothing to show.
        KtLog(KtLogLevel::kWarning, "loading screen: %s or %s cannot be read; it shows nothing", kNormalPackage,
              kSimplePackage);
        load_step_ = 4;
        return true;
      }
      if (packages->IsLoaded(normal_name_) && packages->IsLoaded(simple_name_)) load_step_ = 2;
      return false;
    case 2: {
      LoadingScreenFlash* flash = g_flash.load();
      if (flash == nullptr || packages == nullptr) return false;  // waits for the flash layer
      normal_slot_ = flash->LoadFromPackage(packages->Find(normal_name_), kNormalInstance, -1);
      simple_slot_ = flash->LoadFromPackage(packages->Find(simple_name_), kSimpleInstance, -1);
      if (normal_slot_ == -1 || simple_slot_ == -1) {
        KtLog(KtLogLevel::kWarning, "loading screen: a flash player could not be built; its kinds show nothing");
      }
      load_step_ = 3;
      return false;
    }
    case 3: {
      LoadingScreenFlash* flash = g_flash.load();
      if (flash == nullptr) return false;
      for (int32_t slot : {normal_slot_, simple_slot_}) {
        if (slot != -1 && !flash->IsLoaded(slot)) return false;
      }
      for (int32_t slot : {normal_slot_, simple_slot_}) {
        if (slot == -1) continue;
        flash->ReserveSpriteLabels(slot, kSpriteLabels);
        flash->SetLayer(slot, kLayer);
        flash->SetPriority(slot, kPriority);
      }
      load_step_ = 4;
      return true;
    }
    default:
      return true;
  }
}

void LoadingScreen::_Release() {
  LoadingScreenFlash* flash = g_flash.load();
  for (int32_t* slot : {&normal_slot_, &simple_slot_}) {
    if (*slot != -1 && flash != nullptr) flash->Release(*slot);
    *slot = -1;
  }
  PackageManager* packages = PackageManager::GetInstance();
  for (char* name : {normal_name_, simple_name_}) {
    if (name[0] == '\0') continue;
    if (packages != nullptr && packages->IsRequested(name)) packages->Release(name);
    std::memset(name, 0, kNameSize);
  }
  for (void** image : {&normal_image_, &simple_image_}) {
    if (*image != nullptr && packages != nullptr) packages->UnregisterMemoryImage(*image);
    *image = nullptr;
  }
}
