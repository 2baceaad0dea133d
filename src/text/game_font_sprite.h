#pragma once
// One block of game text drawn with the game's bitmap fonts: up to ten lines
// of UTF-16 text, each character with its own font, colour style, scale,
// alpha and offset, placed on the 1920 x 1080 virtual screen (2D) or in the
// scene (3D), with outline, extrude and trail copies, highlight boxes, bars
// and a progress line.
//
// Threads: the text and per-character setters and the queries run on the
// caller's thread (right after creation or on the window thread); every other
// setter is posted to the window thread (game_font_sprite_poster.h) and takes
// effect at its next frame. The characters' alphas, highlights and offsets
// are the caller's; the layout reads the window thread's copy of them, which
// each change brings up to date with one posted copy (PostCharState). The
// queries read what the window thread handed over (FontSpriteDrawn below),
// never the records a draw is writing.
// Layout: game_font_sprite_layout.cpp; drawing:
// game_font_sprite_draw.cpp; queries and hit tests: game_font_sprite_query.cpp;
// bars and progress line: game_font_sprite_bars.cpp.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "formats/font_block.h"

class Kt2Texture;
struct KtPassNode;
struct KtEnv;

struct FontCharOffset {
  float dx = 0.0f, dy = 0.0f;
  float rotation = 0.0f;  // degrees
  float scale = 1.0f;
};

// One placed glyph (placement fills it every draw).
struct FontCharLayout {
  int32_t source = 0;  // index in the text
  float center[2] = {};
  float cell_pos[2] = {};   // left, top of the cell relative to the sprite position, unrotated
  float cell_size[2] = {};  // scaled advance and height metric
  float box_center[2] = {};
  float box_size[2] = {};
  float rotation = 0.0f;
  float scale[2] = {1.0f, 1.0f};
  float font_factor = 1.0f;
  float char_scale = 1.0f;
  char16_t c = 0;
  uint8_t color_style = 0, blend_style = 255, font = 0, alpha = 255, highlight = 0, vertical_rotated = 0;
  KtFontGlyph glyph;
};

constexpr int32_t kFontQuadCopies = 8;

struct FontQuad {
  float p[4][3];  // top-left, top-right, bottom-left, bottom-right (before rotation)
};

// One glyph's geometry and colours for the draw.
struct FontCharDraw {
  Kt2Texture* texture = nullptr;
  FontQuad main;
  float uv[4] = {};  // u0, v0, u1, v1
  uint32_t colors[2] = {};  // top, bottom
  int32_t outline_on = 0, outline_additive = 0;
  FontQuad outline[kFontQuadCopies];
  uint32_t outline_colors[2] = {};
  int32_t outline_count = 0;
  int32_t extrude_on = 0, extrude_additive = 0;
  FontQuad extrude[kFontQuadCopies];
  uint32_t extrude_colors[2] = {};
  int32_t extrude_count = 0;
  int32_t trail_on = 0, trail_additive = 0, trail_count = 0;
  FontQuad trail[kFontQuadCopies];
  uint32_t trail_colors[2] = {};
  int32_t highlight_on = 0;
  FontQuad highlight;
  uint32_t highlight_color = 0;
};

// What the world matrix is built from: the sprite's transform and 3D flags.
struct FontSpritePlacement {
  int32_t draw_3d = 0, view_space = 0, billboard = 0;
  int32_t depth_test = 1;
  int32_t camera = -1;
  float position[4] = {0, 0, 0, 1};
  float rotation[4] = {0, 0, 0, 1};
  float scale[4] = {1, 1, 1, 1};
  float pivot_position[4] = {0, 0, 0, 1};
  float pivot_rotation[4] = {0, 0, 0, 1};
  float pivot_scale[4] = {1, 1, 1, 1};
};

// One glyph as the last draw placed it (the main quad in 3D in layout units).
struct FontDrawnGlyph {
  FontQuad main;
  float uv[4];
  uint32_t colors[2];
  Kt2Texture* texture;
  float cell_pos[2], cell_size[2];
  int32_t source;
  char16_t c;
  uint8_t color_style, alpha;
};

