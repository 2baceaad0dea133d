#pragma once
// The fixed rows of the debug main menu (mode 16) and its panels: the main
// rows, the chapter window's kinds, the option rows with their keys and
// value shapes, the extra rows, and where each panel puts its texts on the
// 1920 x 1080 virtual screen.
#include <cstdint>

// What a main or extra row does on decide.
enum class DebugMainAction : int32_t {
  kStory,        // the story from the start, or continued
  kChapters,     // the chapter list
  kMode,         // a game mode (with a mode resident set)
  kOptions,      // the option panel
  kExtra,        // the extra panel
  kPrizeMachine, // the prize machine runs to its end
  kNothing,
  kCasinoScript, // the casino story script runs to its end
};

struct DebugMainRow {
  const char16_t* label;
  DebugMainAction action;
  int32_t mode;      // kMode: the game mode
  int32_t resident;  // kMode from the main panel: the mode resident set it needs
};

constexpr int32_t kDebugMainRowCount = 8;
extern const DebugMainRow kDebugMainRows[kDebugMainRowCount];
// Row 0 reads "ツヅキカラ" while a test play runs, else "ハジメカラ".
const char16_t* DebugMainStoryLabel(int32_t has_continue);
// The story's start name that continues a test play.
inline constexpr const char* kDebugContinueScript = "Continue";

constexpr int32_t kDebugExtraRowCount = 10;
extern const DebugMainRow kDebugExtraRows[kDebugExtraRowCount];
// The casino script the extra menu runs, and its label.
inline constexpr const char* kDebugCasinoScript = "gallery/casino_00";
inline constexpr const char* kDebugCasinoScriptLabel = "lab_Top";

// The kinds of a chapter window's rows: the chapter's start (always), its
// non-everyday part, its class trial, its best-record page.
enum DebugChapterKind : int32_t {
  kDebugChapterStart = 0,
  kDebugChapterAbnormal = 1,
  kDebugChapterTrial = 2,
  kDebugChapterScore = 3,
  kDebugChapterKindCount = 4,
};
extern const char16_t* const kDebugChapterKindLabels[kDebugChapterKindCount];

// A chapter of the chapter table as the menus use it.
struct DebugChapter {
  const char* label = nullptr;
  const char16_t* name = nullptr;  // display name
  const char* scripts[3] = {};     // start, non-everyday part, class trial (null: none)
  bool has_score = false;
};
constexpr int32_t kDebugMaxChapters = 32;

// The chapter window's rows of a chapter: the kinds it has, in order, without
// gaps. Returns the count (1-4).
int32_t DebugChapterWindowKinds(const DebugChapter& chapter, int32_t kinds[kDebugChapterKindCount]);

// The option rows.
enum class DebugOptionShape : int32_t { kLevel, kSpeed, kTwoWay, kReset };
struct DebugOptionRow {
  const char* key;  // the row's notebook entry (its description)
  const char16_t* label;
  DebugOptionShape shape;
  int32_t first, last;            // the value's range
  const char16_t* choices[2];     // kTwoWay: the left and right label
  int32_t choice_values[2];       // kTwoWay: the value each label stands for
  float choice_x[2];              // kTwoWay: where each label starts
};
constexpr int32_t kDebugOptionRowCount = 9;
constexpr int32_t kDebugOptionValueRows = 8;  // rows 0-7 carry a value; row 8 resets
extern const DebugOptionRow kDebugOptionRows[kDebugOptionRowCount];
enum DebugOptionRowIndex : int32_t {
  kDebugOptionBgm = 0,
  kDebugOptionSe = 1,
  kDebugOptionVoice = 2,
  kDebugOptionTextSpeed = 3,
  kDebugOptionCursorSpeed = 4,
  kDebugOptionCameraSway = 5,
  kDebugOptionVerticalInvert = 6,
  kDebugOptionMoveControl = 7,
  kDebugOptionReset = 8,
};

// Panel layout: texts start at the given x (not centred).
constexpr float kDebugMainHeadingX = 560.0f;
constexpr float kDebugMainHeadingY = 240.0f;
constexpr float kDebugMainRowsX = 660.0f;
constexpr float kDebugMainRowsY = 300.0f;
constexpr float kDebugChapterListY = 240.0f;
constexpr float kDebugExtraRowsY = 260.0f;
constexpr float kDebugOptionTitleX = 820.0f;
constexpr float kDebugOptionTitleY = 140.0f;
constexpr float kDebugOptionLabelX = 460.0f;
constexpr float kDebugOptionRowsY = 260.0f;
constexpr float kDebugScoreX = 720.0f;
constexpr float kDebugMainRowPitch = 40.0f;
constexpr uint32_t kDebugMainWhite = 0xffffffffu;
constexpr uint32_t kDebugMainRed = 0xff4040ffu;      // the cursor row's bar
constexpr uint32_t kDebugMainMagenta = 0xffff00ffu;  // a set value
constexpr uint32_t kDebugMainGrey = 0xff808080u;     // an unset level square
