#pragma once
// The debate statements the story's debate parser builds from a debate's
// script section (one record per statement, with each character's colour,
// font slot and size), and the debate entries of the loaded debate data that
// the parser binds to statement indexes.
#include <cstdint>

struct TrialStatement {
  static constexpr int32_t kTextUnits = 256;  // 255 units and the terminating 0
  static constexpr int32_t kVoiceSize = 64;
  char16_t text[kTextUnits];   // the line without its tags
  uint8_t colour[kTextUnits];  // colour code of each character
  uint8_t colour_copy[kTextUnits];
  int8_t font_slot[kTextUnits];   // -1: the font is in no list place
  float size[kTextUnits];         // size factor of each character
  char voice[2][kVoiceSize];      // the first and second voice met in the statement
  int32_t key;                    // the decimal value of the statement's marker
  char16_t raw_text[kTextUnits];  // the line as the text table holds it, tags included
  int32_t plain_line;             // 1: marked plain, not parsed
};

struct TrialStatementTable {
  static constexpr int32_t kCapacity = 64;
  int32_t count = 0;
  TrialStatement statements[kCapacity];
};

// The entries of one debate kind: the statement key each entry shows
// (kUnusedKey: none) and its space mark, as the debate data holds them, and
// the index of the statement with that key, which the parser binds from the
// keys at every parse (kUnusedKey for an unused entry). The keys stay, so a
// section parsed again (a retried debate, the next set of a panic debate)
// binds the same way.
struct TrialDebateEntries {
  static constexpr int32_t kCapacity = 64;
  static constexpr uint16_t kUnusedKey = 65535;
  uint8_t count = 0;
  uint16_t key[kCapacity] = {};
  uint8_t space_mark[kCapacity] = {};
  uint16_t index[kCapacity] = {};
};
