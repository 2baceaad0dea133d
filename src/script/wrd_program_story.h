#pragma once
// WrdProgramStory: what the story's flash layers read of the story: the
// picture names of the label tables ("BG", "CUT", "KTD" rows), the language
// word, view 0's capture, the cut-in screen's panels, the story's wait
// counter and fast-forward, the sound effects.
#include "adventure/adv_program_layers.h"

class WrdScriptManager;

class WrdProgramStory final : public AdvProgramStory {
 public:
  explicit WrdProgramStory(WrdScriptManager& manager) : manager_(manager) {}

  const char* PictureName(int32_t kind, int32_t id) const override;
  const char* LanguageWord() const override;
  bool HasViewCapture() const override;
  void PlaySe(const char* cue, float volume) override;
  void GetCutInPanelPosition(int32_t panel, float* x, float* y) const override;
  void SetWait(int32_t frames) override;
  float SpeedFactor() const override;
  bool IsUiHidden() const override;
  float RandomFloat(float limit) override;

 private:
  WrdScriptManager& manager_;
};
