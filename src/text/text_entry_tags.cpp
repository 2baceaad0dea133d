// Inline tags of printed texts: "<" name "=" argument ">" changes the entry's
// settings from that point of the text on. The user table (the game's tags)
// is searched before the built-in one.
#include "text/text_entry.h"

#include <string>

#include "text/font.h"
#include "text/text_print.h"

namespace {

const KtTextTag* g_user_tags = nullptr;
void* g_user_tag_data = nullptr;

// Nested rubies lay out copies of copies; deeper ones are refused so a text
// of nested tags cannot exhaust the stack.
constexpr int32_t kMaxRubyDepth = 2;
thread_local int32_t t_ruby_depth = 0;

bool StartsWith(const char16_t* p, const char16_t* word) {
  for (; *word != 0; ++p, ++word)
    if (*p != *word) return false;
  return true;
}

// "DEF" at `*p`: skips it.
bool TakeDefault(const char16_t** p) {
  if (!StartsWith(*p, u"DEF")) return false;
  *p += 3;
  return true;
}

// A decimal number with an optional sign and "."; false (position kept) when
// no digit is there.
bool TakeNumber(const char16_t** position, float* out) {
  const char16_t* p = *position;
  float sign = 1.0f;
  if (*p == u'-') {
    sign = -1.0f;
    ++p;
  }
  bool digits = false;
  double value = 0.0;
  while (*p >= u'0' && *p <= u'9') {
    value = value * 10.0 + double(*p - u'0');
    digits = true;
    ++p;
  }
  if (*p == u'.') {
    ++p;
    double scale = 0.1;
    while (*p >= u'0' && *p <= u'9') {
      value += double(*p - u'0') * scale;
      scale *= 0.1;
      digits = true;
      ++p;
    }
  }
  if (!digits) return false;
  *out = sign * float(value);
  *position = p;
  return true;
}

// A number or "DEF" (`fallback`).
bool TakeValue(const char16_t** p, float fallback, float* out) {
  if (TakeDefault(p)) {
    *out = fallback;
    return true;
  }
  return TakeNumber(p, out);
}

// RRGGBBAA with upper-case hexadecimal digits, packed red in the lowest byte.
bool TakeColor(const char16_t** position, uint32_t* out) {
  const char16_t* p = *position;
  uint32_t value = 0;
  for (int32_t i = 0; i < 8; ++i, ++p) {
    uint32_t digit;
    if (*p >= u'0' && *p <= u'9')
      digit = uint32_t(*p - u'0');
    else if (*p >= u'A' && *p <= u'F')
      digit = uint32_t(*p - u'A' + 10);
    else
      return false;
    value = (value << 4) | digit;
  }
  *out = ((value >> 24) & 0xFFu) | ((value >> 8) & 0xFF00u) | ((value << 8) & 0xFF0000u) | (value << 24);
  *position = p;
  return true;
}

bool TakeColorOrDefault(const char16_t** p, uint32_t fallback, uint32_t* out) {
  if (TakeDefault(p)) {
    *out = fallback;
    return true;
  }
  return TakeColor(p, out);
}

// Two values with one separator character between them ("1.5,2").
bool TakePair(const char16_t** p, float fallback_x, float fallback_y, float* x, float* y) {
  float a = 0.0f, b = 0.0f;
  if (!TakeValue(p, fallback_x, &a)) return false;
  if (**p == 0 || **p == u'>') return false;
  ++*p;
  if (!TakeValue(p, fallback_y, &b)) return false;
  *x = a;
  *y = b;
  return true;
}

void ColorTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  const uint32_t* defaults = entry->source->corner_colors;
  uint32_t colors[4];
  const bool first_default = TakeDefault(p);
  if (first_default)
    colors[0] = defaults[0];
  else if (!TakeColor(p, &colors[0]))
    return;
  if (**p != u',') {  // one colour (or "DEF") for every corner
    for (int32_t i = 0; i < 4; ++i) entry->corner_colors[i] = first_default ? defaults[i] : colors[0];
    return;
  }
  for (int32_t i = 1; i < 4; ++i) {
    if (**p != u',') return;
    ++*p;
    if (!TakeColorOrDefault(p, defaults[i], &colors[i])) return;
  }
  for (int32_t i = 0; i < 4; ++i) entry->corner_colors[i] = colors[i];
}

void AspectTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakePair(p, entry->source->aspect_x, entry->source->aspect_y, &entry->aspect_x, &entry->aspect_y);
}

void PitchTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakePair(p, entry->source->pitch_x, entry->source->pitch_y, &entry->pitch_x, &entry->pitch_y);
}

void SizeTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakeValue(p, entry->source->size, &entry->size);
}

void CharHeightTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakeValue(p, entry->source->char_height, &entry->char_height);
}

struct NamedValue {
  const char16_t* name;
  int32_t value;
};

bool TakeName(const char16_t** p, const NamedValue* names, int32_t count, int32_t fallback, int32_t* out) {
  if (TakeDefault(p)) {
    *out = fallback;
    return true;
  }
  for (int32_t i = 0; i < count; ++i) {
    if (!StartsWith(*p, names[i].name)) continue;
    const char16_t* end = *p;
    while (*end != 0 && *end != u'>') ++end;
    // The whole argument must be the name ("FRAME" is not "FRAME_LITE").
    if (end - *p != int32_t(std::char_traits<char16_t>::length(names[i].name))) continue;
    *p = end;
    *out = names[i].value;
    return true;
  }
  return false;
}

void TypeTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  static constexpr NamedValue kNames[] = {{u"LEFT", 0}, {u"CENTER", 1}, {u"RIGHT", 2}};
  TakeName(p, kNames, 3, entry->source->align, &entry->align);
}

void ShadowTypeTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  static constexpr NamedValue kNames[] = {{u"NON", 0}, {u"ONE", 1}, {u"FRAME_LITE", 3}, {u"FRAME", 2}};
  TakeName(p, kNames, 4, entry->source->shadow_type, &entry->shadow_type);
}

void ShadowOffsetTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakePair(p, entry->source->shadow_offset_x, entry->source->shadow_offset_y, &entry->shadow_offset_x,
           &entry->shadow_offset_y);
}

void ShadowColorTag(const KtTextTag*, void*, KtTextEntry* entry, float*, float*, const char16_t** p, int32_t) {
  TakeColorOrDefault(p, entry->source->shadow_color, &entry->shadow_color);
}

// "<R=base,ruby>": the base text in the line, the ruby text above it at the
// ruby scale. With ruby space on, the narrower of the two is spread to the
// wider by extra pitch (its margins included); the pen advances by the wider.
void RubyTag(const KtTextTag*, void*, KtTextEntry* entry, float* pen_x, float* pen_y, const char16_t** p,
             int32_t draw) {
  if (t_ruby_depth >= kMaxRubyDepth) return;
  const char16_t* base = *p;
  const char16_t* comma = nullptr;
  const char16_t* end = base;
  for (; *end != 0 && *end != u'>'; ++end)
    if (comma == nullptr && *end == u',') comma = end;
  if (*end != u'>') return;
  const char16_t* ruby = comma != nullptr ? comma + 1 : end;
  if (comma == nullptr) comma = end;
  const int32_t base_limit = int32_t(comma - entry->text_begin);
  const int32_t ruby_limit = int32_t(end - entry->text_begin);

  ++t_ruby_depth;
  KtTextEntry base_copy = *entry;
  base_copy.index_limit = base_limit;
  KtTextEntry ruby_copy = *entry;
  ruby_copy.index_limit = ruby_limit;
  ruby_copy.size *= entry->ruby_scale;
  ruby_copy.shadow_offset_x *= entry->ruby_scale;
  ruby_copy.shadow_offset_y *= entry->ruby_scale;
  ruby_copy.UpdateMetrics();

  int32_t base_count = 0, ruby_count = 0;
  KtTextEntry measure = base_copy;
  const float base_width = measure.LineWidth(base, base_limit, nullptr, &base_count);
  measure = ruby_copy;
  const float ruby_width = measure.LineWidth(ruby, ruby_limit, nullptr, &ruby_count);
  const float wider = base_width > ruby_width ? base_width : ruby_width;

  float base_x = *pen_x, ruby_x = *pen_x;
  if (entry->ruby_space) {
    KtTextEntry& narrower = base_width < ruby_width ? base_copy : ruby_copy;
    const float difference = wider - (base_width < ruby_width ? base_width : ruby_width);
    const float extra = difference / float((base_width < ruby_width ? base_count : ruby_count) + 1);
    narrower.pitch_x += extra;
    (base_width < ruby_width ? base_x : ruby_x) += extra;
  }
  if (draw) {
    // The ruby line sits one ruby line height above the base line.
    const float ruby_rise = entry->font != nullptr
                                ? entry->font->base_size * entry->ruby_scale * entry->glyph_scale_y
                                : 0.0f;
    base_copy.Layout(base_x, *pen_y, base, base_limit, 0);
    ruby_copy.Layout(ruby_x, *pen_y - ruby_rise, ruby, ruby_limit, 0);
  }
  --t_ruby_depth;
  *pen_x += wider;
  *p = end;
}

