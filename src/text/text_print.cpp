#include "text/text_print.h"

#include <cstring>

#include "graphics/graphic_thread_hook.h"
#include "graphics/screen_units.h"
#include "kernel/dynamic_packet.h"
#include "text/font.h"
#include "text/text_entry.h"
#include "text/text_state.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr int32_t kKindUtf16 = 0;
constexpr int32_t kKindNarrow = 1;
constexpr int32_t kKindNumber = 2;

// Stack records in frame memory, linked like the queues.
struct PushedState {
  PushedState* next;
  PushedState* previous;
  KtTextPushable block;
};

struct PushedCursor {
  PushedCursor* next;
  PushedCursor* previous;
  KtTextCursor cursor;
};

KtTextPushable* Pushable() {
  KtTextState* state = KtTextGetCurrentState();
  return state != nullptr ? &state->pushable : nullptr;
}

template <class Record>
void PushRecord(KtTextList* list, Record* record) {
  record->next = nullptr;
  record->previous = static_cast<Record*>(list->last);
  if (list->last != nullptr)
    static_cast<Record*>(list->last)->next = record;
  else
    list->first = record;
  list->last = record;
  ++list->count;
}

template <class Record>
Record* PopRecord(KtTextList* list) {
  auto* record = static_cast<Record*>(list->last);
  if (record == nullptr) return nullptr;
  list->last = record->previous;
  if (record->previous != nullptr)
    record->previous->next = nullptr;
  else
    list->first = nullptr;
  --list->count;
  return record;
}

// Line height of the state as it stands (what a print entry would derive).
float StateLineHeight(const KtTextPushable& p) {
  const float base = p.font != nullptr ? p.font->base_size : 0.0f;
  const float k = (p.char_height > 0.0f && base > 0.0f) ? p.char_height / base : 1.0f;
  return base * k * p.size * p.aspect_y;
}

// Line advance of the state as it stands (what a print entry would derive).
float StateLineAdvance(const KtTextPushable& p) {
  const float line_height = StateLineHeight(p);
  const float ruby = p.ruby_space ? line_height * p.ruby_scale : 0.0f;
  return line_height + ruby + p.pitch_y;
}

// The pen of the cursor print moves over the entry as printed: advances, line
// feeds back to the origin, tags as when drawing; it stops where the
// character limit stops the drawing.
void AdvancePen(KtTextState* state, const KtTextEntry* entry) {
  KtTextEntry copy = *entry;
  copy.glyph_sink = nullptr;
  float pen_x = state->cursor.pen_x, pen_y = state->cursor.pen_y;
  int32_t drawn = 0;
  const char16_t* p = copy.text;
  while (*p != 0) {
    if (copy.char_limit > 0 && drawn >= copy.char_limit) break;
    const char16_t c = *p;
    if (copy.HandleTag(c, &pen_x, &pen_y, &p, 1, &drawn)) continue;
    ++p;
    if (c == kLineFeed) {
      if (copy.single_line) break;
      pen_x = state->cursor.origin_x;
      pen_y += copy.line_advance;
      continue;
    }
    KtFontGlyph glyph;
    if (!copy.FindGlyph(c, &glyph)) continue;
    pen_x += copy.GlyphAdvance(c);
    ++drawn;
  }
  state->cursor.pen_x = pen_x;
  state->cursor.pen_y = pen_y;
}

struct Fit {
  bool on;
  float width;
  int32_t clamp;
};

// The path every print takes: 1, or 0 when a character limit above 0 is
// below the characters the text draws.
int32_t Print(float x, float y, const void* input, int32_t kind, int32_t char_limit, int32_t digits, Fit fit,
              bool cursor) {
  KtTextState* state = KtTextGetCurrentState();
  if (state == nullptr || !state->enabled) return 1;
  if (cursor) {
    x = state->cursor.pen_x;
    y = state->cursor.pen_y;
  }
  const float line_start_x = cursor ? state->cursor.origin_x : x;
  KtTextEntry* entry = KtTextCreateEntry(x, y, line_start_x, input, kind, char_limit, digits);
  if (entry == nullptr) return 1;
  if (fit.on) {
    const float scale = entry->FitFactor(fit.width, fit.clamp);
    entry->aspect_x *= scale;
    entry->first_line_offset *= scale;
    entry->first_line_width *= scale;
    entry->UpdateMetrics();
  }
  if (cursor) AdvancePen(state, entry);
  if (char_limit <= 0) return 1;
  return char_limit < entry->CountChars() ? 0 : 1;
}

