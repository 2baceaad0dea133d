#pragma once
// A menu drawn as text with the font: a heading, rows with a cursor and a
// line of button hints, on the front 2D layer. The logic thread holds a
// MenuTextPanel and changes it; every change is posted whole to its task on
// the window thread (a child of the task root), which draws it in its
// phase-3 hook. The menus use it where the game has no flash screen of its own.
#include <cstdint>

class KtTask;

struct MenuTextPanelState {
  static constexpr int32_t kMaxRows = 12;
  static constexpr int32_t kRowSize = 96;  // UTF-16 units with the terminator (a save slot's row takes 88)
  static constexpr int32_t kLineSize = 96;

  int32_t visible = 0;
  int32_t cursor = -1;  // -1: no cursor row
  int32_t row_count = 0;
  float top = 300.0f;  // y of the heading on the 1920 x 1080 screen
  char16_t heading[kLineSize] = {};
  char16_t rows[kMaxRows][kRowSize] = {};
  char16_t footer[kLineSize] = {};
};

class MenuTextPanel {
 public:
  // Where the panels hang in the task tree (the program's task root); until
  // it is set, panels post nothing.
  static void SetTaskRoot(KtTask* (*task_root)());

  // Posts the creation of its task.
  explicit MenuTextPanel(const char* task_name);
  // Posts the kill of its task.
  ~MenuTextPanel();
  MenuTextPanel(const MenuTextPanel&) = delete;
  MenuTextPanel& operator=(const MenuTextPanel&) = delete;

  // Edits of the local state; Post sends it.
  void SetHeading(const char16_t* text);
  void SetHeadingAscii(const char* text);
  void SetFooterAscii(const char* text);
  void ClearRows();
  // Adds a row (cut at the row size); ignored past kMaxRows.
  void AddRow(const char16_t* text);
  void AddRowAscii(const char* text);
  void AddRowUtf8(const char* text);
  void SetFooterUtf8(const char* text);
  void SetCursor(int32_t row) { state_.cursor = row; }
  void SetVisible(bool visible) { state_.visible = visible ? 1 : 0; }
  void SetTop(float y) { state_.top = y; }
  void Post();

  const MenuTextPanelState& state() const { return state_; }

  // The window thread's end: the panel's task (menu_text_panel.cpp).
  struct Link;

 private:
  Link* link_ = nullptr;
  MenuTextPanelState state_;
};

// The colour of a row: the cursor row yellow, the others white.
uint32_t MenuTextPanelRowColor(const MenuTextPanelState& state, int32_t row);

// Where the rows are drawn: centred lines of this height, one pitch apart,
// on the 1920 x 1080 screen.
inline constexpr float kMenuScreenWidth = 1920.0f;
inline constexpr float kMenuTextHeadingHeight = 56.0f;
inline constexpr float kMenuTextRowHeight = 40.0f;
inline constexpr float kMenuTextRowPitch = 52.0f;
// The y of a row's text (its top): below the heading, whether or not it has one.
inline float MenuTextPanelRowY(const MenuTextPanelState& state, int32_t row) {
  return state.top + kMenuTextHeadingHeight + 40.0f + kMenuTextRowPitch * float(row);
}