constexpr KtTextTag kBuiltinTags[] = {
    {u"R", 1, &RubyTag, 1},
    {u"C", 1, &ColorTag, 0},
    {u"A", 1, &AspectTag, 0},
    {u"P", 1, &PitchTag, 0},
    {u"S", 1, &SizeTag, 0},
    {u"CH", 2, &CharHeightTag, 0},
    {u"T", 1, &TypeTag, 0},
    {u"ST", 2, &ShadowTypeTag, 0},
    {u"SO", 2, &ShadowOffsetTag, 0},
    {u"SC", 2, &ShadowColorTag, 0},
    {u"RUBI", 4, &RubyTag, 1},
    {u"COLOR", 5, &ColorTag, 0},
    {u"ASPECT", 6, &AspectTag, 0},
    {u"PITCH", 5, &PitchTag, 0},
    {u"SIZE", 4, &SizeTag, 0},
    {u"CHAR_HEIGHT", 11, &CharHeightTag, 0},
    {u"TYPE", 4, &TypeTag, 0},
    {u"SHADOW_TYPE", 11, &ShadowTypeTag, 0},
    {u"SHADOW_OFFSET", 13, &ShadowOffsetTag, 0},
    {u"SHADOW_COLOR", 12, &ShadowColorTag, 0},
    {nullptr, 0, nullptr, 0},
};

bool NameMatches(const char16_t* p, const KtTextTag& tag) {
  for (uint16_t i = 0; i < tag.name_length; ++i)
    if (p[i] != tag.name[i]) return false;  // the terminator never matches a name unit
  const char16_t after = p[tag.name_length];
  return after == u'=' || after == u'>';
}

}  // namespace

void KtTextSetUserTags(const KtTextTag* table, void* user_data) {
  g_user_tags = table;
  g_user_tag_data = table != nullptr ? user_data : nullptr;
}

bool KtTextEntry::HandleTag(char16_t c, float* pen_x, float* pen_y, const char16_t** position, int32_t draw,
                            int32_t* counter) {
  if (c != u'<' || !tags) return false;
  const char16_t* p = *position + 1;  // the '<' is consumed in every case
  const KtTextTag* tables[2] = {g_user_tags, kBuiltinTags};
  void* data[2] = {g_user_tag_data, nullptr};
  for (int32_t t = 0; t < 2; ++t) {
    if (tables[t] == nullptr) continue;
    for (const KtTextTag* tag = tables[t]; tag->name != nullptr; ++tag) {
      if (tag->handler == nullptr || !NameMatches(p, *tag)) continue;
      const char16_t* q = p + tag->name_length;
      if (*q == u'=') ++q;
      const int32_t old_shadow_type = shadow_type;
      const uint32_t old_shadow_color = shadow_color;
      tag->handler(tag, data[t], this, pen_x, pen_y, &q, draw);
      if (tag->counts_as_char && counter != nullptr) ++*counter;
      AfterTag(old_shadow_type, old_shadow_color);
      if (q != nullptr && *q == u'>') {
        *position = q + 1;
        return true;
      }
      // A handler that did not end on '>': the next table tries from there.
      if (q != nullptr && q >= p) p = q;
      break;
    }
  }
  *position = p;
  return true;
}
