#include "text/text_shaping.h"

#include "kernel/text_shaping_tables.h"
#include "text/font.h"
#include "text/text_entry.h"

namespace {

bool IsArabic(uint32_t c) { return c >= 0x600 && c <= 0x6FF; }
bool IsMark(uint32_t c) { return IsArabic(c) && kKtArabicJoiningTypes[c - 0x600] == kKtJoinT; }

bool HasGlyph(const KtFont* font, uint32_t c) { return font != nullptr && c != 0 && font->FindGlyphIndex(c) >= 0; }

// The unit joins the previous one when that joins forward (types D and C) and
// it itself joins backward (R, D, C).
bool JoinsForward(char16_t c) {
  if (!IsArabic(c)) return false;
  const int32_t t = kKtArabicJoiningTypes[c - 0x600];
  return t == kKtJoinD || t == kKtJoinC;
}
bool JoinsBackward(char16_t c) {
  if (!IsArabic(c)) return false;
  const int32_t t = kKtArabicJoiningTypes[c - 0x600];
  return t == kKtJoinR || t == kKtJoinD || t == kKtJoinC;
}

// The pair ligature row of (first, second), or null; the table is sorted.
const uint16_t* FindPairLigature(char16_t first, char16_t second) {
  int32_t low = 0, high = kKtArabicPairLigatureCount - 1;
  const uint32_t key = uint32_t(first) << 16 | second;
  while (low <= high) {
    const int32_t mid = (low + high) >> 1;
    const uint16_t* row = kKtArabicPairLigatures[mid];
    const uint32_t probe = uint32_t(row[0]) << 16 | row[1];
    if (key == probe) return row;
    if (key > probe) {
      low = mid + 1;
    } else {
      high = mid - 1;
    }
  }
  return nullptr;
}

char16_t FindMarkLigature(char16_t a, char16_t b) {
  for (const auto& row : kKtArabicMarkLigatures) {
    if ((row[0] == a && row[1] == b) || (row[0] == b && row[1] == a)) return row[2];
  }
  return 0;
}

// The letter's own form for its state, when the font can draw it. An isolated
// form whose anchors carry fewer base anchors than the letter's would lose
// mark positions, so the letter stays then.
char16_t ContextualForm(const KtFont* font, char16_t c, int32_t state) {
  if (!IsArabic(c)) return c;
  const char16_t form = kKtArabicForms[c - 0x600][state];
  if (form == 0 || !HasGlyph(font, form)) return c;
  if (state == 0) {
    KtFontExtra letter, shaped;
    if (font->FindExtra(c, &letter) && font->FindExtra(form, &shaped) &&
        letter.base_anchor_count > shaped.base_anchor_count) {
      return c;
    }
  }
  return form;
}

// Step 2: ligatures of two marks on the same base, or shadda first so that the
// vowel sits on it.
void LigateMarks(KtTextMark* marks, int32_t* mark_count, const KtFont* font) {
  int32_t count = *mark_count;
  for (int32_t i = 0; i + 1 < count; ++i) {
    KtTextMark& a = marks[i];
    KtTextMark& b = marks[i + 1];
    if (a.base != b.base || a.attached != b.attached) continue;
    const char16_t ligature = FindMarkLigature(a.c, b.c);
    if (ligature != 0 && HasGlyph(font, ligature)) {
      a.c = ligature;
      for (int32_t j = i + 1; j + 1 < count; ++j) marks[j] = marks[j + 1];
      --count;
    } else if (b.c == 0x0651 && a.c != 0x0650 && a.c != 0x064D) {
      const char16_t first = a.c;
      a.c = b.c;
      b.c = first;
    }
  }
  *mark_count = count;
}

}  // namespace

int32_t KtTextBidiClass(char16_t c) {
  if (c < 0x80) return kKtBidiClassesAscii[c];
  if (IsArabic(c)) return kKtBidiClassesArabic[c - 0x600];
  if (c == 0x200E) return kKtBidiL;
  if (c == 0x200F) return kKtBidiR;
  if ((c >= 0xFB50 && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFE)) return kKtBidiAL;
  return kKtBidiL;
}

int32_t KtTextJoiningTypeOf(char16_t c) { return IsArabic(c) ? int32_t(kKtArabicJoiningTypes[c - 0x600]) : int32_t(kKtJoinU); }

char16_t KtTextMirror(char16_t c) {
  switch (c) {
    case u'(': return u')';
    case u')': return u'(';
    case u'<': return u'>';
    case u'>': return u'<';
    case u'[': return u']';
    case u']': return u'[';
    case u'{': return u'}';
    case u'}': return u'{';
    default: return c;
  }
}

