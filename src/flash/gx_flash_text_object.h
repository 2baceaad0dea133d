#pragma once
// A text field placed on a flash timeline. Each draw runs the field's initial
// text through the current text filter (tags replaced from the slot's
// dictionary and the text tables) and prints it: with the engine text printer
// into the flash pass in 2D, with two font sprites in a 3D player. Directives
// in the instance name add marquee scrolling ("_scroll_"), ruby ("_rubi_") and
// shadows ("_shadow_").
#include <cstdint>

#include "flash/game_flash_layer.h"
#include "text/game_font_item.h"

class GameFlashTextData;
class GameFontItem;
class GameFlashTimeline;
class GxFlashPlayer;
class GxFlashTextRepository;
struct GameFlashColorTransform;
struct GameFlashDrawParams;
struct GameFlashMatrix;
struct KtPassNode;

// The text record of a field, decoded: what the object draws from.
struct GxFlashTextField {
  uint32_t color = 0;  // 0xRRGGBBAA; channel / 255, not doubled
  int32_t left = 0, top = 0, width = 0, height = 0;  // pixels
  uint8_t align = 0;          // 0 left, 1 right, 2 centre
  uint16_t font_height = 0;   // twips
  uint16_t line_spacing = 0;  // x 0.4 for the printer
  const char* initial_text = nullptr;  // 8-bit, terminated

  // The values of a text record of the flash data.
  static GxFlashTextField FromData(const GameFlashTextData& data);
};

// What a 2D draw hands the printer once the record is composed with the
// draw parameters.
struct GxFlashTextPrintInput {
  float corners[4][2] = {};  // composed: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right
  uint32_t color = 0;        // packed bytes red, green, blue, alpha (alpha = the composed alpha byte)
  uint32_t flags = 0;        // the composed draw flags
  int32_t parent_ruby = 0;   // the parent parameters' ruby switch and scale
  float parent_ruby_scale = 0.5f;
};

class GxFlashTextObject : public GameFlashLayerObject {
 public:
  static constexpr int32_t kTextCapacity = 1024;  // UTF-16 units of the expanded text, terminator included
  static constexpr uint8_t kDirectiveScroll = 1;
  static constexpr uint8_t kDirectiveRuby = 2;
  static constexpr uint8_t kDirectiveShadow = 4;

  GxFlashTextObject(GxFlashPlayer* player, GxFlashTextRepository* repository);
  ~GxFlashTextObject() override;
  GxFlashTextObject(const GxFlashTextObject&) = delete;
  GxFlashTextObject& operator=(const GxFlashTextObject&) = delete;

  // parent, instance name (into the file image, or null), text record index
  // (its record is looked up in the player's flash data), the placing tag's
  // matrix and colour transform (null: identity), mask flag.
  void Setup(GameFlashTimeline* parent, const char* instance_name, uint16_t character_id,
             const GameFlashMatrix* matrix, const GameFlashColorTransform* color_transform, bool is_mask);

  // Clears the object and hands it back to its repository, which deletes it.
  void Reset() override;
  // The marquee step.
  void Update() override;
  void Draw(KtPassNode* node, const GameFlashDrawParams* parent, float sort_key) override;
  // width = max(input, record width), height likewise, then scaled by the own
  // matrix's diagonal (and by the own scale override when its flag is set).
  void GetSize(float* size_xy, bool merge) override;
  // The marquee from its start: position = start offset, wait counter = scroll wait.
  void RestartText() override;
  void SetScrollFitOnly(int32_t value) override { fit_only_ = uint8_t(value != 0); }

  // Steps of Draw, apart for tests and tools. PrepareDraw composes the field
  // with the own and parent parameters and, unless the composed alpha byte is
  // 0 (false: nothing is drawn and the filter does not run), fills `input` and
  // runs the current text filter on the initial text into `text`
  // (kTextCapacity units).
  bool PrepareDraw(const GameFlashDrawParams* parent, GxFlashTextPrintInput* input, char16_t* text);
  // Reads the "_scroll_", "_rubi_" and "_shadow_" directives of an instance name.
  void ReadDirectives(const char* name);
  // The printer path of a 2D draw from the composed input and the expanded
  // text, leaving the entries in the calling thread's user queue (Draw pushes
  // the text state first and flushes and pops after).
  void QueuePrint(const GxFlashTextPrintInput& input, const char16_t* text);
  // The field the object draws; Setup takes it from the flash data (an id
  // past the text records leaves an empty field, which draws nothing). Tests
  // give one directly.
  void SetField(const GxFlashTextField& field) { field_ = field; }
  const GxFlashTextField& GetField() const { return field_; }

