#pragma once
// TheoryArmingFlashLq: the final question over a flash player and the host's
// text sprites. Four panels, one a face button ("flash/trial/
// t_riron_todome_circle.ktc", "_cross", "_square", "_triangle"; layer -1,
// priority 40005), each showing the fragment on its button through its text
// dictionary ("todome_circle" ...); the question and the composed sentence
// are 3D text sprites in view space (priority 40006).
#include <cstdint>

#include "trial_minigames/theory_arming_lq.h"

class TheoryArmingHost;
class TheoryArmingFlash;

class TheoryArmingFlashLq final : public TheoryArmingLqView {
 public:
  static constexpr int32_t kPanels = TheoryArmingLq::kAnswers;

  TheoryArmingFlashLq(TheoryArmingHost& host, TheoryArmingFlash& flash) : host_(host), flash_(flash) {}
  ~TheoryArmingFlashLq() override { Release(); }
  TheoryArmingFlashLq(const TheoryArmingFlashLq&) = delete;
  TheoryArmingFlashLq& operator=(const TheoryArmingFlashLq&) = delete;

  void StartLoad() override;
  bool IsReady() override;
  void PlayPanel(int32_t panel, const char* label) override;
  bool IsPanelEnded(int32_t panel) override;
  void SetPanelText(int32_t panel, const char16_t* text) override;
  void ShowQuestion(const char16_t* text) override;
  void ShowSentence(const char16_t* text) override;
  void ColourSentence(const uint8_t* styles, int32_t count) override;
  void PlaceQuestion(const float (&position)[3], const float (&rotation)[3], const float (&scale)[3],
                     float alpha) override;
  void PlaceSentence(const float (&position)[3], const float (&rotation)[3], const float (&scale)[3]) override;
  void HideSentence() override;
  void HideQuestion() override;
  void BreakQuestion() override;
  void BreakSentence() override;
  void Release() override;
  void SetPanelGlyph(int32_t panel, int32_t frame) override;
  void SetTextStyle(uint8_t style, uint8_t sentence_font) override;

 private:
  void _ReleaseSprite(int32_t* sprite);

  TheoryArmingHost& host_;
  TheoryArmingFlash& flash_;
  int32_t panels_[kPanels] = {-1, -1, -1, -1};
  bool dictionaries_[kPanels] = {};
  bool loading_ = false;
  int32_t question_ = -1;
  int32_t sentence_ = -1;
  uint8_t style_ = 40;
  uint8_t sentence_font_ = 1;
};