int32_t KtTextLtrRunLength(const char16_t* text_begin, int32_t index_limit, const char16_t* position, int32_t kind) {
  if (position == nullptr) return 0;
  int32_t length = 0;   // units that belong to the run
  int32_t scanned = 0;  // units looked at: the run plus pending neutrals
  bool after_number = false;  // the unit before is EN or AN (or an ET joined to one)
  for (const char16_t* p = position;; ++p) {
    const char16_t c = *p;
    if (c == 0 || c == u'\n' || c == u'<') break;
    if (index_limit > 0 && text_begin != nullptr && p - text_begin >= index_limit) break;
    const int32_t bidi = KtTextBidiClass(c);
    ++scanned;
    if (kind == 1) {
      if (bidi == kKtBidiL) {
        if (scanned - 1 > length) break;  // a pending separator ends the number run
        kind = 2;
        length = scanned;
      } else if (bidi == kKtBidiEN || bidi == kKtBidiAN) {
        length = scanned;
      } else if (bidi == kKtBidiCS && scanned - 1 == length && length > 0) {
        // pending: joins when a digit follows
      } else {
        break;
      }
    } else {
      if (bidi == kKtBidiL || bidi == kKtBidiEN || bidi == kKtBidiAN) {
        length = scanned;
      } else if (bidi == kKtBidiET && after_number && scanned - 1 == length) {
        length = scanned;
      } else if (bidi == kKtBidiR || bidi == kKtBidiAL) {
        break;
      }
      // anything else is pending
    }
    after_number = (bidi == kKtBidiEN || bidi == kKtBidiAN) || (bidi == kKtBidiET && after_number && length == scanned);
  }
  return length;
}

void KtTextCountShapeUnits(const char16_t* input, int32_t* units, int32_t* marks) {
  int32_t u = 1, m = 0;  // the terminator
  if (input != nullptr) {
    for (const char16_t* p = input; *p != 0; ++p) {
      // A mark before any other unit has no base and stays in the text.
      if (IsMark(*p) && u > 1) {
        ++m;
      } else {
        ++u;
      }
    }
  }
  if (units) *units = u;
  if (marks) *marks = m;
}

void KtTextShape(char16_t* output, int32_t* count, KtTextMark* marks, int32_t* mark_count, const KtFont* font,
                 const char16_t* input) {
  const int32_t capacity = count != nullptr ? *count : 0;
  const int32_t mark_capacity = (marks != nullptr && mark_count != nullptr) ? *mark_count : 0;
  if (count) *count = 0;
  if (mark_count) *mark_count = 0;
  if (output == nullptr || capacity <= 0) return;

  // 1. Split the marks off; each names the unit it follows.
  int32_t n = 0, m = 0;
  if (input != nullptr) {
    for (const char16_t* p = input; *p != 0; ++p) {
      if (IsMark(*p) && n > 0) {
        if (m < mark_capacity && n - 1 <= 0xFFFF) marks[m++] = KtTextMark{*p, uint16_t(n - 1), 0};
        continue;
      }
      if (n + 1 >= capacity) break;  // room for the terminator
      output[n++] = *p;
    }
  }
  output[n] = 0;

  // 2. Mark ligatures and order.
  LigateMarks(marks, &m, font);

  // 3 and 4. Joining states and substitution in one pass: the state of a unit
  // depends on its neighbours as split, which are read before being
  // overwritten (the shaped text is never longer than the split one).
  int32_t written = 0;
  int32_t next_mark = 0;
  char16_t previous = 0;  // the unit before `read`, as split
  for (int32_t read = 0; read < n;) {
    const char16_t c = output[read];
    const char16_t after = read + 1 < n ? output[read + 1] : char16_t(0);
    const char16_t after2 = read + 2 < n ? output[read + 2] : char16_t(0);
    const bool joins_back = JoinsBackward(c) && JoinsForward(previous);
    const bool joins_next = JoinsBackward(after) && JoinsForward(c);
    const int32_t state = (joins_back ? 1 : 0) | (joins_next ? 2 : 0);

    int32_t consumed = 1;
    char16_t shaped = c;
    if (IsArabic(c) && IsArabic(after)) {
      if (const uint16_t* row = FindPairLigature(c, after)) {
        // The pair's own states: the first's backward join, the second's forward one.
        const bool second_joins_next = JoinsBackward(after2) && JoinsForward(after);
        const int32_t form = (joins_back ? 1 : 0) + (second_joins_next ? 2 : 0);
        const char16_t ligature = row[2 + form];
        if (ligature != 0 && HasGlyph(font, ligature)) {
          shaped = ligature;
          consumed = 2;
        }
      }
    }
    if (consumed == 1) shaped = ContextualForm(font, c, state);

    // Marks of the consumed units now sit on the written one; those of a
    // letter absorbed into a ligature are flagged as attached to it.
    while (next_mark < m && marks[next_mark].base < read + consumed) {
      if (marks[next_mark].base > read) marks[next_mark].attached = 1;
      marks[next_mark].base = uint16_t(written);
      ++next_mark;
    }
    previous = consumed == 2 ? after : c;
    output[written++] = shaped;
    read += consumed;
  }
  output[written] = 0;
  *count = written;
  if (mark_count) *mark_count = m;
}
