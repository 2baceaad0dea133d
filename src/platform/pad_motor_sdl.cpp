#include <algorithm>
#include <cstdint>

#include "platform/pad_motor.h"
#include "platform/sdl_library.h"

namespace platform {
namespace {

// The service sends speeds only when they change and always ends with 0, 0;
// the length only bounds a rumble whose stop never came.
constexpr uint32_t kRumbleMilliseconds = 30000;

uint16_t MotorWord(float speed) {
  const float clamped = speed > 0.0f ? std::min(speed, 1.0f) : 0.0f;
  return static_cast<uint16_t>(clamped * 65535.0f + 0.5f);
}

class SdlPadMotorOutput final : public PadMotorOutput {
 public:
  void SetSpeeds(float left, float right) override {
    const uint16_t low = MotorWord(left), high = MotorWord(right);
    if (low == low_ && high == high_ && sent_) return;
    low_ = low;
    high_ = high;
    sent_ = true;
    // Only the controllers the input layer opened: FromInstanceID opens none.
    const SdlLibrary* sdl = OpenSdlLibrary(nullptr);
    if (sdl == nullptr) return;  // no SDL, no pads opened
    const int count = sdl->SDL_NumJoysticks();
    for (int i = 0; i < count; ++i) {
      SDL_GameController* controller = sdl->SDL_GameControllerFromInstanceID(sdl->SDL_JoystickGetDeviceInstanceID(i));
      if (controller != nullptr) sdl->SDL_GameControllerRumble(controller, low, high, kRumbleMilliseconds);
    }
  }

 private:
  uint16_t low_ = 0, high_ = 0;
  bool sent_ = false;
};

}  // namespace

std::unique_ptr<PadMotorOutput> CreateSdlPadMotorOutput() { return std::make_unique<SdlPadMotorOutput>(); }

}  // namespace platform