// What the queries read of a sprite. The window thread writes the sprite's
// records and the posted fields while the logic thread aims at it, so it
// hands this copy over under the sprite's lock: the placement and switches
// once a frame (HandOverPlacement), the glyphs with them whenever it builds
// them (HandOverDrawn).
struct FontSpriteDrawn {
  FontSpritePlacement placement;
  int32_t visible = 0, hit_test_enable = 0, priority = 0;
  float alpha = 1.0f;
  int32_t clip_enable = 0;
  float clip_position[2] = {}, clip_size[2] = {};
  float block_origin[2] = {};
  std::vector<FontDrawnGlyph> glyphs;
};

class GameFontSprite {
 public:
  static constexpr int32_t kMaxLines = 10;
  static constexpr int32_t kNameSize = 100;
  static constexpr float kBaseSize = 46.0f;

  GameFontSprite(int32_t slot, const char* name);
  virtual ~GameFontSprite();
  GameFontSprite(const GameFontSprite&) = delete;
  GameFontSprite& operator=(const GameFontSprite&) = delete;

  // --- text (not posted) ---
  // `length_bytes` > 0 stops the text after length / 2 units; -1 runs to the terminator.
  void SetText(const char16_t* text, const uint8_t* styles, const uint8_t* fonts, const float* scales,
               int32_t length_bytes);
  void SetTextSimple(const char16_t* text, const uint8_t* styles, int32_t length_bytes) {
    SetText(text, styles, nullptr, nullptr, length_bytes);
  }

  // --- per-character styles (posted: the window thread reads them as it
  // builds the glyphs; nothing without a text). The arrays are copied now,
  // one entry per character of the text as it stands.
  void SetColorStyle(uint8_t style);
  void SetColorStyleArray(const uint8_t* styles);
  void ReplaceColorStyle(uint8_t from, uint8_t to);
  void SetBlendStyle(uint8_t style);
  void SetBlendStyleArray(const uint8_t* styles);
  // One character's colour style.
  void PostCharColorStyle(int32_t character, uint8_t style);
  // Among the first `count` characters, style from[k] becomes to[k] (a from of 255 matches nothing).
  void ReplaceColorStyleBefore(int32_t count, const uint8_t* from, const uint8_t* to);
  // Window thread (or before the sprite is drawn).
  int32_t UsesColorStyle(uint8_t style) const;

  // --- per-character attributes (the caller's at once; nothing without a
  // text). The alpha, highlight and offset setters post the window thread's
  // copy of the three arrays with them. ---
  void SetFont(uint8_t font);
  void SetFontArray(const uint8_t* fonts);
  void SetCharScale(float scale);
  void SetCharScaleArray(const float* scales);
  void SetCharAlpha(uint8_t alpha);
  void SetCharAlphaArray(const uint8_t* alphas);
  void SetCharHighlight(uint8_t value);
  void SetCharHighlightArray(const uint8_t* values);
  void ResetCharOffsets();
  // Posts one copy of the caller's alphas, highlights and offsets for the
  // layout: whoever writes those arrays directly (the animation, once per
  // logic frame) posts them this way when done.
  void PostCharState();

