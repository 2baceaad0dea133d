#pragma once
// The title's chapter selection: the chapters whose trial has a result screen
// and a saved best, as rows of text; decide opens the chapter's saved best
// on the trial result screen (its saved view), cancel goes back to the title.
//
// The result screen belongs to the class trial, which is built after the
// menus: it reaches the selection through ChapterResultViewer, which the
// trial layer installs. The default opens nothing and closes at once.
#include <cstdint>

#include "menus/menu_pad_input.h"

class MenuTextPanel;

class ChapterResultViewer {
 public:
  virtual ~ChapterResultViewer() = default;
  // Opens the saved best of the chapter (its ChapterTable label).
  virtual void Open(const char* /*chapter*/) {}
  // One logic frame; true once the screen has closed.
  virtual bool Step() { return true; }
};

class TitleChapterSelect {
 public:
  enum Report : int32_t { kRunning = 0, kClosed = 1 };
  static constexpr int32_t kMaxChapters = 8;

  // Null: back to the default. The viewer outlives its use.
  static void SetViewer(ChapterResultViewer* viewer);
  static ChapterResultViewer& GetViewer();
  // A chapter with a result screen has a saved best.
  static bool HasChapters();

  TitleChapterSelect();
  ~TitleChapterSelect();
  TitleChapterSelect(const TitleChapterSelect&) = delete;
  TitleChapterSelect& operator=(const TitleChapterSelect&) = delete;

  // Lists the chapters and shows the rows.
  void Open();
  int32_t Step(const MenuPadInput& input);

  int32_t chapter_count() const { return count_; }
  const char* chapter(int32_t i) const { return i >= 0 && i < count_ ? chapters_[i] : nullptr; }
  int32_t cursor() const { return cursor_; }
  bool viewing() const { return viewing_; }

 private:
  MenuTextPanel* panel_ = nullptr;
  const char* chapters_[kMaxChapters] = {};
  int32_t count_ = 0;
  int32_t cursor_ = 0;
  bool viewing_ = false;
};