// A one-character print: the characters drawn (0 or 1).
int32_t PrintOne(float x, float y, const void* input, int32_t kind, bool cursor) {
  KtTextState* state = KtTextGetCurrentState();
  if (state == nullptr || !state->enabled) return 1;
  if (cursor) {
    x = state->cursor.pen_x;
    y = state->cursor.pen_y;
  }
  KtTextEntry* entry = KtTextCreateEntry(x, y, cursor ? state->cursor.origin_x : x, input, kind, 0, 0);
  if (entry == nullptr) return 0;
  if (cursor) AdvancePen(state, entry);
  return entry->CountChars();
}

constexpr Fit kNoFit{false, 0.0f, 0};

// A measuring entry for `text` on the current state, not queued.
bool MeasureEntry(const void* text, int32_t narrow, KtTextEntry* entry) {
  return _KtTextFillEntry(entry, 0.0f, 0.0f, 0.0f, text, narrow ? kKindNarrow : kKindUtf16, 0, 0);
}

}  // namespace

// State stack.

void KtTextPushState() {
  KtTextState* state = KtTextGetCurrentState();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (state == nullptr || packet == nullptr) return;
  auto* record = static_cast<PushedState*>(packet->Alloc(sizeof(PushedState)));
  if (record == nullptr) return;
  record->block = state->pushable;
  PushRecord(&state->state_stack, record);
}

void KtTextPopState() {
  KtTextState* state = KtTextGetCurrentState();
  if (state == nullptr) return;
  if (const PushedState* record = PopRecord<PushedState>(&state->state_stack)) state->pushable = record->block;
}

// Setters.

void KtTextSetEnable(int32_t enabled) {
  if (KtTextState* state = KtTextGetCurrentState()) state->enabled = enabled;
}

void KtTextSetFont(int32_t slot) {
  KtTextPushable* p = Pushable();
  KtFont* font = KtTextGetFont(slot);
  if (p == nullptr || font == nullptr) return;
  p->font_slot = slot;
  p->font = font;
}

void KtTextSetUserQueue(int32_t user) {
  if (KtTextPushable* p = Pushable()) p->user_queue = user;
}

void KtTextSetFallbackChar(char16_t c) {
  if (KtTextPushable* p = Pushable()) p->fallback = c;
}

void KtTextSetColor(uint32_t rgba) {
  if (KtTextPushable* p = Pushable())
    for (uint32_t& color : p->corner_colors) color = rgba;
}

void KtTextSetCornerColor(uint32_t rgba, int32_t corner) {
  KtTextPushable* p = Pushable();
  if (p != nullptr && corner >= 0 && corner < 4) p->corner_colors[corner] = rgba;
}

void KtTextSetAspect(float x, float y) {
  if (KtTextPushable* p = Pushable()) {
    p->aspect_x = x;
    p->aspect_y = y;
  }
}

void KtTextSetPitch(float x, float y) {
  if (KtTextPushable* p = Pushable()) {
    p->pitch_x = x;
    p->pitch_y = y;
  }
}

void KtTextSetSize(float size) {
  if (KtTextPushable* p = Pushable()) p->size = size;
}

void KtTextSetCharHeight(float height) {
  if (KtTextPushable* p = Pushable()) p->char_height = height;
}

void KtTextSetRubySpace(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->ruby_space = on;
}

void KtTextSetRubyScale(float scale) {
  if (KtTextPushable* p = Pushable()) p->ruby_scale = scale;
}

void KtTextSetAlign(int32_t align) {
  if (KtTextPushable* p = Pushable()) p->align = align;
}

void KtTextSetSingleLine(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->single_line = on;
}

void KtTextSetShadowType(int32_t type) {
  if (KtTextPushable* p = Pushable()) p->shadow_type = type;
}

