#pragma once
// TechouMenu: the handbook, the player's notebook of items, maps and people.
// The script manager owns it while a scene has one. The story opens it on a
// page (0 normal, 2 casino, 3 trial) with a parameter, waits while it is
// open, and then reads what the player chose: an item label used as an
// answer (empty: none), a map (-1 none) and its choice. Its pages come with
// their own work; until then an open handbook closes on its next update with
// what the player's side (a test) set, so no story waits on it for ever.
#include <cstdint>
#include <memory>

class HandbookSystemPage;

class TechouMenu {
 public:
  static constexpr int32_t kLabelSize = 64;
  enum Page : int32_t { kPageNormal = 0, kPageCasino = 2, kPageTrial = 3 };

  TechouMenu();
  ~TechouMenu();
  TechouMenu(const TechouMenu&) = delete;
  TechouMenu& operator=(const TechouMenu&) = delete;

  // Opens it on the page with the parameter; the last answer is cleared.
  void Open(int32_t page, int32_t parameter);
  // One frame: an open handbook takes the player's answer and closes.
  void Update();
  int32_t IsOpen() const { return open_; }
  int32_t GetPage() const { return page_; }
  int32_t GetParameter() const { return parameter_; }
  int32_t GetOpenCount() const { return open_count_; }

  // What the player chose, read after it closed: the item label (null when
  // none), the map (-1 none) and its choice.
  const char* GetSelectedItem() const { return item_[0] != '\0' ? item_ : nullptr; }
  int32_t GetSelectedMap() const { return selected_map_; }
  int32_t GetSelectedChoice() const { return selected_choice_; }
  // "Left the story" report, which the story clears once it acted on it.
  int32_t left_story = 0;

  // The player's side (the pages; tests): the answer the next close gives.
  // The label is cut at 63 characters.
  void SetAnswer(const char* item, int32_t map, int32_t choice);

  // ---- The system page (Save, Load, Close) of a handbook the player opened,
  // where a save/load screen exists; the story steps it before Update.
  // False when there is no page.
  bool OpenSystemPage();
  HandbookSystemPage* GetSystemPage() const { return system_page_.get(); }
  void CloseSystemPage();

  // ---- The story's last shown truth bullet, handed over when the story opens
  // the handbook (its item page starts there); cut at 63 characters.
  void SetLastItemName(const char* name);
  const char* GetLastItemName() const { return last_item_; }

 private:
  int32_t open_ = 0;
  int32_t page_ = 0;
  int32_t parameter_ = 0;
  int32_t open_count_ = 0;
  char answer_item_[kLabelSize] = {};
  int32_t answer_map_ = -1;
  int32_t answer_choice_ = -1;
  char item_[kLabelSize] = {};
  int32_t selected_map_ = -1;
  int32_t selected_choice_ = -1;
  char last_item_[kLabelSize] = {};
  std::unique_ptr<HandbookSystemPage> system_page_;
};
