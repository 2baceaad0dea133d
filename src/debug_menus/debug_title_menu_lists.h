#pragma once
// The fixed lists of the debug title menu (mode 15): the top menu by debug
// menu level, the minigame and product menus, the rhythm-debate stages, the
// stage lists of the minigames and the casino list, and where each panel sits
// on the 1920 x 1080 virtual screen.
#include <cstdint>

// What a top-menu entry does.
enum DebugTitleTopKind : int32_t {
  kDebugTopMainMenu = 0,  // new game, debug main menu
  kDebugTopLoad = 1,      // load a save, debug main menu
  kDebugTopScript = 2,    // new game, story from the script test menu
  kDebugTopMinigame = 3,  // minigame menu
  kDebugTopProduct = 4,   // product menu
};

struct DebugMenuEntry {
  const char16_t* label;
  int32_t kind;
};

// A row of a stage list: label, index, stage name (null when the row has none).
struct DebugListRow {
  const char16_t* label;
  int32_t index;
  const char* stage;
};

constexpr int32_t kDebugTopMaxEntries = 5;

// The top-menu entries shown at a debug menu level: level 1 the script,
// minigame and product entries, 999 all five, any other level the debug main
// menu and the load. Returns the count written to `entries`.
int32_t DebugTitleTopEntries(int32_t level, const DebugMenuEntry* entries[kDebugTopMaxEntries]);

// The minigame menu, kind = row.
enum DebugMinigame : int32_t {
  kDebugMinigameBrainDrive = 0,
  kDebugMinigameAnagram = 1,
  kDebugMinigameImagination = 2,
  kDebugMinigameEscape = 3,
  kDebugMinigameTheoryArming = 4,
  kDebugMinigameCasino = 5,
  kDebugMinigameSafeDial = 6,
  kDebugMinigameCount = 7,
};
extern const DebugMenuEntry kDebugMinigameMenu[kDebugMinigameCount];
// The row after the minigames: the minigame-skip switch, labelled by its
// state (0 off, 1 on); decide flips it and the menu stays open.
constexpr int32_t kDebugMinigameSkipRow = kDebugMinigameCount;
extern const char16_t* const kDebugMinigameSkipLabels[2];

// The product menu: the title, the title with everything unlocked, the logo.
constexpr int32_t kDebugProductCount = 3;
extern const DebugMenuEntry kDebugProductMenu[kDebugProductCount];

// The rhythm-debate stages 1-6; entry N starts "theory_stage<N + 1>".
constexpr int32_t kDebugTheoryStageCount = 6;
extern const DebugMenuEntry kDebugTheoryStageMenu[kDebugTheoryStageCount];

// The lists shown by the list panel.
enum DebugList : int32_t {
  kDebugListBrainDrive = 0,
  kDebugListAnagram = 1,
  kDebugListImagination = 2,
  kDebugListCasino = 3,
  kDebugListCount = 4,
};
struct DebugListTable {
  const DebugListRow* rows;
  int32_t count;
};
DebugListTable DebugTitleList(int32_t list);

// The casino rows: the payout screen, the prize exchange, three side games and
// four slot machines whose reel table the row's stage names.
enum DebugCasinoRow : int32_t {
  kDebugCasinoPayout = 0,
  kDebugCasinoPrizeExchange = 1,
  kDebugCasinoSarnRun = 2,
  kDebugCasinoSalmonGrab = 3,
  kDebugCasinoMonolith = 4,
  kDebugCasinoFirstSlot = 5,
};

// The panels of the mode, in the order they are created.
enum class DebugTitlePanel : int32_t { kTitle, kTop, kMinigame, kProduct, kTheoryStage, kList, kCount };

// Where a menu panel sits: the y of the first row's text line and the black
// quad's top and bottom (x 660 to 1260; rows every 60 pixels). The title
// panel draws no rows.
struct DebugPanelGeometry {
  float first_row_y;
  float quad_top;
  float quad_bottom;
};
DebugPanelGeometry DebugPanelGeometryOf(DebugTitlePanel panel, int32_t rows);
constexpr float kDebugPanelRowPitch = 60.0f;
constexpr float kDebugPanelQuadLeft = 660.0f;
constexpr float kDebugPanelQuadRight = 1260.0f;
constexpr float kDebugPanelBarLeft = 680.0f;
constexpr float kDebugPanelBarRight = 1240.0f;
constexpr float kDebugPanelBarAbove = 8.0f;  // the cursor bar spans its row's text line from 8 above
constexpr float kDebugPanelBarBelow = 40.0f;  // to 40 below
constexpr uint32_t kDebugPanelBlack = 0xff000000u;
constexpr uint32_t kDebugPanelBarRed = 0xff4040ffu;
constexpr uint32_t kDebugPanelBarYellow = 0xff20e0e0u;
