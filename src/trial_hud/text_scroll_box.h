#pragma once
// TextScrollBox: a block of text inside a rectangle, scrolled vertically by
// held inputs when it is taller than the rectangle. It draws through one
// text item of the font manager (TextScrollItem: the game's is a
// GameFontManager item); its owners give it the text and the rectangle and
// call Input and Draw once a frame.
#include <cstdint>

// What the box draws with: one text item. The base draws nothing and lays
// the text out 0 high, so the box never scrolls.
class TextScrollItem {
 public:
  virtual ~TextScrollItem() = default;
  // A free item, -1 when none is.
  virtual int32_t Take() { return -1; }
  virtual void Give(int32_t /*item*/) {}
  struct Look {
    const char16_t* text = nullptr;
    uint8_t rgba[4] = {};
    float line_spacing = 1.1f;
    float scale[2] = {};
    int32_t priority = 0;
    float x = 0.0f, y = 0.0f;
    float clip[4] = {};  // left, top, right, bottom
    float wrap = 0.0f;
  };
  virtual void Draw(int32_t /*item*/, const Look& /*look*/) {}
  // The height of the text as last laid out (0 before).
  virtual float TextHeight(int32_t /*item*/) const { return 0.0f; }
};

// The do-nothing items, for an owner without a font manager.
inline TextScrollItem& NoTextScrollItem() {
  static TextScrollItem none;
  return none;
}

class TextScrollBox {
 public:
  // 0 the right stick (the truth bullets' explanation, the handbook), 1 up
  // and down with the wheel (the help viewer).
  TextScrollBox(int32_t input_mode, TextScrollItem& items);
  ~TextScrollBox() { Release(); }
  TextScrollBox(const TextScrollBox&) = delete;
  TextScrollBox& operator=(const TextScrollBox&) = delete;

  void Release();
  // The text (kept by the caller) and its rectangle, widened by 5 at the top and bottom.
  void SetText(const char16_t* text, float left, float top, float right, float bottom);
  void SetColor(float r, float g, float b, float a);
  void SetScalePair(float a, float b) { scale_[0] = a, scale_[1] = b; }
  void ResetScroll() { scroll_ = 0.0f; }
  void Clear() { text_ = nullptr, scroll_ = 0.0f; }
  float GetScroll() const { return scroll_; }
  float GetScrollRange() const { return range_; }
  int32_t UpdateNeedsScroll() { return needs_ = range_ > 10.0f ? 1 : 0; }
  // The held inputs of the frame: up and down of the box's input mode.
  void Input(bool up_held, bool down_held);
  void Draw();

 private:
  TextScrollItem* items_;
  const char16_t* text_ = nullptr;
  float left_ = 0, top_ = 0, right_ = 0, bottom_ = 0;
  uint8_t rgba_[4] = {255, 255, 255, 255};
  float scroll_ = 0.0f;
  int32_t needs_ = 0;
  float scale_[2] = {1.0f, 7.0f};
  int32_t mode_;
  int32_t item_ = -1;
  float range_ = 0.0f;
};
