#pragma once
// Arabic shaping and the bidirectional classes the text layout needs, from
// tables derived from the Unicode Character Database.
#include <cstdint>

struct KtFont;
struct KtTextMark;

enum KtTextBidiClassId : int32_t {
  kKtBidiL = 0, kKtBidiR, kKtBidiAL, kKtBidiEN, kKtBidiES, kKtBidiET, kKtBidiAN,
  kKtBidiCS, kKtBidiNSM, kKtBidiBN, kKtBidiB, kKtBidiS, kKtBidiWS, kKtBidiON,
};
enum KtTextJoiningType : int32_t { kKtJoinR = 0, kKtJoinL, kKtJoinD, kKtJoinC, kKtJoinU, kKtJoinT };

// Bidi class of a character: UCD classes for U+0000-U+007F and U+0600-U+06FF,
// U+200E L, U+200F R, Arabic presentation forms AL, everything else L.
int32_t KtTextBidiClass(char16_t c);
// Joining type of U+0600-U+06FF (kKtJoinU outside).
int32_t KtTextJoiningTypeOf(char16_t c);
// The mirror partner of ( ) < > [ ] { }, else `c`.
char16_t KtTextMirror(char16_t c);
// Length of the left-to-right run (kind 1 numbers, 2 letters) starting at
// `position`, up to '<', LF, the terminator or `index_limit` (0 none).
int32_t KtTextLtrRunLength(const char16_t* text_begin, int32_t index_limit, const char16_t* position, int32_t kind);
// Number of marks (Arabic joining type T) in `input` and of the other units,
// terminator included: the sizes KtTextShape needs. A mark before any other
// unit has no base: it stays in the text and counts as a unit.
void KtTextCountShapeUnits(const char16_t* input, int32_t* units, int32_t* marks);
// Shapes `input` into `output` (capacity *count units, terminator included;
// on return the shaped length, terminator not included) with marks split into
// `marks` (capacity *mark_count; on return the number used): Arabic
// contextual forms, pair ligatures and mark ligatures, each only when `font`
// has the glyph (a null font shapes nothing, only splits the marks). Text
// past the capacity is cut; marks past theirs are dropped.
void KtTextShape(char16_t* output, int32_t* count, KtTextMark* marks, int32_t* mark_count, const KtFont* font,
                 const char16_t* input);
