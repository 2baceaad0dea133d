#pragma once
// `KtPostprocessFXAA`: the anti-aliasing pass over the finished picture. The
// game server makes one at start-up and gives it the "fxaa" setting of
// "config.txt"; each frame it draws from the display colour target into a
// work buffer under the FXAA pass node, and the buffer is copied back.
#include <cstdint>

struct KtEnv;
struct KtPassNode;
struct KtRenderTarget;
struct KtDrawCommand;
struct KtRenderPipeline;

// Payload of the FXAA draw command.
struct KtPostprocessFXAADraw {
  KtRenderTarget* source;
  KtRenderTarget* destination;
  float weight;
  int32_t reserved;
};

class KtPostprocessFXAA {
 public:
  KtPostprocessFXAA() = default;
  KtPostprocessFXAA(const KtPostprocessFXAA&) = delete;
  KtPostprocessFXAA& operator=(const KtPostprocessFXAA&) = delete;

  void SetEnabled(int32_t enabled) { enabled_ = enabled; }
  int32_t IsEnabled() const { return enabled_; }
  // The "fxaa" setting: 0 off, else on.
  void SetSetting(int32_t setting) { setting_ = setting; }
  int32_t GetSetting() const { return setting_; }
  // Enabled and switched on.
  bool IsActive() const { return enabled_ != 0 && setting_ != 0; }

  // Records at `node` the pass from `source` into `destination` with weight 1.
  // Null when nothing could be recorded (no node, no targets, a target onto itself).
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, KtRenderTarget* source, KtRenderTarget* destination);

  // The draw command's callback. The FXAA shader is not part of the program
  // yet: the pass copies the picture unchanged, so the frame stays whole.
  static int32_t DrawCallback(const KtDrawCommand* command, const KtRenderPipeline* pipeline, void* payload);

 private:
  int32_t enabled_ = 0;
  int32_t setting_ = 1;
};
