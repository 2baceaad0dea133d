#include "media/pad_motor_manager.h"

#include <atomic>
#include <cstring>

#include "kernel/log.h"
#include "media/game_input_sources.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_sprite_anime.h"

namespace {

std::atomic<PadMotorManager*> g_instance{nullptr};

// The font-sprite animations sit below this layer and reach the manager through their hook.
class FontSpriteMotor final : public GameFontSpritePadMotor {
 public:
  void Play(const char* pattern) override {
    if (PadMotorManager* manager = PadMotorManager::GetInstance()) manager->Play(pattern);
  }
};

FontSpriteMotor g_font_sprite_motor;

}  // namespace

PadMotorManager* PadMotorManager::Create() {
  if (g_instance.load() == nullptr) {
    PadMotorManager* manager = new PadMotorManager();
    const GameResidentManager* resident = GameResidentManager::GetInstance();
    void* image = resident != nullptr ? resident->GetData(PadMotorDataTable::kFileName) : nullptr;
    const int32_t size = resident != nullptr ? resident->GetSize(PadMotorDataTable::kFileName) : 0;
    if (image == nullptr || size <= 0) {
      KtLog(KtLogLevel::kInfo, "PadMotorManager: \"%s\" is missing from the resident data: no pattern plays",
            PadMotorDataTable::kFileName);
    } else {
      manager->LoadTable(image, static_cast<size_t>(size));
    }
    g_instance.store(manager);
    SetGameFontSpritePadMotor(&g_font_sprite_motor);
  }
  return g_instance.load();
}

PadMotorManager* PadMotorManager::GetInstance() { return g_instance.load(); }

void PadMotorManager::Destroy() {
  SetGameFontSpritePadMotor(nullptr);
  delete g_instance.exchange(nullptr);
}

PadMotorManager::PadMotorManager() = default;
PadMotorManager::~PadMotorManager() = default;

bool PadMotorManager::LoadTable(const void* image, size_t size) { return table_.Load(image, size); }

void PadMotorManager::SetOptions(const GameInputOptions* options) {
  options_ = options;
}

int32_t PadMotorManager::Play(const char* name) {
  if (name == nullptr || enabled_ == 0 || (options_ != nullptr ? *options_ : GetGameInputOptions()).IsVibrationOn() == 0) return 0;
  PadMotorSlot* slot = nullptr;
  for (PadMotorSlot& candidate : slots_) {
    if (candidate.busy() == 0) {
      slot = &candidate;
      break;
    }
  }
  if (slot == nullptr) return 0;
  std::strncpy(last_pattern_, name, kNameSize - 1);
  last_pattern_[kNameSize - 1] = '\0';
  ++play_count_;
  PadMotorPattern pattern;
  if (table_.Find(name, &pattern)) {
    slot->Start(pattern);
    last_started_ = pattern;
    has_started_ = true;
  }
  return 1;
}

void PadMotorManager::Update() {
  for (PadMotorSlot& slot : slots_) slot.Update();
}

bool PadMotorManager::GetLastStarted(PadMotorPattern* out) const {
  if (!has_started_ || out == nullptr) return false;
  *out = last_started_;
  return true;
}