  // --- posted setters (take effect on the window thread) ---
  // SetCharScale for a sprite the window thread may be drawing: the scale and
  // the layout it changes are the window thread's to write.
  void PostCharScale(float scale);
  void SetVisible(int32_t v);
  void SetHitTestEnable(int32_t v);
  void SetDraw3D(int32_t v);
  void SetDepthTest(int32_t v);
  void SetViewSpace(int32_t v);
  void SetBillboard(int32_t v);
  void SetAlpha(float v);
  void SetPriority(int32_t v);
  void SetCamera(int32_t v);
  void SetBlendRate(float v);
  void SetEdgeEnable(int32_t v);
  void SetEdgeAdditive(int32_t v);
  void SetEdgeAlpha(float v);
  void SetEdgeScale(float v);
  void SetLineSpacing(float v);
  void SetLineAlign(int32_t v);
  void SetAnchor(int32_t v);
  void SetVertical(int32_t v);
  void SetBlockOffset(float x, float y);
  void SetClip(int32_t v);
  void SetClipPosition(float x, float y);
  void SetClipSize(float w, float h);
  void SetPosition(float x, float y);
  void SetPosition3(float x, float y, float z);
  void SetPosition4(const float* v);
  void SetRotation(float z);
  void SetRotation3(float x, float y, float z);
  void SetRotation4(const float* v);
  void SetScale(float s);
  void SetScale3(float x, float y, float z);
  void SetScale4(const float* v);
  void SetPivotPosition(float x, float y);
  void SetPivotPosition3(float x, float y, float z);
  void SetPivotPosition4(const float* v);
  void SetPivotRotationZ(float z);
  void SetPivotRotation3(float x, float y, float z);
  void SetPivotRotation4(const float* v);
  void SetPivotScale(float s);
  void SetPivotScale3(float x, float y, float z);
  void SetPivotScale4(const float* v);
  void SetColorAdd(const float* v);
  void SetColorOverride(uint32_t color);
  void ClearColorOverride();
  void SetHighlightAll(int32_t v);
  void SetExtrude(int32_t v);
  void SetExtrudeDepth(float v);
  void SetExtrudeCount(int32_t v);
  void SetTrail(int32_t v);
  void SetTrailAdditive(int32_t v);
  void SetTrailCount(int32_t v);
  void SetTrailAlpha(float v);
  void SetTrailStep(float v);
  void SetTrailAngle(float v);
  void SetPathMode(int32_t v);
  void SetPathStart(int32_t rail, float x, float y);
  void SetPathEnd(int32_t rail, float x, float y);
  void SetPathOffset(float v);
  void SetPathExtrude(float scale, float fraction);
  void SetBar(int32_t v);
  void SetBarAlpha(float v);
  void SetBarColor(int32_t line, uint32_t color);
  void SetProgressLine(int32_t v);
  void SetProgress(float v);
  void SetProgressLineColor(int32_t segment, uint32_t color);
  // One character's alpha (an index past the text changes nothing), with
  // the copy posted as the setters above do.
  void PostCharAlpha(int32_t character, uint8_t alpha);

  // --- release (manager) ---
  // Sets the release flag and restarts the frame counter (only when the flag was clear).
  void BeginRelease();
  // One manager pass: true when the release delay is over (the sixth pass after
  // the request); otherwise counts the pass.
  bool ReleasePass();

  // --- layout (game_font_sprite_layout.cpp) ---
  // Measures the text; full mode stores text length, glyph count, max characters
  // per line and line count; block width/height and line sizes always.
  void Measure(const char16_t* text, const uint8_t* fonts, const float* scales, int32_t length_bytes, bool full);
  void Place();        // fills the layout records of every glyph
  void PlaceOnPath();  // path mode: layout records, colours and quads between the two rails
  // Resolves font slot and glyph of a character (missing -> U+25A1 of slot 0).
  static void ResolveGlyph(int32_t font, char16_t c, int32_t* resolved_font, KtFontGlyph* glyph);
  static float FontFactor(int32_t resolved_font);

  // --- drawing (game_font_sprite_draw.cpp) ---
  void BuildCharStyle(int32_t g);
  void BuildCharQuads(int32_t g);
  void Draw(KtEnv* env, KtPassNode* node, float sort_key);
  void Draw3D(KtEnv* env, KtPassNode* node, float sort_key);
  // Lays out and builds every glyph as the 2D draw does, without recording,
  // and hands them over to the queries.
  void Prepare2D();
  void BuildWorldMatrix(const float* view_matrix);
  bool IsGlyphInClip(int32_t g) const;
  // Highlight boxes behind the glyphs (2D).
  void DrawHighlights(KtEnv* env, KtPassNode* node, float sort_key);
  // The 2D state of glyphs and decorations, with these shaders and "_kt_alpha".
  static void SetDecorationState(KtEnv* env, const void* vertex_shader, const void* pixel_shader, float shader_alpha);

