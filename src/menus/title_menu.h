#pragma once
// The title menu: the title screen's flash ("flash/title/title_menu.ktc",
// its "fl_in" once loaded, then "fl_wait") with the menu's entries drawn as
// text under it. The title mode opens it on the title menu cursor and steps
// it once per logic frame until it reports a choice.
//
// The sample game's entries: new game (a story start at the prologue),
// extras, end game (asks the program to quit); the class trial results (the
// chapter selection, title_chapter_select.h) when a chapter has a saved best. Each entry carries the item
// number the title mode acts on. When the save/load screen exists, opening
// the title surveys the save slots, and the rows show (and take input) once
// it has answered; when a save exists, Continue (the newest loadable save)
// and Load (the slot list, a damaged save too) come first.
// Both read the save into the live image and start the story with
// "Continue", which restores the saved scene; a load that fails or is
// cancelled leaves the player on the title (the screen says why).
#include <cstdint>

#include "menus/menu_pad_input.h"
#include "menus/title_chapter_select.h"

class MenuTextPanel;

class TitleMenu {
 public:
  // Item numbers of the entries, as the title mode reads them.
  enum Item : int32_t {
    kItemNewGame = 0,
    kItemContinue = 1,
    kItemLoad = 2,
    kItemSuccess = 3,  // the board-game mode
    kItemRpg = 4,      // the dungeon RPG mode
    kItemVodeza = 5,   // the second story line
    kItemTrialResults = 6,  // the chapters' saved trial results
    kItemExtras = 7,
    kItemEndGame = 8,
  };
  enum Report : int32_t { kRunning = 0, kItemChosen = 1, kStoryStart = 2 };

  static constexpr const char* kFlashPackage = "flash/title/title_menu.ktc";
  static constexpr int32_t kFlashGroup = 10;
  static constexpr const char* kNewGameScript = "chap0/prologue_top";
  static constexpr const char* kContinueScript = "Continue";

  // What the end-game entry calls (the program installs its quit request).
  static void SetQuitHandler(void (*quit)());

  TitleMenu();
  ~TitleMenu();
  TitleMenu(const TitleMenu&) = delete;
  TitleMenu& operator=(const TitleMenu&) = delete;

  // Starts the screen with the cursor on the entry of `item` (the first
  // entry when no entry has it); the group is the menu page (1, the only one).
  void Open(int32_t group, int32_t item);
  // One logic frame: kRunning, kItemChosen (GetItem) or kStoryStart
  // (GetScriptName; the save image is then a new game). The end-game entry
  // asks to quit and the menu stays running until the program stops it.
  int32_t Step(const MenuPadInput& input);

  int32_t GetItem() const { return item_; }
  const char* GetScriptName() const { return script_; }
  int32_t cursor() const { return cursor_; }
  int32_t entry_count() const;
  int32_t entry_item(int32_t entry) const;
  bool quit_requested() const { return quit_requested_; }
  // The rows are on screen and take input (once the survey has answered).
  bool rows_shown() const { return rows_shown_; }

 private:
  void StepFlash();
  void ReleaseFlash();
  // The entries for what the survey found, the cursor kept on its item.
  void BuildEntries(bool saves, bool loadable);
  // The panel's rows from the entries.
  void PostEntries();
  // The load started by Continue or Load: kRunning until it ends; then
  // kStoryStart with the save in the live image, or kRunning back on the menu.
  int32_t StepLoad();
  // The rows on screen and taking input.
  void ShowRows();
  // Plays a label of the title screen once it is in.
  void GotoFlashLabel(const char* label);

  struct Entry {
    const char* label;
    int32_t item;
  };
  static constexpr int32_t kMaxEntries = 6;
  Entry entries_[kMaxEntries] = {};
  int32_t entry_count_ = 0;
  // Frames the menu waits for the survey before it shows its rows without it.
  static constexpr int32_t kSurveyFrames = 600;
  bool surveying_ = false;
  bool rows_shown_ = false;  // the rows are on screen and take input
  int32_t survey_frames_ = 0;
  bool load_polled_ = false;  // the load has ended; its message may still show
  bool moved_ = false;  // the player moved the cursor since Open
  bool loading_ = false;
  bool selecting_chapter_ = false;
  TitleChapterSelect chapter_select_;
  int32_t open_item_ = 0;

  enum class FlashStage { kNone, kLoading, kComingIn, kShown };
  FlashStage flash_stage_ = FlashStage::kNone;
  int32_t flash_slot_ = -1;
  MenuTextPanel* panel_ = nullptr;
  bool open_ = false;
  bool quit_requested_ = false;
  int32_t cursor_ = 0;
  int32_t item_ = -1;
  const char* script_ = "";
};
