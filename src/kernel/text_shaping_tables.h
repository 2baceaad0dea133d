#pragma once
// The character tables of Arabic shaping and bidirectional placement,
// generated from the Unicode Character Database by
// scripts/gen_text_shaping_tables.py (see there for the rules).
#include <cstdint>

constexpr int32_t kKtArabicPairLigatureCount = 160;
constexpr int32_t kKtArabicMarkLigatureCount = 6;

// U+0600-U+06FF: joining type (KtTextJoiningType numbering).
extern const uint8_t kKtArabicJoiningTypes[256];
// U+0600-U+06FF: presentation forms isolated, final, initial, medial (0: none).
extern const uint16_t kKtArabicForms[256][4];
// {first, second, isolated, final, initial, medial}, sorted by first, then second.
extern const uint16_t kKtArabicPairLigatures[kKtArabicPairLigatureCount][6];
// {mark, mark, result}.
extern const uint16_t kKtArabicMarkLigatures[kKtArabicMarkLigatureCount][3];
// Bidi classes (KtTextBidiClassId numbering) of U+0000-U+007F and U+0600-U+06FF.
extern const uint8_t kKtBidiClassesAscii[128];
extern const uint8_t kKtBidiClassesArabic[256];