  // --- hand-over to the queries (window thread; game_font_sprite_query.cpp) ---
  // The placement, switches and alpha as the posted setters left them.
  void HandOverPlacement();
  // Those and the glyphs as the last layout and build placed them.
  void HandOverDrawn();
  FontSpritePlacement Placement() const;
  // The placement as last handed over (any thread).
  FontSpritePlacement GetDrawnPlacement() const;

  // --- 3D queries (game_font_sprite_world.cpp) ---
  // The world matrix as the queries use it (16 floats): with the view matrix
  // captured this frame for camera 0-2, the identity for any other camera.
  static void GetQueryWorldMatrix(const FontSpritePlacement& placement, float* out);
  // A layout point through `world_matrix` onto the virtual screen: (x, y, depth).
  static bool ProjectLocal(const FontSpritePlacement& placement, const float* world_matrix, float x, float y,
                           float* out);

  // --- queries and hit tests (game_font_sprite_query.cpp; any thread, on
  // what the window thread handed over; glyph index = position among the
  // drawn glyphs) ---
  int32_t HitTestPoint(int32_t* out_source, uint8_t* out_style, const float* point);
  int32_t HitTestStroke(int32_t* out_source, uint8_t* out_style, float* out_point, const float* start,
                        const float* end);
  float HitTestNear(int32_t* out_source, uint8_t* out_style, float* out_point, const float* point, float tolerance);
  int32_t FindGlyph(int32_t source) const;
  Kt2Texture* GetGlyphTexture(int32_t g) const;
  int32_t GetGlyphColors(uint32_t* out, int32_t g) const;
  int32_t GetGlyphUV(float* out, int32_t g) const;
  int32_t GetGlyphCorners(float* out, int32_t g) const;  // 4 x (x, y, z)
  int32_t GetGlyphQuadBySource(float* out, int32_t source) const;  // 4 x 3 floats, z untouched
  void GetScreenPosition(float* out) const;
  // The mean of the glyph's corners, in 3D mapped by the camera: 1, or 0.
  int32_t GetGlyphScreenPoint(float* out, int32_t g) const;
  float GetPathLength() const;
  static float GetBaseSize() { return kBaseSize; }
  // Switches and alpha as handed over.
  float GetDrawnAlpha() const;
  int32_t GetDrawnPriority() const;
  int32_t IsDrawnHitTestable() const;  // the hit-test switch
  // The box of the drawn glyphs' corners (x0, y0, x1, y1) and the largest
  // side of a glyph's box: 1, or 0 in 3D or with no glyph drawn.
  int32_t GetDrawnBounds(float* box, float* largest_side) const;

  // --- bars and progress line (game_font_sprite_bars.cpp) ---
  void BuildBars();
  void BuildProgressLine();
  // Pieces of the progress line drawn at the current progress: (P, Q) pairs.
  int32_t ProgressPieces(float (*out)[4], int32_t capacity) const;
  void DrawBars(KtEnv* env, KtPassNode* node, float sort_key);
  void DrawProgressLine(KtEnv* env, KtPassNode* node, float sort_key);

