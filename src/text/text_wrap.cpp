#include "text/text_wrap.h"

#include "text/text_print.h"

namespace {

constexpr char16_t kLineFeed = u'\n';
constexpr char16_t kSpace = u' ';

float Width(const std::u16string& line) { return KtTextMeasureWidth(line.c_str(), 0); }

// The end of the unit that starts at `p` (before `end`): a whole tag when a
// '>' closes it within the paragraph, a surrogate pair, or one unit.
const char16_t* UnitEnd(const char16_t* p, const char16_t* end) {
  if (*p == u'<') {
    for (const char16_t* q = p + 1; q < end; ++q)
      if (*q == u'>') return q + 1;
  }
  if (*p >= 0xD800 && *p <= 0xDBFF && p + 1 < end && p[1] >= 0xDC00 && p[1] <= 0xDFFF) return p + 2;
  return p + 1;
}

// One paragraph [p, end) (no line feed inside) into `out`.
void WrapParagraph(const char16_t* p, const char16_t* end, float width, std::u16string* out) {
  std::u16string line;
  bool broke = false;  // the line started at a break of ours: its leading spaces go
  while (p < end) {
    const char16_t* gap = p;
    while (p < end && *p == kSpace) ++p;
    const char16_t* word = p;
    while (p < end && *p != kSpace) p = UnitEnd(p, end);
    if (word == p) {  // trailing spaces: kept unless they open a broken line
      if (!broke || !line.empty()) line.append(gap, p);
      break;
    }
    std::u16string candidate = line;
    if (!broke || !line.empty()) candidate.append(gap, word);
    candidate.append(word, p);
    if (Width(candidate) <= width) {
      line = std::move(candidate);
      continue;
    }
    if (!line.empty()) {
      // The word starts the next line.
      out->append(line);
      out->push_back(kLineFeed);
      line.clear();
      broke = true;
      p = word;
      continue;
    }
    // A word wider than the width by itself: as many characters as fit, one at least.
    const char16_t* cut = UnitEnd(word, p);
    std::u16string piece(word, cut);
    while (cut < p) {
      const char16_t* next = UnitEnd(cut, p);
      std::u16string longer = piece;
      longer.append(cut, next);
      if (Width(longer) > width) break;
      piece = std::move(longer);
      cut = next;
    }
    out->append(piece);
    if (cut < p || p < end) {
      out->push_back(kLineFeed);
      broke = true;
    }
    p = cut;
  }
  out->append(line);
}

}  // namespace

void KtTextWrap(const char16_t* text, float width, std::u16string* out) {
  out->clear();
  if (text == nullptr) return;
  if (!(width > 0.0f)) {
    out->assign(text);
    return;
  }
  const char16_t* p = text;
  while (*p != 0) {
    const char16_t* end = p;
    while (*end != 0 && *end != kLineFeed) ++end;
    WrapParagraph(p, end, width, out);
    if (*end == kLineFeed) {
      out->push_back(kLineFeed);
      ++end;
    }
    p = end;
  }
}