  GxFlashPlayer* GetPlayer() const { return player_; }
  GxFlashTextRepository* GetRepository() const { return repository_; }
  const char* GetInstanceName() const { return instance_name_; }
  uint16_t GetCharacterId() const { return character_id_; }
  uint8_t GetDirectives() const { return directives_; }
  int32_t GetScrollSpeed() const { return scroll_speed_; }
  int32_t GetScrollWait() const { return scroll_wait_; }
  int32_t GetScrollGap() const { return scroll_gap_; }
  uint8_t GetForcedScroll() const { return forced_scroll_; }
  uint8_t GetFitOnly() const { return fit_only_; }
  int32_t GetScrollStart() const { return scroll_start_; }
  float GetScrollPosition() const { return scroll_position_; }
  int32_t GetWaitCounter() const { return wait_counter_; }
  float GetTextWidth() const { return text_width_; }
  float GetRubyScale() const { return ruby_scale_; }
  int32_t GetShadowType() const { return shadow_type_; }
  float GetShadowOffsetX() const { return shadow_offset_x_; }
  float GetShadowOffsetY() const { return shadow_offset_y_; }
  uint32_t GetShadowColor() const { return shadow_color_; }
  int32_t GetFontSprite(int32_t i) const { return font_sprites_[i & 1]; }
  // The engine font slot of the 2D printer; listeners of the player may change it.
  int32_t GetFont() const { return font_; }
  void SetFont(int32_t font) { font_ = font; }

  // A font item that follows the field (flash_font_item_follow.h). Of the
  // flags, GameFontItem::kFollowHideText keeps the field from printing its
  // own text and kFollowDrawWithText draws the item into the field's pass
  // node after every draw of the field. The item must outlive the link:
  // callers clear it (null) before deleting the item; Reset clears it too.
  void SetFollower(GameFontItem* item, uint32_t flags);
  GameFontItem* GetFollower() const { return follower_; }
  uint32_t GetFollowFlags() const { return follow_flags_; }
  // What a following item takes over: the record colour (alpha as last
  // drawn), the top-left corner, scale and width as last drawn (before the
  // first draw: the record's rectangle at scale 1), the font height in pixels.
  GameFlashTextView MakeTextView() const;

  GxFlashTextObject* next = nullptr;  // the repository's list link

 private:
  friend class GxFlashTextRepository;
  void _ReleaseFontSprites();
  // The font-sprite path of a draw in a 3D player.
  void _DrawFontSprites(const GxFlashTextPrintInput& input, const char16_t* text);

  GxFlashPlayer* player_;
  GxFlashTextRepository* repository_;
  GxFlashTextField field_;
  const char* instance_name_ = nullptr;
  uint16_t character_id_ = 0;
  uint8_t directives_ = 0;
  int32_t scroll_speed_ = -1;  // pixels per frame; negative: 4
  int32_t scroll_wait_ = -1;   // frames before scrolling; negative: 150
  int32_t scroll_gap_ = -1;    // pixels between copies; negative: 300
  uint8_t forced_scroll_ = 0;
  uint8_t fit_only_ = 0;
  int32_t scroll_start_ = 0;
  float scroll_position_ = 0.0f;
  int32_t wait_counter_ = 0;
  float text_width_ = 0.0f;
  float ruby_scale_ = 0.6f;
  int32_t shadow_type_ = 2;  // 0 none, 1 one copy, 2 frame, 3 light frame
  float shadow_offset_x_ = 0.5f, shadow_offset_y_ = 0.5f;
  uint32_t shadow_color_ = 0xFF000000u;  // packed bytes red, green, blue, alpha: opaque black
  int32_t font_sprites_[2] = {-1, -1};   // 3D only
  int32_t font_ = 0;
  GameFontItem* follower_ = nullptr;
  uint32_t follow_flags_ = 0;
  // The last composition (window thread), read by MakeTextView.
  bool composed_ = false;
  float composed_corners_[3][2] = {};  // top-left, top-right, bottom-left
  float composed_alpha_ = 1.0f;
};