  // ------------------------------------------------------------------ fields
  int32_t visible = 0;
  int32_t hit_test_enable = 0;
  int32_t release_requested = 0;
  int32_t frames_since_release = 0;
  FontCharLayout* layouts = nullptr;
  int32_t glyph_count = 0;
  FontCharDraw* draws = nullptr;
  char16_t* text = nullptr;
  uint8_t* color_styles = nullptr;
  uint8_t* blend_styles = nullptr;
  uint8_t* fonts = nullptr;
  float* char_scales = nullptr;
  uint8_t* char_alphas = nullptr;
  uint8_t* highlights = nullptr;
  FontCharOffset* offsets = nullptr;
  // The window thread's copies of the three above, which the layout reads.
  uint8_t* draw_alphas = nullptr;
  uint8_t* draw_highlights = nullptr;
  FontCharOffset* draw_offsets = nullptr;
  int32_t line_align = 0;
  int32_t anchor = 4;
  float position[4] = {0, 0, 0, 1};
  float rotation[4] = {0, 0, 0, 1};
  float scale[4] = {1, 1, 1, 1};
  float pivot_position[4] = {0, 0, 0, 1};
  float pivot_rotation[4] = {0, 0, 0, 1};
  float pivot_scale[4] = {1, 1, 1, 1};
  float color_add[4] = {};
  float block_offset[2] = {};
  int32_t vertical = 0;
  int32_t vertical_at_layout = 0;
  float alpha = 1.0f;
  int32_t priority = 0;
  int32_t camera = -1;
  float blend_rate = 0.0f;
  int32_t edge_enable = 0;
  int32_t edge_additive = 0;
  float edge_alpha = 1.0f;
  float edge_scale = 1.0f;
  int32_t text_length = 0;
  int32_t max_chars_per_line = 0;
  int32_t line_count = 0;
  float line_spacing = 10.0f;
  float spacing_at_layout = 10.0f;
  int32_t clip_enable = 0;
  float clip_position[2] = {};
  float clip_size[2] = {};
  float block_origin[2] = {};
  float block_width = 0.0f;
  float block_height = 0.0f;
  float line_sizes[kMaxLines][2] = {};
  int32_t slot = 0;
  char name[kNameSize + 1] = {};
  int32_t extrude_enable = 0;
  float extrude_depth = 0.0f;
  int32_t extrude_count = 8;
  int32_t extrude_count_in_use = 8;
  int32_t trail_enable = 0, trail_additive = 0, trail_count = 0;
  float trail_alpha = 0.0f, trail_step = 0.0f, trail_angle = 0.0f;
  int32_t path_mode = 0;
  float rail_start[2][2] = {};
  float rail_end[2][2] = {};
  float path_offset = 0.0f;
  int32_t on_path = 0;
  int32_t last_hidden = -1;
  float path_extrude_scale = 0.0f;
  float path_extrude_fraction = 0.5f;
  int32_t draw_3d = 0;
  int32_t depth_test = 1;
  int32_t view_space = 0;
  int32_t billboard = 0;
  float world[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  std::atomic<int32_t> last_hit_glyph{-1};  // set by the queries, cleared by the draws
  int32_t color_override = 0;
  uint32_t override_color = 0;
  int32_t progress_enable = 0;
  float progress = 0.0f;
  float total_length = 0.0f;
  float progress_start[11][2] = {};
  float progress_end[11][2] = {};
  float progress_lengths[11] = {};
  uint32_t progress_colors[11];
  int32_t bar_enable = 0;
  float bar_alpha = 0.0f;
  float bar_start[kMaxLines][2] = {};
  float bar_end[kMaxLines][2] = {};
  uint32_t bar_colors[kMaxLines];
  int32_t highlight_all = 0;
  int32_t any_highlight = 0;
  int32_t highlight_count = 0;

  // The camera's view (0-7) the 3D draw uses; other values view 0.
  int32_t DrawView() const { return (camera >= 0 && camera <= 7) ? camera : 0; }

 private:
  // The queries' part: the window thread's copy, under its lock.
  mutable std::mutex drawn_lock_;
  FontSpriteDrawn drawn_;
  void _HandOverPlacement();  // under drawn_lock_

  void _FreeText();
  void _MeasureIfChanged();  // again when the vertical flag or the line spacing changed
  void _Relayout() { if (text != nullptr) Measure(text, fonts, char_scales, text_length * 2, false); }
};

// Brings an angle into [0, 360) by whole turns.
float GameFontSpriteWrapAngle(float degrees);
