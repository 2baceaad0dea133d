#include "text/text_entry.h"

#include <cmath>
#include <cstring>

#include "graphics/camera_block.h"
#include "graphics/env.h"
#include "graphics/graphic_thread_hook.h"
#include "graphics/render_state.h"
#include "kernel/byte_order.h"
#include "kernel/dynamic_packet.h"
#include "text/font.h"
#include "text/text_shaping.h"
#include "text/text_state.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
// Texts up to this many units are shaped from a copy on the stack.
constexpr int32_t kStackShapeUnits = 512;
// Numbers print with at most this many digits (leading zeros beyond ten).
constexpr int32_t kMaxDigits = 32;

// Reads the units of a kind 0 (UTF-16, either byte order) or kind 1 (8-bit)
// input; the input may be unaligned.
struct UnitReader {
  const uint8_t* bytes;
  int32_t kind;
  bool big_endian;

  UnitReader(const void* input, int32_t kind_)
      : bytes(static_cast<const uint8_t*>(input)), kind(kind_), big_endian(false) {
    if (kind == 0 && bytes[0] == 0xFE && bytes[1] == 0xFF) big_endian = true;
  }
  char16_t operator[](size_t i) const {
    if (kind == 1) return bytes[i];
    const uint8_t* b = bytes + 2 * i;
    return char16_t(big_endian ? ReadBe16(b) : ReadLe16(b));
  }
};

// Calls `put(unit)` for every output unit of a kind 0 or 1 input, the
// terminator excluded.
template <class Put>
void WalkConverted(const void* input, int32_t kind, Put put) {
  const UnitReader in(input, kind);
  for (size_t i = 0;; ++i) {
    const char16_t c = in[i];
    switch (c) {
      case 0:
        return;
      case 0xFEFF:
        break;
      case u'\r':
        if (in[i + 1] != kLineFeed) put(kLineFeed);  // the LF of CR LF stays
        break;
      case 0x000C:
      case 0x0085:
      case 0x2028:
      case 0x2029:
        put(kLineFeed);
        break;
      case 0x00A0:
        put(u' ');
        break;
      default:
        put(c);
    }
  }
}

int32_t NumberDigits(uint32_t number, int32_t digits) {
  if (digits > 0) return digits > kMaxDigits ? kMaxDigits : digits;
  int32_t count = 1;
  while (number >= 10) {
    number /= 10;
    ++count;
  }
  return count;
}

// The virtual screen of the calling thread's render state (1920 x 1080 without one).
void VirtualScreen(float* width, float* height) {
  *width = 1920.0f;
  *height = 1080.0f;
  if (const KtEnv* env = KtEnv::GetCurrent()) {
    const KtRenderState* state = env->state();
    if (state != nullptr && state->screen != nullptr && state->screen->virtual_width > 0.0f &&
        state->screen->virtual_height > 0.0f) {
      *width = state->screen->virtual_width;
      *height = state->screen->virtual_height;
    }
  }
}

float Clamp(float v, float low, float high) { return v < low ? low : (v > high ? high : v); }

}  // namespace

int32_t KtTextConvertLength(const void* input, int32_t kind, int32_t digits) {
  if (kind == 2) {
    const uint32_t number = input != nullptr ? *static_cast<const uint32_t*>(input) : 0;
    return (NumberDigits(number, digits) + 2) * 2;
  }
  if (input == nullptr) return 2;
  int32_t units = 0;
  WalkConverted(input, kind, [&](char16_t) { ++units; });
  return (units + 1) * 2;
}

void KtTextConvert(char16_t* output, int32_t size, const void* input, int32_t kind, int32_t digits) {
  const int32_t capacity = size / 2;
  if (output == nullptr || capacity <= 0) return;
  int32_t n = 0;
  if (kind == 2) {
    uint32_t number = input != nullptr ? *static_cast<const uint32_t*>(input) : 0;
    const int32_t count = NumberDigits(number, digits);
    if (count + 1 > capacity) {
      output[0] = 0;
      return;
    }
    for (int32_t i = count - 1; i >= 0; --i) {
      output[i] = char16_t(u'0' + number % 10);
      number /= 10;
    }
    output[count] = 0;
    return;
  }
  if (input != nullptr) {
    WalkConverted(input, kind, [&](char16_t c) {
      if (n < capacity - 1) output[n++] = c;
    });
  }
  output[n] = 0;
}

