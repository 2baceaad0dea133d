#pragma once
// `PostprocessTouchFilter`: the game's postprocess step that lays the touch
// filter over the picture (chain kind 41). It reads the touch filter's
// current target, into which the stage's TOUCH pass drew the touch image's
// ink where the stage is (black elsewhere), and darkens the picture by that
// ink times its intensity. Without a touch target it records nothing (the
// chain copies the picture on unchanged). Window thread.
#include <memory>

#include "postprocess/postprocess_effect.h"

class KtPostprocessScreenPass;

class PostprocessTouchFilter : public KtPostprocessEffect {
 public:
  struct Params {
    float intensity = 1.0f;
  };
  PostprocessTouchFilter();
  ~PostprocessTouchFilter() override;

  float GetIntensity() const { return p_.intensity; }
  void SetIntensity(float intensity) { p_.intensity = intensity; }

  std::span<const KtPostprocessParameter> Parameters() const override;
  // The record's data: the intensity (one float); shorter data keeps 1.0.
  bool ReadParameterData(const uint8_t* data, size_t size) override;
  KtDrawCommand* Draw(KtEnv* env, KtPassNode* node, const KtPostprocessDrawInputs& inputs) override;

 protected:
  const void* ParameterBlock() const override { return &p_; }

 private:
  Params p_;
  std::unique_ptr<KtPostprocessScreenPass> pass_;
};
