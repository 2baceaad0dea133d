#include "media/pad_motor_manager.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>

#include "kernel/log.h"
#include "media/game_input_sources.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_sprite_anime.h"

namespace {

std::atomic<PadMotorManager*> g_instance{nullptr};
std::atomic<platform::PadMotorOutput*> g_output{nullptr};

// The font-sprite animations sit below this layer and reach the manager through their hook.
class FontSpriteMotor final : public GameFontSpritePadMotor {
 public:
  void Play(const char* pattern) override {
    if (PadMotorManager* manager = PadMotorManager::GetInstance()) manager->Play(pattern);
  }
};

FontSpriteMotor g_font_sprite_motor;

// One motor's speed at `seconds` into its part: on for `on`, off for `off`,
// `loop` times (0 counts as once); done when the last time is over.
float MotorSpeed(float seconds, float power, float on, float off, uint16_t loop, bool* done) {
  const int32_t times = std::max<int32_t>(loop, 1);
  const float period = on + off;
  if (!(on > 0.0f) || !(period > 0.0f) || !std::isfinite(period)) {
    *done = true;
    return 0.0f;
  }
  const float turn = std::floor(seconds / period);
  if (turn >= static_cast<float>(times)) {
    *done = true;
    return 0.0f;
  }
  *done = false;
  return seconds - turn * period < on ? power : 0.0f;
}

}  // namespace

void PadMotorSlot::Start(const PadMotorPattern& pattern) {
  pattern_ = pattern;
  frame_ = 0;
  busy_ = 1;
}

void PadMotorSlot::Update(float* left, float* right) {
  if (busy_ == 0) return;
  const float seconds = static_cast<float>(frame_) * kFrameSeconds - pattern_.wait;
  ++frame_;
  if (seconds < 0.0f) return;
  bool left_done = false, right_done = false;
  const float l = MotorSpeed(seconds, pattern_.l_power, pattern_.l_seconds, pattern_.l_interval, pattern_.l_loop, &left_done);
  const float r = MotorSpeed(seconds, pattern_.s_power, pattern_.s_seconds, pattern_.s_interval, pattern_.s_loop, &right_done);
  *left = std::max(*left, l);
  *right = std::max(*right, r);
  if (left_done && right_done) busy_ = 0;
}

PadMotorManager* PadMotorManager::Create() {
  if (g_instance.load() == nullptr) {
    PadMotorManager* manager = new PadMotorManager();
    manager->SetOutput(g_output.load());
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
  if (PadMotorManager* manager = g_instance.load()) manager->StopAll();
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
  float left = 0.0f, right = 0.0f;
  for (PadMotorSlot& slot : slots_) slot.Update(&left, &right);
  left = std::clamp(left, 0.0f, 1.0f);
  right = std::clamp(right, 0.0f, 1.0f);
  if (left == sent_left_ && right == sent_right_) return;
  sent_left_ = left;
  sent_right_ = right;
  output_->SetSpeeds(left, right);
}

void PadMotorManager::StopAll() {
  for (PadMotorSlot& slot : slots_) slot.Stop();
  sent_left_ = 0.0f;
  sent_right_ = 0.0f;
  output_->SetSpeeds(0.0f, 0.0f);
}

void PadMotorManager::InstallOutput(platform::PadMotorOutput* output) {
  g_output.store(output);
  if (PadMotorManager* manager = g_instance.load()) manager->SetOutput(output);
}

void PadMotorManager::SetOutput(platform::PadMotorOutput* output) {
  output_ = output != nullptr ? output : &platform::GetNullPadMotorOutput();
}

bool PadMotorManager::GetLastStarted(PadMotorPattern* out) const {
  if (!has_started_ || out == nullptr) return false;
  *out = last_started_;
  return true;
}