bool _KtTextFillEntry(KtTextEntry* entry, float x, float y, float line_start_x, const void* input, int32_t kind,
                      int32_t char_limit, int32_t digits) {
  const KtTextState* state = KtTextGetCurrentState();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (state == nullptr || packet == nullptr || entry == nullptr) return false;
  const KtTextPushable& p = state->pushable;
  std::memset(entry, 0, sizeof(*entry));

  const int32_t bytes = KtTextConvertLength(input, kind, digits);
  const bool shape = p.bidi != 0 && kind == 0 && p.font != nullptr;
  char16_t* text = nullptr;
  if (!shape) {
    text = static_cast<char16_t*>(packet->Alloc(uint64_t(bytes)));
    if (text == nullptr) return false;
    KtTextConvert(text, bytes, input, kind, digits);
  } else {
    char16_t stack_copy[kStackShapeUnits];
    char16_t* converted = stack_copy;
    if (bytes > int32_t(sizeof(stack_copy))) {
      converted = static_cast<char16_t*>(packet->Alloc(uint64_t(bytes)));
      if (converted == nullptr) return false;
    }
    KtTextConvert(converted, bytes, input, kind, digits);
    int32_t units = 0, marks = 0;
    KtTextCountShapeUnits(converted, &units, &marks);
    text = static_cast<char16_t*>(packet->Alloc(uint64_t(units) * sizeof(char16_t)));
    KtTextMark* mark_records =
        marks > 0 ? static_cast<KtTextMark*>(packet->Alloc(uint64_t(marks) * sizeof(KtTextMark))) : nullptr;
    if (text == nullptr || (marks > 0 && mark_records == nullptr)) return false;
    int32_t count = units, mark_count = marks;
    KtTextShape(text, &count, mark_records, &mark_count, p.font, converted);
    entry->marks = mark_records;
    entry->mark_count = mark_count;
  }

  entry->text = text;
  entry->char_limit = char_limit;
  entry->line_start_x = line_start_x;
  entry->y = y;
  entry->x = x;
  entry->font = p.font;
  entry->fallback = p.fallback;
  std::memcpy(entry->corner_colors, p.corner_colors, sizeof(entry->corner_colors));
  entry->aspect_x = p.aspect_x;
  entry->aspect_y = p.aspect_y;
  entry->pitch_x = p.pitch_x;
  entry->pitch_y = p.pitch_y;
  entry->size = p.size;
  entry->char_height = p.char_height;
  entry->ruby_space = p.ruby_space;
  entry->ruby_scale = p.ruby_scale;
  entry->align = p.align;
  entry->single_line = p.single_line;
  entry->shadow_type = p.shadow_type;
  entry->shadow_color = p.shadow_color;
  entry->shadow_offset_x = p.shadow_offset_x;
  entry->shadow_offset_y = p.shadow_offset_y;
  entry->clip_left = p.clip_left;
  entry->clip_top = p.clip_top;
  entry->clip_right = p.clip_right;
  entry->clip_bottom = p.clip_bottom;
  entry->tags = p.tags;
  entry->single_pass_shadow = p.single_pass_shadow;
  entry->bidi = p.bidi;
  entry->marks_on = p.marks;
  entry->mirroring = state->mirroring;
  entry->UpdateMetrics();
  entry->source = entry;
  entry->text_begin = text;
  entry->first_line_offset = entry->AlignLine(0.0f, text);
  KtTextEntry copy = *entry;  // the first line's tags change only the copy
  const char16_t* next_line = nullptr;
  int32_t count = 0;
  entry->first_line_width = copy.LineWidth(text, 0, &next_line, &count);
  return true;
}

KtTextEntry* KtTextCreateEntry(float x, float y, float line_start_x, const void* input, int32_t kind,
                               int32_t char_limit, int32_t digits) {
  KtTextState* state = KtTextGetCurrentState();
  KtDynamicPacket* packet = KtGraphicGetCurrentPacket();
  if (state == nullptr || packet == nullptr) return nullptr;
  auto* entry = static_cast<KtTextEntry*>(packet->Alloc(sizeof(KtTextEntry)));
  if (entry == nullptr) return nullptr;
  if (!_KtTextFillEntry(entry, x, y, line_start_x, input, kind, char_limit, digits)) return nullptr;
  KtTextList& queue = state->pushable.user_queue == 1 ? state->user_queue : state->overlay_queue;
  entry->previous = static_cast<KtTextEntry*>(queue.last);
  entry->next = nullptr;
  if (queue.last != nullptr)
    static_cast<KtTextEntry*>(queue.last)->next = entry;
  else
    queue.first = entry;
  queue.last = entry;
  ++queue.count;
  return entry;
}

void KtTextEntry::UpdateMetrics() {
  float screen_width = 0.0f, screen_height = 0.0f;
  VirtualScreen(&screen_width, &screen_height);
  if ((clip_right - clip_left) * (clip_bottom - clip_top) != 0.0f) {
    clip[0] = Clamp(clip_left, 0.0f, screen_width);
    clip[1] = Clamp(clip_top, 0.0f, screen_height);
    clip[2] = Clamp(clip_right, 0.0f, screen_width);
    clip[3] = Clamp(clip_bottom, 0.0f, screen_height);
  } else {
    clip[0] = 0.0f;
    clip[1] = 0.0f;
    clip[2] = screen_width;
    clip[3] = screen_height;
  }
  const float base = font != nullptr ? font->base_size : 0.0f;
  const float k = (char_height > 0.0f && base > 0.0f) ? char_height / base : 1.0f;
  glyph_scale_x = k * size * aspect_x;
  glyph_scale_y = k * size * aspect_y;
  shadow_texels_x = glyph_scale_x != 0.0f ? shadow_offset_x / glyph_scale_x : 0.0f;
  shadow_texels_y = glyph_scale_y != 0.0f ? shadow_offset_y / glyph_scale_y : 0.0f;
  ruby_offset = ruby_space ? base * ruby_scale * glyph_scale_y : 0.0f;
  line_height = base * glyph_scale_y;
  line_advance = line_height + ruby_offset + pitch_y;
  // The single-pass shader finds the shadow only within the glyph's padding.
  const float padding = font != nullptr ? float(font->block.padding) : 0.0f;
  const bool fits = 2.0f * std::fabs(shadow_texels_x) < padding && 2.0f * std::fabs(shadow_texels_y) < padding;
  single_pass_usable[0] = single_pass_usable[1] = (fits && single_pass_shadow) ? 1 : 0;
}

