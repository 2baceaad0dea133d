#include "media/pad_motor_manager.h"

#include <atomic>
#include <cstring>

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
    g_instance.store(new PadMotorManager());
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

int32_t PadMotorManager::Play(const char* name) {
  if (enabled_ == 0 || name == nullptr) return 0;
  // A slot's start plays nothing yet, so the first slot is always free.
  std::strncpy(last_pattern_, name, kNameSize - 1);
  last_pattern_[kNameSize - 1] = '\0';
  ++play_count_;
  return 1;
}
