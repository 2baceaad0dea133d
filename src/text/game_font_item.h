#pragma once
// A font item: one line of text that the engine text printer prints every
// frame (menu and heads-up lines that their flash screens do not draw), with
// its text or numbers, position, size, colours, shadow and clip rectangle.
// Items live in GameFontManager's 60 slots as GameFontItemFlash; the screen
// composition prints runs of visible items between BeginBatch and
// FlushBatch + EndBatch. Setters run on the logic thread and store plainly;
// the window thread reads the fields while drawing. Texts are not owned:
// callers keep them alive while the item shows them.
#include <cstdint>
#include <string>

struct KtPassNode;

// What a flash text object hands to GameFontItem::FollowFlashText: the flash
// side fills it from its text object (colour as four 0-1 floats, position in
// virtual-screen pixels, its two scale factors, font height and field width).
struct GameFlashTextView {
  float color[4];
  float x, y;
  float scale_x, scale_y;
  float font_height;
  float width;
};

class GameFontItem {
 public:
  // Print kinds (SetText ... SetNumber); any other kind prints nothing.
  enum Kind : int32_t {
    kText = 0,
    kDigitText = 1,
    kTwoNumberText = 2,
    kKanjiNumberText = 3,
    kNarrowText = 4,
    kPadText = 5,
    kNumber = 7,
  };
  // FollowFlashText flags.
  enum : uint32_t {
    kFollowColor = 0x1,
    kFollowAlpha = 0x2,
    kFollowPosition = 0x4,
    kFollowScale = 0x8,
    kFollowWidth = 0x10,
    kFollowHideText = 0x20,    // the flash text object hides its own text
    kFollowDrawWithText = 0x40,  // the flash text object draws the item with itself
    kFollowFontHeight = 0x80,
  };

  explicit GameFontItem(int32_t slot);
  virtual ~GameFontItem();

  // Size, pitch, shadow and corner colours (and for some presets align and
  // position) of preset n; unknown presets share one set of values.
  void ApplyPreset(int32_t preset);

  void SetText(const char16_t* text);
  void SetNarrowText(const char* text);
  void SetDigitText(const char16_t* text, int32_t number, int32_t min_digits);
  void SetTwoNumberText(const char16_t* text, int32_t first, int32_t second, int32_t first_min_digits,
                        int32_t second_min_digits);
  void SetKanjiNumberText(const char16_t* text, int32_t number);
  void SetPadText(const char16_t* text);
  void SetNumber(int32_t number, int32_t min_digits);  // the text becomes null

