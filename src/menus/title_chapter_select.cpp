#include "menus/title_chapter_select.h"

#include "kernel/log.h"
#include "media/media_install.h"
#include "menus/menu_text_panel.h"
#include "save/save_data.h"
#include "tables/chapter_tables.h"

namespace {

ChapterResultViewer g_default_viewer;
ChapterResultViewer* g_viewer = &g_default_viewer;

constexpr float kPanelTop = 420.0f;

// What the player now sees, for scripted input to wait on.
void ReportTitleEvent(const char* event) {
  KtMediaReport(event);
}

}  // namespace

void TitleChapterSelect::SetViewer(ChapterResultViewer* viewer) {
  g_viewer = viewer != nullptr ? viewer : &g_default_viewer;
}

ChapterResultViewer& TitleChapterSelect::GetViewer() { return *g_viewer; }

bool TitleChapterSelect::HasChapters() {
  for (DataTableRow row = ChapterTable::FirstRow(); row.IsValid(); row.Next()) {
    if (ChapterTable::HasScoreScreen(row) && SaveData::HasChapterTrialResult(ChapterTable::GetLabel(row)) != 0) {
      return true;
    }
  }
  return false;
}

TitleChapterSelect::TitleChapterSelect() : panel_(new MenuTextPanel("TitleChapterSelect")) {
  panel_->SetTop(kPanelTop);
}

TitleChapterSelect::~TitleChapterSelect() { delete panel_; }

void TitleChapterSelect::Open() {
  count_ = 0;
  cursor_ = 0;
  viewing_ = false;
  panel_->ClearRows();
  panel_->SetHeadingAscii("Class trial results");
  panel_->SetFooterAscii("Decide: View   Cancel: Back");
  for (DataTableRow row = ChapterTable::FirstRow(); row.IsValid() && count_ < kMaxChapters; row.Next()) {
    const char* label = ChapterTable::GetLabel(row);
    if (!ChapterTable::HasScoreScreen(row) || SaveData::HasChapterTrialResult(label) == 0) continue;
    chapters_[count_++] = label;
    panel_->AddRow(ChapterTable::GetDisplayName(row));
  }
  panel_->SetCursor(cursor_);
  panel_->SetVisible(true);
  panel_->Post();
  ReportTitleEvent(count_ == 1 ? "title: chapter selection, 1 chapter" : "title: chapter selection, more chapters");
}

int32_t TitleChapterSelect::Step(const MenuPadInput& input) {
  if (viewing_) {
    if (!GetViewer().Step()) return kRunning;
    viewing_ = false;
    panel_->SetVisible(true);
    panel_->Post();
    ReportTitleEvent("title: back from the saved trial result");
    return kRunning;
  }
  if (input.cancel || count_ == 0) {
    panel_->SetVisible(false);
    panel_->Post();
    ReportTitleEvent("title: chapter selection closed");
    return kClosed;
  }
  if (MoveMenuCursor(input, &panel_->state(), 0, count_, &cursor_)) {
    panel_->SetCursor(cursor_);
    panel_->Post();
  }
  if (!input.decide) return kRunning;
  KtLog(KtLogLevel::kInfo, "title: the saved trial result of %s", chapters_[cursor_]);
  // The result screen has the whole screen meanwhile.
  panel_->SetVisible(false);
  panel_->Post();
  GetViewer().Open(chapters_[cursor_]);
  viewing_ = true;
  return kRunning;
}
