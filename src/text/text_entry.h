#pragma once
// A print entry: one printed text with a snapshot of the printing thread's
// text state and its derived metrics. Made from frame memory by every print
// (KtTextCreateEntry) and linked into one of the thread's two queues; copies
// of it are laid out for measuring and for drawing (tags change the copy).
#include <cstdint>

struct KtFont;
struct KtFontGlyph;
struct KtTextEntry;
struct KtTextTag;

// A combining mark split off by the shaper (6 bytes of data).
struct KtTextMark {
  char16_t c;
  uint16_t base;      // index of its base character in the shaped text
  uint16_t attached;  // 1: the base was absorbed into a ligature
};

// A tag handler gets the pen and the text position by reference and leaves
// the position on the closing '>'. `draw` is 0 while measuring.
using KtTextTagHandler = void (*)(const KtTextTag* tag, void* user_data, KtTextEntry* entry, float* pen_x,
                                  float* pen_y, const char16_t** position, int32_t draw);

struct KtTextTag {
  const char16_t* name;  // null ends a table
  uint16_t name_length;
  KtTextTagHandler handler;
  int32_t counts_as_char;  // the tag counts as one character of a print's character limit
};

// Where a layout sends each glyph it places: the pen (for a right-to-left
// glyph the pen is its right end), the character as placed (shaped, mirrored;
// the fallback is not yet applied), its index in the entry's text. Returns the
// glyph's advance. Layout calls it only for characters the font (or its
// fallback) has; null: nothing is drawn, the glyph only counts (measuring,
// the cursor advance). The flush installs a sink that calls EmitGlyph; tests
// install one that records the placements.
using KtTextGlyphSink = float (*)(KtTextEntry* entry, void* sink_data, float pen_x, float pen_y, char16_t c,
                                  int32_t text_index, int32_t right_to_left);

// One chunked vertex list in frame memory (glyph quads or shadow quads).
struct KtTextVertexList;
// The glyphs of an outline drawn as instances, in frame memory (text_queue.h).
struct KtTextOutlineList;

struct KtTextVertex {  // 20 bytes: virtual-screen position, RGBA colour, atlas texels
  float x, y;
  uint32_t color;
  float u, v;
};

struct KtTextEntry {
  KtTextEntry* next;
  KtTextEntry* previous;
  const char16_t* text;  // converted (and shaped) text, terminated
  int32_t index_limit;   // 0 none: drawing stops before this text index
  int32_t char_limit;    // 0 none: drawing stops after this many drawn characters
  float line_start_x;
  float y;
  float x;
  KtTextMark* marks;
  int32_t mark_count;
  const KtFont* font;
  char16_t fallback;

  // From the text state.
  uint32_t corner_colors[4];
  float aspect_x, aspect_y;
  float pitch_x, pitch_y;
  float size;
  float char_height;
  int32_t ruby_space;
  float ruby_scale;
  int32_t align;
  int32_t single_line;
  int32_t shadow_type;
  uint32_t shadow_color;
  float shadow_offset_x, shadow_offset_y;
  float clip_left, clip_top, clip_right, clip_bottom;
  int32_t tags;
  int32_t single_pass_shadow;
  int32_t bidi;
  int32_t marks_on;
  int32_t mirroring;

  // Derived (UpdateMetrics).
  float clip[4];  // clamped to the virtual screen: left, top, right, bottom
  float glyph_scale_x, glyph_scale_y;
  float shadow_texels_x, shadow_texels_y;
  float ruby_offset;
  float line_height;
  float line_advance;
  int32_t single_pass_usable[2];

  float first_line_offset;
  float first_line_width;
  const KtTextEntry* source;  // the entry as printed; "DEF" tag arguments read it
  const char16_t* text_begin;
  KtTextVertexList* glyph_vertices;   // set while drawing
  KtTextVertexList* shadow_vertices;  // set while drawing
  // Set while drawing an outline as instances: its copies go here as one
  // record a glyph instead of eight quads into the shadow vertices.
  KtTextOutlineList* outline_glyphs;
  int32_t drawn;                      // characters counted so far by a layout
  KtTextGlyphSink glyph_sink;         // null while measuring; copies share it
  void* glyph_sink_data;

  void UpdateMetrics();
  // UpdateMetrics that keeps the single-pass state unless the shadow type or colour changed.
  void AfterTag(int32_t old_shadow_type, uint32_t old_shadow_color);
  // Width of one line from `position` (tags in measuring mode); the next
  // line's start (null at the end) and the characters counted.
  float LineWidth(const char16_t* position, int32_t index_limit, const char16_t** next_line, int32_t* count);
  float AlignLine(float x, const char16_t* position);
  int32_t CountChars();
  float WidestLine(int32_t* total_chars, int32_t* widest_chars);
  float FitFactor(float width, int32_t clamp);
  int32_t CountLines();
  float BlockHeight();
  // Places every glyph (left to right, or right to left with bidi) through
  // the glyph sink (EmitGlyph while drawing); with no sink the glyphs only count.
  void Layout(float x, float y, const char16_t* position, int32_t index_limit, int32_t char_limit);
  // Dispatches the tag at `*position` ('<'); returns true when a tag was consumed.
  bool HandleTag(char16_t c, float* pen_x, float* pen_y, const char16_t** position, int32_t draw, int32_t* counter);
  // Advance of `c` (fallback glyph when it has none; 0 without either).
  float GlyphAdvance(char16_t c) const;
  // The pen's move over a glyph already found: its cell scaled, plus the pitch.
  float GlyphAdvance(const KtFontGlyph& glyph) const;
  // The glyph of `c`, else of the fallback character; false without either.
  bool FindGlyph(char16_t c, KtFontGlyph* out) const;

  // Drawing (text queues): emit one glyph at the pen and return its advance;
  // emit a clipped glyph quad with its shadow quads; place the marks of a base.
  float EmitGlyph(float pen_x, float pen_y, char16_t c, int32_t text_index, int32_t right_to_left);
  void EmitQuad(float left, float top, float right, float bottom, float u0, float v0, float u1, float v1);
  void EmitMarks(float base_left, float base_top, char16_t base, int32_t text_index, const void* base_glyph);
};

// Text conversion: kind 0 UTF-16 (big-endian after the bytes FE FF), 1 8-bit,
// 2 the uint32_t number at `input` with `digits` digits (0: its own count).
// U+FEFF and the CR of CR LF are dropped; lone CR, U+000C, U+0085, U+2028 and
// U+2029 become LF; U+00A0 a space. The length is the output's size in bytes,
// terminator included; the conversion writes at most `size` bytes and always
// terminates (when size >= 2).
int32_t KtTextConvertLength(const void* input, int32_t kind, int32_t digits);
void KtTextConvert(char16_t* output, int32_t size, const void* input, int32_t kind, int32_t digits);

// Fills `entry` (not queued) as KtTextCreateEntry does: the text and marks in
// frame memory; false without a state or frame memory. Measuring uses it.
bool _KtTextFillEntry(KtTextEntry* entry, float x, float y, float line_start_x, const void* input, int32_t kind,
                      int32_t char_limit, int32_t digits);

// Builds a print entry from the calling thread's state (kind 0 UTF-16, 1 8-bit,
// 2 a number with `digits` digits) and appends it to the selected queue; null
// without a state or frame memory.
KtTextEntry* KtTextCreateEntry(float x, float y, float line_start_x, const void* input, int32_t kind,
                               int32_t char_limit, int32_t digits);