void KtTextSetShadowColor(uint32_t rgba) {
  if (KtTextPushable* p = Pushable()) p->shadow_color = rgba;
}

void KtTextSetShadowOffset(float x, float y) {
  if (KtTextPushable* p = Pushable()) {
    p->shadow_offset_x = x;
    p->shadow_offset_y = y;
  }
}

void KtTextSetClipRect(float left, float top, float right, float bottom) {
  if (KtTextPushable* p = Pushable()) {
    p->clip_left = left;
    p->clip_top = top;
    p->clip_right = right;
    p->clip_bottom = bottom;
  }
}

void KtTextSetClipRectPixels(float left, float top, float right, float bottom) {
  KtTextSetClipRect(RealToVirtualX(left), RealToVirtualY(top), RealToVirtualX(right), RealToVirtualY(bottom));
}

void KtTextSetTagEnable(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->tags = on;
}

void KtTextSetShadowSinglePass(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->single_pass_shadow = on;
}

void KtTextSetBidi(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->bidi = on;
}

void KtTextSetMarkEnable(int32_t on) {
  if (KtTextPushable* p = Pushable()) p->marks = on;
}

void KtTextSetMirrorEnable(int32_t on) {
  if (KtTextState* state = KtTextGetCurrentState()) state->mirroring = on;
}

// Getters (0 on a thread without a text state).

int32_t KtTextGetEnable() {
  const KtTextState* state = KtTextGetCurrentState();
  return state != nullptr ? state->enabled : 0;
}

int32_t KtTextGetFont() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->font_slot : 0;
}

int32_t KtTextGetUserQueue() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->user_queue : 0;
}

char16_t KtTextGetFallbackChar() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->fallback : char16_t(0);
}

uint32_t KtTextGetCornerColor(int32_t corner) {
  const KtTextPushable* p = Pushable();
  return (p != nullptr && corner >= 0 && corner < 4) ? p->corner_colors[corner] : 0;
}

void KtTextGetAspect(float* x, float* y) {
  const KtTextPushable* p = Pushable();
  if (x != nullptr) *x = p != nullptr ? p->aspect_x : 0.0f;
  if (y != nullptr) *y = p != nullptr ? p->aspect_y : 0.0f;
}

void KtTextGetPitch(float* x, float* y) {
  const KtTextPushable* p = Pushable();
  if (x != nullptr) *x = p != nullptr ? p->pitch_x : 0.0f;
  if (y != nullptr) *y = p != nullptr ? p->pitch_y : 0.0f;
}

float KtTextGetSize() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->size : 0.0f;
}

float KtTextGetCharHeight() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->char_height : 0.0f;
}

int32_t KtTextGetRubySpace() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->ruby_space : 0;
}

float KtTextGetRubyScale() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->ruby_scale : 0.0f;
}

int32_t KtTextGetAlign() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->align : 0;
}

int32_t KtTextGetSingleLine() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->single_line : 0;
}

int32_t KtTextGetShadowType() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->shadow_type : 0;
}

uint32_t KtTextGetShadowColor() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->shadow_color : 0;
}

void KtTextGetShadowOffset(float* x, float* y) {
  const KtTextPushable* p = Pushable();
  if (x != nullptr) *x = p != nullptr ? p->shadow_offset_x : 0.0f;
  if (y != nullptr) *y = p != nullptr ? p->shadow_offset_y : 0.0f;
}

void KtTextGetClipRect(float* left, float* top, float* right, float* bottom) {
  const KtTextPushable* p = Pushable();
  if (left != nullptr) *left = p != nullptr ? p->clip_left : 0.0f;
  if (top != nullptr) *top = p != nullptr ? p->clip_top : 0.0f;
  if (right != nullptr) *right = p != nullptr ? p->clip_right : 0.0f;
  if (bottom != nullptr) *bottom = p != nullptr ? p->clip_bottom : 0.0f;
}

int32_t KtTextGetTagEnable() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->tags : 0;
}

int32_t KtTextGetShadowSinglePass() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->single_pass_shadow : 0;
}

int32_t KtTextGetBidi() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->bidi : 0;
}