void KtTextEntry::AfterTag(int32_t old_shadow_type, uint32_t old_shadow_color) {
  const int32_t usable[2] = {single_pass_usable[0], single_pass_usable[1]};
  UpdateMetrics();
  if (shadow_type == old_shadow_type && shadow_color == old_shadow_color) {
    single_pass_usable[0] = usable[0];
    single_pass_usable[1] = usable[1];
  }
}

bool KtTextEntry::FindGlyph(char16_t c, KtFontGlyph* out) const {
  if (font == nullptr) return false;
  if (font->FindGlyph(c, out)) return true;
  return fallback != 0 && font->FindGlyph(fallback, out);
}

float KtTextEntry::GlyphAdvance(const KtFontGlyph& glyph) const {
  return float(glyph.CellWidth()) * glyph_scale_x + pitch_x;
}

float KtTextEntry::GlyphAdvance(char16_t c) const {
  KtFontGlyph glyph;
  if (!FindGlyph(c, &glyph)) return 0.0f;
  return GlyphAdvance(glyph);
}

float KtTextEntry::LineWidth(const char16_t* position, int32_t limit, const char16_t** next_line, int32_t* count) {
  float pen_x = 0.0f, pen_y = 0.0f;
  int32_t counted = 0;
  const char16_t* p = position;
  const char16_t* next = nullptr;
  KtFontGlyph glyph;
  while (p != nullptr && *p != 0) {
    if (limit > 0 && p - text_begin >= limit) break;
    const char16_t c = *p;
    if (c == kLineFeed) {
      next = p + 1;
      break;
    }
    if (HandleTag(c, &pen_x, &pen_y, &p, 0, &counted)) continue;
    if (FindGlyph(c, &glyph)) {
      pen_x += GlyphAdvance(glyph);
      ++counted;
    }
    ++p;
  }
  if (next_line != nullptr) *next_line = next;
  if (count != nullptr) *count = counted;
  return counted > 0 ? pen_x - pitch_x : pen_x;
}

float KtTextEntry::AlignLine(float x_, const char16_t* position) {
  if (align != 1 && align != 2) return x_;
  KtTextEntry copy = *this;
  const float width = copy.LineWidth(position, index_limit, nullptr, nullptr);
  return align == 1 ? x_ - width * 0.5f : x_ - width;
}

float KtTextEntry::WidestLine(int32_t* total_chars, int32_t* widest_chars) {
  KtTextEntry copy = *this;
  float widest = 0.0f;
  int32_t total = 0, widest_count = 0;
  bool first = true;
  for (const char16_t* line = text_begin; line != nullptr;) {
    int32_t count = 0;
    const char16_t* next = nullptr;
    const float width = copy.LineWidth(line, index_limit, &next, &count);
    total += count;
    if (first || width > widest) {
      widest = width;
      widest_count = count;
      first = false;
    }
    line = next;
  }
  if (total_chars != nullptr) *total_chars = total;
  if (widest_chars != nullptr) *widest_chars = widest_count;
  return widest;
}

int32_t KtTextEntry::CountChars() {
  int32_t total = 0;
  WidestLine(&total, nullptr);
  return total;
}

float KtTextEntry::FitFactor(float width, int32_t clamp) {
  int32_t chars = 0;
  const float widest = WidestLine(nullptr, &chars);
  const float pitches = chars > 0 ? float(chars - 1) * pitch_x : 0.0f;
  float factor = 1.0f;
  if (widest - pitches > 0.0f) factor = (width - pitches) / (widest - pitches);
  if (factor < 0.0f) factor = 0.0f;
  if (clamp && factor > 1.0f) factor = 1.0f;
  return factor;
}

int32_t KtTextEntry::CountLines() {
  int32_t lines = 1;
  for (const char16_t* p = text_begin; p != nullptr && *p != 0; ++p) {
    if (index_limit > 0 && p - text_begin >= index_limit) break;
    if (*p == kLineFeed) ++lines;
  }
  return lines;
}

float KtTextEntry::BlockHeight() { return float(CountLines()) * line_advance - pitch_y; }
