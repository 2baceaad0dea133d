#include "trial_minigames/theory_arming_flash_lq.h"

#include "trial_minigames/theory_arming_flash_set.h"
#include "trial_minigames/theory_arming_host.h"

namespace {

constexpr int32_t kPanelLayer = -1;
constexpr int32_t kPanelPriority = 40005;
constexpr int32_t kTextPriority = 40006;
constexpr int32_t kDictionaryCapacity = 4;
constexpr uint8_t kTextFont = 1;
constexpr int32_t kBreakLayer = -1;
constexpr float kQuestionBreakScale = 8.0f;
constexpr float kSentenceBreakScale = 4.0f;
constexpr float kSentenceEdgeScale = 0.5f;
constexpr float kSentenceDepth = 13.0f;

// By button: B (circle), A (cross), X (square), Y (triangle).
constexpr const char* kPanelFiles[TheoryArmingFlashLq::kPanels] = {
    "flash/trial/t_riron_todome_circle.ktc", "flash/trial/t_riron_todome_cross.ktc",
    "flash/trial/t_riron_todome_square.ktc", "flash/trial/t_riron_todome_triangle.ktc"};
constexpr const char* kGlyphParts[TheoryArmingFlashLq::kPanels][2] = {{"p_circle", "_a_circle_ef"},
                                                                      {"p_cross", "_a_cross_ef"},
                                                                      {"p_square", "_a_square_ef"},
                                                                      {"p_triangle", "_a_triangle_ef"}};
constexpr const char* kPanelKeys[TheoryArmingFlashLq::kPanels] = {"todome_circle", "todome_cross", "todome_square",
                                                                  "todome_triangle"};

}  // namespace

void TheoryArmingFlashLq::StartLoad() {
  Release();
  for (int32_t p = 0; p < kPanels; ++p) {
    panels_[p] = flash_.Load(kPanelFiles[p], kPanelLayer, kPanelPriority);
    dictionaries_[p] = false;
  }
  loading_ = true;
}

bool TheoryArmingFlashLq::IsReady() {
  if (!loading_) return true;
  bool ready = true;
  for (int32_t p = 0; p < kPanels; ++p) {
    if (panels_[p] < 0) continue;
    if (!flash_.IsLoaded(panels_[p])) {
      ready = false;
      continue;
    }
    if (!dictionaries_[p]) {
      flash_.CreateTextDictionary(panels_[p], kDictionaryCapacity);
      dictionaries_[p] = true;
    }
  }
  return ready;
}

void TheoryArmingFlashLq::PlayPanel(int32_t panel, const char* label) {
  if (panel >= 0 && panel < kPanels && panels_[panel] >= 0) flash_.Play(panels_[panel], label);
}

bool TheoryArmingFlashLq::IsPanelEnded(int32_t panel) {
  return panel < 0 || panel >= kPanels || panels_[panel] < 0 || flash_.IsPlayEnd(panels_[panel]);
}

void TheoryArmingFlashLq::SetPanelText(int32_t panel, const char16_t* text) {
  if (panel >= 0 && panel < kPanels && panels_[panel] >= 0 && dictionaries_[panel]) {
    flash_.SetDictionaryText(panels_[panel], kPanelKeys[panel], text);
  }
}

void TheoryArmingFlashLq::ShowQuestion(const char16_t* text) {
  _ReleaseSprite(&question_);
  TheoryArmingSprites& sprites = host_.GetSprites();
  question_ = sprites.Create(text, style_, kTextFont, kTextPriority);
  sprites.SetVisible(question_, true);
}

void TheoryArmingFlashLq::ShowSentence(const char16_t* text) {
  _ReleaseSprite(&sentence_);
  TheoryArmingSprites& sprites = host_.GetSprites();
  sentence_ = sprites.Create(text, style_, sentence_font_, kTextPriority);
  sprites.SetSolid(sentence_, kSentenceEdgeScale, kSentenceDepth);
  sprites.SetVisible(sentence_, true);
}

void TheoryArmingFlashLq::ColourSentence(const uint8_t* styles, int32_t count) {
  host_.GetSprites().SetCharStyles(sentence_, styles, count);
}

void TheoryArmingFlashLq::PlaceQuestion(const float (&position)[3], const float (&rotation)[3], const float (&scale)[3],
                                        float alpha) {
  TheoryArmingSprites& sprites = host_.GetSprites();
  sprites.Place3d(question_, position, rotation, scale);
  sprites.SetAlpha(question_, alpha);
}

void TheoryArmingFlashLq::PlaceSentence(const float (&position)[3], const float (&rotation)[3],
                                        const float (&scale)[3]) {
  host_.GetSprites().Place3d(sentence_, position, rotation, scale);
}

void TheoryArmingFlashLq::HideSentence() { host_.GetSprites().SetVisible(sentence_, false); }
void TheoryArmingFlashLq::HideQuestion() { host_.GetSprites().SetVisible(question_, false); }

void TheoryArmingFlashLq::BreakQuestion() {
  TheoryArmingSprites& sprites = host_.GetSprites();
  sprites.SetCharScale(question_, kQuestionBreakScale);
  sprites.Break(question_, kTextPriority, kBreakLayer, 30.0f, 240);
}

void TheoryArmingFlashLq::BreakSentence() {
  TheoryArmingSprites& sprites = host_.GetSprites();
  sprites.SetCharScale(sentence_, kSentenceBreakScale);
  sprites.Break(sentence_, kTextPriority, kBreakLayer, 30.0f, 120);
}

void TheoryArmingFlashLq::_ReleaseSprite(int32_t* sprite) {
  if (*sprite >= 0) host_.GetSprites().Release(*sprite);
  *sprite = -1;
}

void TheoryArmingFlashLq::Release() {
  _ReleaseSprite(&question_);
  _ReleaseSprite(&sentence_);
  if (!loading_) return;
  for (int32_t& panel : panels_) {
    if (panel >= 0) flash_.Release(panel);
    panel = -1;
  }
  loading_ = false;
}

void TheoryArmingFlashLq::SetPanelGlyph(int32_t panel, int32_t frame) {
  if (panel < 0 || panel >= kPanels || panels_[panel] < 0 || frame < 0) return;
  for (const char* part : kGlyphParts[panel]) flash_.SetPartFrame(panels_[panel], part, frame);
}

void TheoryArmingFlashLq::SetTextStyle(uint8_t style, uint8_t sentence_font) {
  style_ = style;
  sentence_font_ = sentence_font;
}