int32_t KtTextGetMarkEnable() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? p->marks : 0;
}

int32_t KtTextGetMirrorEnable() {
  const KtTextState* state = KtTextGetCurrentState();
  return state != nullptr ? state->mirroring : 0;
}

// Print operations.

int32_t KtTextPrint(float x, float y, const char16_t* text, int32_t char_limit) {
  return Print(x, y, text, kKindUtf16, char_limit, 0, kNoFit, false);
}

int32_t KtTextPrintNarrow(float x, float y, const char* text, int32_t char_limit) {
  return Print(x, y, text, kKindNarrow, char_limit, 0, kNoFit, false);
}

int32_t KtTextPrintFit(float x, float y, const char16_t* text, float width, int32_t clamp, int32_t char_limit) {
  return Print(x, y, text, kKindUtf16, char_limit, 0, Fit{true, width, clamp}, false);
}

int32_t KtTextPrintNarrowFit(float x, float y, const char* text, float width, int32_t clamp, int32_t char_limit) {
  return Print(x, y, text, kKindNarrow, char_limit, 0, Fit{true, width, clamp}, false);
}

void KtTextPrintNumber(float x, float y, uint32_t number, int32_t digits) {
  Print(x, y, &number, kKindNumber, 0, digits, kNoFit, false);
}

int32_t KtTextPrintChar(float x, float y, char16_t c) {
  const char16_t text[2] = {c, 0};
  return PrintOne(x, y, text, kKindUtf16, false);
}

int32_t KtTextPrintNarrowChar(float x, float y, uint8_t c) {
  const uint8_t text[2] = {c, 0};
  return PrintOne(x, y, text, kKindNarrow, false);
}

// Cursor print.

void KtTextLocate(float x, float y) {
  if (KtTextState* state = KtTextGetCurrentState()) state->cursor = KtTextCursor{x, y, x, y};
}

void KtTextGetLocate(float* x, float* y) {
  const KtTextState* state = KtTextGetCurrentState();
  if (x != nullptr) *x = state != nullptr ? state->cursor.origin_x : 0.0f;
  if (y != nullptr) *y = state != nullptr ? state->cursor.origin_y : 0.0f;
}

void KtTextHome() {
  if (KtTextState* state = KtTextGetCurrentState()) {
    state->cursor.pen_x = state->cursor.origin_x;
    state->cursor.pen_y = state->cursor.origin_y;
  }
}

void KtTextResetCursor() { KtTextHome(); }

void KtTextCursorReset16() { KtTextLocate(16.0f, 16.0f); }

void KtTextNewLine() {
  if (KtTextState* state = KtTextGetCurrentState()) {
    state->cursor.pen_x = state->cursor.origin_x;
    state->cursor.pen_y += StateLineAdvance(state->pushable);
  }
}

void KtTextPushCursor() {
  KtTextState* state = KtTextGetCurrentState();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (state == nullptr || packet == nullptr) return;
  auto* record = static_cast<PushedCursor*>(packet->Alloc(sizeof(PushedCursor)));
  if (record == nullptr) return;
  record->cursor = state->cursor;
  PushRecord(&state->cursor_stack, record);
}

void KtTextPopCursor() {
  KtTextState* state = KtTextGetCurrentState();
  if (state == nullptr) return;
  if (const PushedCursor* record = PopRecord<PushedCursor>(&state->cursor_stack)) state->cursor = record->cursor;
}

int32_t KtTextPuts(const char16_t* text, int32_t char_limit) {
  return Print(0.0f, 0.0f, text, kKindUtf16, char_limit, 0, kNoFit, true);
}

int32_t KtTextPutsNarrow(const char* text, int32_t char_limit) {
  return Print(0.0f, 0.0f, text, kKindNarrow, char_limit, 0, kNoFit, true);
}

int32_t KtTextPutsFit(const char16_t* text, float width, int32_t clamp, int32_t char_limit) {
  return Print(0.0f, 0.0f, text, kKindUtf16, char_limit, 0, Fit{true, width, clamp}, true);
}

