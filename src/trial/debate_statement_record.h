#pragma once
// What a debate statement is made from: its text block (the characters with
// each one's tag, font and scale, and the block's type) and the record of the
// debate data that says how it flies, when it can be hit and what its weak
// spot is. The debate data loader fills records; the board only reads them.
#include <cstdint>

#include "text/game_font_sprite_anime.h"

struct TrialStatement;

// Tags of a statement's characters.
enum DebateTag : uint8_t {
  kDebateTagPlain = 24,
  kDebateTagWeak = 28,
  kDebateTagWeakSecond = 29,
  kDebateTagMarked = 30,
  kDebateTagShout = 31,
  kDebateTagHighlightPlain = 37,
  kDebateTagHighlightWeak = 38,
};

// Types of a text block.
constexpr uint8_t kDebateTextShout = 31;
constexpr uint8_t kDebateTextSecondStyle = 51;

struct DebateStatementText {
  static constexpr int32_t kCapacity = 256;  // units with the terminating 0
  char16_t text[kCapacity] = {};
  uint8_t tags[kCapacity] = {};
  uint8_t fonts[kCapacity] = {};
  float scales[kCapacity] = {};
  int32_t length = 0;  // units before the terminator
  uint8_t type = 0;
};

// The block of a parsed statement: its line with each character's colour
// code as the tag, its font slot (none: font 0) and size; cut at the capacity.
void MakeDebateStatementText(const TrialStatement& statement, uint8_t type, DebateStatementText* out);
// A block of one tag for every character (tests, tools): tags of the
// characters between "[" and "]" are `bracket_tag` and the brackets go.
void MakeDebateStatementText(const char16_t* text, uint8_t tag, uint8_t bracket_tag, uint8_t type,
                             DebateStatementText* out);

// A nonstop or rebuttal statement.
struct DebateStatementRecord {
  int32_t lifetime = 0;       // frames
  int32_t hittable_from = 0;  // frames
  uint8_t flag = 0;           // 1 turns on the sprite flags
  uint8_t line_align = 0;     // 0 centre, 1 right, 2 left
  int32_t effect = 0;         // 5 corner colours; 1, 17, 20, 21 outline and glow
  uint32_t colors[4] = {};
  float priority = 0.0f;
  uint8_t anime_colors[2] = {};
  uint8_t mode_3d = 0;  // 0-4
  uint8_t anchor = 4;
  int32_t char_spacing = -1;  // negative: none
  float extrude_depth = 0.0f;
  FontAnimeSetup anime;
  uint8_t loop = 0;  // 1-3
  int32_t statement_id = 0;
  int32_t break_length = 0;  // 0 counts as 1
  int32_t weak_spot = -1;    // negative: none
  int32_t end_value = 0;     // summed when the statement ends untouched
  int32_t speaker_id = 0;
  int32_t camera = 0;  // -1 and -2: 2D
};

// A scrum statement.
struct DebateScrumRecord {
  int32_t lifetime = 0;
  uint8_t flag = 0;
  uint8_t line_align = 0;
  int32_t plate_kind = 0;  // clamped to 0-2
  uint8_t anime_colors[2] = {};
  uint8_t loop = 0;
  uint8_t mode_3d = 0;
  uint8_t anchor = 4;
  float extrude_depth = 0.0f;
  FontAnimeSetup anime;
  int32_t side = 0;  // its parity picks the left or right plate
  int32_t statement_id = 0;
  int32_t speaker_id = 0;
};

// What a hit test found: the character, its tag and the point of the hit.
struct DebateHit {
  int32_t character = -1;
  uint8_t tag = 0;
  float point[2] = {};
};

inline bool IsDebateWeakTag(uint8_t tag) { return tag == kDebateTagWeak || tag == kDebateTagWeakSecond; }