  void SetPosition(float x, float y) { x_ = x, y_ = y; }
  void SetSize(float size) { size_ = size; }
  void SetPitch(float x, float y) { pitch_x_ = x, pitch_y_ = y; }
  void SetAlign(int32_t align) { align_ = align; }
  void SetColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);  // all four corners
  void SetCornerColor(int32_t corner, uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetCornerColorPacked(int32_t corner, uint32_t rgba);
  void SetAlpha(uint8_t a);
  void SetCornerAlpha(int32_t corner, uint8_t a);
  void SetShadowColor(uint8_t r, uint8_t g, uint8_t b);  // keeps the alpha
  void SetShadowColor(uint8_t r, uint8_t g, uint8_t b, uint8_t a);
  void SetShadowColorPacked(uint32_t rgba) { shadow_color_ = rgba; }
  void SetShadowAlpha(uint8_t a);
  void SetShadowType(int32_t type) { shadow_type_ = type; }
  void SetShadowOffset(float x, float y) { shadow_offset_x_ = x, shadow_offset_y_ = y; }
  // Also turns clipping on: a rectangle is only ever set to take effect.
  void SetClipRect(float left, float top, float right, float bottom);
  void SetClipEnable(int32_t on) { clip_enable_ = on; }
  void SetFitWidth(float width) { fit_width_ = width; }
  void SetFont(int32_t font) { font_ = font; }
  void SetAlphaThreshold(uint8_t threshold) { alpha_threshold_ = threshold; }
  void SetPriority(int32_t priority) { priority_ = priority; }
  void SetRubySpace(int32_t on) { ruby_space_ = on; }
  void SetVisible(bool visible) { visible_flags_ = visible ? (visible_flags_ | 1) : (visible_flags_ & ~1); }
  // A plain text (SetText) breaks into lines no wider than this; 0 (the
  // default) keeps the text's own lines.
  void SetWrapWidth(float width) { wrap_width_ = width; }
  // Lines stand this many line heights apart (plus the pitch); 1 (the
  // default) is the printer's own spacing.
  void SetLineSpacing(float spacing) { line_spacing_ = spacing; }
  // The flash item's scale pair (the text scroll box's, 1.0 and 7.0 there):
  // its letter and line pitch, as SetPitch.
  void SetScalePair(float x, float y) { SetPitch(x, y); }
  // A caller's value kept with the item for the next draw (the scroll box
  // gives 0); printing reads nothing of it.
  void SetParameter(int32_t value) { parameter_ = value; }
  int32_t GetParameter() const { return parameter_; }

  float GetSize() const { return size_; }
  uint32_t GetCornerColor(int32_t corner) const { return corner_colors_[corner & 3]; }
  uint8_t GetCornerAlpha(int32_t corner) const { return static_cast<uint8_t>(corner_colors_[corner & 3] >> 24); }
  float GetX() const { return x_; }
  float GetY() const { return y_; }
  void GetPitch(float* x, float* y) const { *x = pitch_x_, *y = pitch_y_; }
  int32_t GetAlign() const { return align_; }
  uint32_t GetShadowColor() const { return shadow_color_; }
  int32_t GetShadowType() const { return shadow_type_; }
  void GetShadowOffset(float* x, float* y) const { *x = shadow_offset_x_, *y = shadow_offset_y_; }
  void GetClipRect(float* left, float* top, float* right, float* bottom) const;
  int32_t GetClipEnable() const { return clip_enable_; }
  uint8_t GetAlphaThreshold() const { return alpha_threshold_; }
  float GetFitWidth() const { return fit_width_; }
  float GetWrapWidth() const { return wrap_width_; }
  float GetLineSpacing() const { return line_spacing_; }
  int32_t GetFont() const { return font_; }
  const void* GetText() const { return text_; }
  int32_t GetKind() const { return kind_; }
  int32_t GetFirstNumber() const { return first_number_; }
  int32_t GetSecondNumber() const { return second_number_; }
  int32_t GetPriority() const { return priority_; }
  int32_t GetSlot() const { return slot_; }
  bool IsVisible() const { return (visible_flags_ & 1) != 0; }
  // Results of the last draw; 0 while the item prints nothing.
  float GetWidth() const { return HasContent() ? measured_width_ : 0.0f; }
  float GetHeight() const { return HasContent() ? measured_height_ : 0.0f; }
  // The height of the text as last laid out (wrapped and spaced).
  float GetTextHeight() const { return GetHeight(); }
  // Lines of the item's text on the calling thread's text state; 0 without one.
  int32_t GetLineCount() const;

  // Window thread, inside a batch: sets the text state from the item and
  // prints it (when visible), then measures what it printed.
  void Draw();
  static void BeginBatch();
  static void FlushBatch(KtPassNode* node, float sort_key);
  static void EndBatch();
  // One item alone: a batch of its own flushed into `node` with sort key 0.
  void DrawImmediate(KtPassNode* node);

  // Measures the item's text with its size, pitch and font (in a pushed state).
  void Measure();
  // The text aspect (1, 1), with x narrowed so that the text fits the fit width.
  void FitAspect();
  // Copies properties of a flash text object by flag bits (see the enum);
  // returns the flags the flash side acts on itself (kFollowHideText,
  // kFollowDrawWithText) for the object to note.
  uint32_t FollowFlashText(const GameFlashTextView& object, float size_factor, const float* offset, uint32_t flags);

 private:
  bool HasContent() const { return text_ != nullptr || kind_ == kNumber; }
  // Prints by kind at the position; returns the text that was printed (UTF-16
  // unless the kind is narrow), null when nothing was.
  const void* PrintByKind();

  float size_ = 1.0f;
  uint32_t corner_colors_[4] = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
  float x_ = 163.0f;
  float y_ = 512.0f;
  float pitch_x_ = 0.0f;
  float pitch_y_ = 0.0f;
  int32_t align_ = 0;
  uint32_t shadow_color_ = 0xFF000000u;
  int32_t shadow_type_ = 0;
  float shadow_offset_x_ = 0.0f;
  float shadow_offset_y_ = 0.0f;
  float clip_left_ = 0.0f;
  float clip_top_ = 0.0f;
  float clip_right_ = 1920.0f;
  float clip_bottom_ = 1088.0f;
  uint8_t alpha_threshold_ = 0;
  float fit_width_ = 0.0f;
  int32_t font_ = 0;
  const void* text_ = nullptr;  // UTF-16, or 8-bit for kNarrowText
  int32_t kind_ = kText;
  int32_t first_number_ = -1;
  int32_t second_number_ = -1;
  int32_t first_min_digits_ = 0;
  int32_t second_min_digits_ = 0;
  int32_t ruby_space_ = 0;
  int32_t clip_enable_ = 0;
  int32_t priority_ = 0;
  int32_t slot_;
  float measured_width_ = 0.0f;
  float measured_height_ = 0.0f;
  int32_t visible_flags_ = 1;
  float wrap_width_ = 0.0f;
  float line_spacing_ = 1.0f;
  int32_t parameter_ = 0;
  std::u16string wrapped_;  // the wrapped text of the last draw (window thread)
};

// The kind the manager's slots hold (nothing added to the base).
class GameFontItemFlash final : public GameFontItem {
 public:
  explicit GameFontItemFlash(int32_t slot) : GameFontItem(slot) {}
};