int32_t KtTextPutsNarrowFit(const char* text, float width, int32_t clamp, int32_t char_limit) {
  return Print(0.0f, 0.0f, text, kKindNarrow, char_limit, 0, Fit{true, width, clamp}, true);
}

void KtTextPutNumber(uint32_t number, int32_t digits) {
  Print(0.0f, 0.0f, &number, kKindNumber, 0, digits, kNoFit, true);
}

int32_t KtTextPutChar(char16_t c) {
  const char16_t text[2] = {c, 0};
  return PrintOne(0.0f, 0.0f, text, kKindUtf16, true);
}

int32_t KtTextPutNarrowChar(uint8_t c) {
  const uint8_t text[2] = {c, 0};
  return PrintOne(0.0f, 0.0f, text, kKindNarrow, true);
}

void KtTextGetPen(float* x, float* y) {
  const KtTextState* state = KtTextGetCurrentState();
  if (x != nullptr) *x = state != nullptr ? state->cursor.pen_x : 0.0f;
  if (y != nullptr) *y = state != nullptr ? state->cursor.pen_y : 0.0f;
}

// Measuring.

float KtTextMeasureWidth(const void* text, int32_t narrow) {
  KtTextEntry entry;
  return MeasureEntry(text, narrow, &entry) ? entry.WidestLine(nullptr, nullptr) : 0.0f;
}

float KtTextMeasureHeight(const void* text, int32_t narrow) {
  KtTextEntry entry;
  return MeasureEntry(text, narrow, &entry) ? entry.BlockHeight() : 0.0f;
}

void KtTextMeasureSize(const void* text, int32_t narrow, float* width, float* height) {
  KtTextEntry entry;
  const bool measured = MeasureEntry(text, narrow, &entry);
  *width = measured ? entry.WidestLine(nullptr, nullptr) : 0.0f;
  *height = measured ? entry.BlockHeight() : 0.0f;
}

float KtTextGetLineHeight() {
  const KtTextPushable* p = Pushable();
  return p != nullptr ? StateLineHeight(*p) : 0.0f;
}

int32_t KtTextCountLines(const void* text, int32_t narrow) {
  KtTextEntry entry;
  return MeasureEntry(text, narrow, &entry) ? entry.CountLines() : 0;
}

int32_t KtTextCountChars(const void* text, int32_t narrow) {
  KtTextEntry entry;
  return MeasureEntry(text, narrow, &entry) ? entry.CountChars() : 0;
}

int32_t KtTextCountCharsInWidth(const void* text, float width, int32_t narrow) {
  KtTextEntry entry;
  if (!MeasureEntry(text, narrow, &entry)) return 0;
  // A character fits when its advance, without the trailing pitch, ends within the width.
  float pen_x = 0.0f, pen_y = 0.0f;
  int32_t fitted = 0;
  const char16_t* p = entry.text;
  while (*p != 0 && *p != kLineFeed) {
    int32_t counted = fitted;
    if (entry.HandleTag(*p, &pen_x, &pen_y, &p, 0, &counted)) {
      if (counted != fitted && pen_x - entry.pitch_x > width) break;  // a ruby that does not fit
      fitted = counted;
      continue;
    }
    KtFontGlyph glyph;
    if (entry.FindGlyph(*p, &glyph)) {
      const float advance = entry.GlyphAdvance(*p);
      if (pen_x + advance - entry.pitch_x > width) break;
      pen_x += advance;
      ++fitted;
    }
    ++p;
  }
  return fitted;
}

float KtTextFitScale(const void* text, float width, int32_t clamp, int32_t narrow) {
  KtTextEntry entry;
  return MeasureEntry(text, narrow, &entry) ? entry.FitFactor(width, clamp) * entry.aspect_x : 0.0f;
}

// Fonts of the current state.

int32_t KtTextHasGlyph(char16_t c) {
  const KtTextPushable* p = Pushable();
  KtFontGlyph glyph;
  return (p != nullptr && p->font != nullptr && p->font->FindGlyph(c, &glyph)) ? 1 : 0;
}

int32_t KtTextGetFontBaseSize() {
  const KtTextPushable* p = Pushable();
  return (p != nullptr && p->font != nullptr) ? int32_t(p->font->block.base_size) : 0;
}
