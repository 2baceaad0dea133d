#include "menus/gallery_screen.h"

#include <cstdio>

#include "kernel/log.h"
#include "media/game_movie.h"
#include "media/game_sound_manager.h"
#include "media/media_install.h"
#include "menus/extra_artwork_details.h"
#include "menus/extra_sound_view.h"
#include "menus/menu_text_panel.h"
#include "save/movie_entry.h"
#include "tables/character_tables.h"
#include "tables/gallery_tables.h"

namespace {

constexpr const char* kLockedLabel = "? ? ?";

// What the player can act on, for scripted input that waits for it, and for the verbose log.
void Report(const char* event) {
  KtMediaReport(event);
}

// The event and intimacy-event galleries replay a scene, which is not part of
// the front end yet: opening an entry marks it seen and says what it would play.
class EventGalleryScreen final : public GalleryScreen {
 public:
  EventGalleryScreen() : GalleryScreen("EventGalleryScreen", "Event gallery", ExtraCommonList::kEvent) {}
  void OnOpen(const ExtraCommonList::Entry& entry) override {
    const DataTableRow row = EventGalleryTable::FindRow(entry.label);
    KtLog(KtLogLevel::kInfo, "event gallery: %s (script %s at %s)", entry.label,
          row ? EventGalleryTable::GetScriptFile(row) : "-", row ? EventGalleryTable::GetStartLabel(row) : "-");
  }
};

// An entry's movie plays over the hidden list, as the story plays one:
// prepared, started once ready, cut short by cancel, released, and the list
// comes back once the movie's task has gone. A movie that cannot be prepared
// leaves the list as it was (logged).
class MovieGalleryScreen final : public GalleryScreen {
 public:
  MovieGalleryScreen() : GalleryScreen("MovieGalleryScreen", "Movie gallery", ExtraCommonList::kMovie) {}
  ~MovieGalleryScreen() override { OnRelease(); }

  // Scripted input picks a movie by its label: "movie gallery: cursor on MOVIE_90".
  void OnCursor(const ExtraCommonList::Entry& entry) override {
    char event[96];
    std::snprintf(event, sizeof(event), "movie gallery: cursor on %s", entry.label != nullptr ? entry.label : "-");
    Report(event);
  }

  void OnOpen(const ExtraCommonList::Entry& entry) override {
    const DataTableRow row = MovieGalleryTable::FindRow(entry.label);
    KtLog(KtLogLevel::kInfo, "movie gallery: %s (file %s)", entry.label,
          row ? MovieGalleryTable::GetFileName(row) : "-");
    if (IsMovieIdle() == 0 || !PrepareMovieEntry(entry.label)) return;
    panel().SetVisible(false);
    panel().Post();
    step_ = kPreparing;
  }

  bool StepView(const MenuPadInput& input) override {
    if (step_ == kNone) return false;
    UpdateMovie();
    switch (step_) {
      case kPreparing:
        if (IsMoviePrepared()) {
          StartMovie();
          step_ = kPlaying;
          Report("movie gallery: playing");
        } else if (IsMovieFinished()) {
          step_ = kEnding;  // released before it was ever ready
        }
        break;
      case kPlaying:
        if (input.cancel) {
          StopMovie();
          step_ = kEnding;
        } else if (IsMovieFinished()) {
          step_ = kEnding;
        }
        break;
      case kEnding:
        if (!IsMovieFinished()) break;
        ReleaseMovie();
        step_ = kReleasing;
        break;
      default:
        if (IsMovieIdle() == 0) break;
        step_ = kNone;
        panel().SetVisible(true);
        panel().Post();
        Report("movie gallery: back to the list");
        break;
    }
    return true;
  }

  void OnRelease() override {
    if (step_ == kNone) return;
    if (step_ == kPlaying) StopMovie();
    if (step_ != kReleasing) ReleaseMovie();
    step_ = kNone;
  }

 private:
  enum Step : int32_t { kNone, kPreparing, kPlaying, kEnding, kReleasing };
  Step step_ = kNone;
};

class ShinmitsuEventScreen final : public GalleryScreen {
 public:
  ShinmitsuEventScreen() : GalleryScreen("ShinmitsuEventScreen", "Intimacy events", ExtraCommonList::kShinmitsu) {}
  void OnOpen(const ExtraCommonList::Entry& entry) override {
    const DataTableRow row = ShinmitsuEventTable::FindRow(entry.label);
    KtLog(KtLogLevel::kInfo, "intimacy events: %s (script %s at %s)", entry.label,
          row ? ShinmitsuEventTable::GetScriptFile(row) : "-", row ? ShinmitsuEventTable::GetStartLabel(row) : "-");
  }
};

// An artwork opens its details; cancel there goes back to the list.
class ArtworkGalleryScreen final : public GalleryScreen {
 public:
  ArtworkGalleryScreen() : GalleryScreen("ArtWorkGalleryScreen", "Artwork gallery", ExtraCommonList::kArtwork) {}
  ~ArtworkGalleryScreen() override { delete details_; }
  void OnOpen(const ExtraCommonList::Entry& entry) override {
    if (details_ == nullptr) details_ = new ExtraArtworkDetails;
    details_->Open(entry);
  }
  bool StepView(const MenuPadInput& input) override {
    if (details_ == nullptr || !details_->IsOpen()) return false;
    details_->Step(input);
    return true;
  }
  void OnRelease() override {
    if (details_ != nullptr) details_->Close();
  }

 private:
  ExtraArtworkDetails* details_ = nullptr;
};

// A tune plays while the player stays; the sound view names it.
class SoundGalleryScreen final : public GalleryScreen {
 public:
  SoundGalleryScreen() : GalleryScreen("SoundGalleryScreen", "Sound gallery", ExtraCommonList::kSound) {}
  void OnOpen(const ExtraCommonList::Entry& entry) override {
    if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->PlayBgm(entry.label, 1.0f, 0, 0);
    if (ExtraSoundView* view = ExtraSoundView::GetInstance()) view->SetPlaying(entry.label);
    playing_ = true;
  }
  void OnRelease() override {
    if (!playing_) return;
    if (GameSoundManager* sound = GameSoundManager::GetInstance()) sound->StopBgm(30);
    if (ExtraSoundView* view = ExtraSoundView::GetInstance()) view->SetPlaying(nullptr);
    playing_ = false;
  }

 private:
  bool playing_ = false;
};

}  // namespace

GalleryScreen* GalleryScreen::Create(int32_t list_kind) {
  switch (list_kind) {
    case ExtraCommonList::kEvent:
      return new EventGalleryScreen;
    case ExtraCommonList::kMovie:
      return new MovieGalleryScreen;
    case ExtraCommonList::kArtwork:
      return new ArtworkGalleryScreen;
    case ExtraCommonList::kSound:
      return new SoundGalleryScreen;
    case ExtraCommonList::kShinmitsu:
      return new ShinmitsuEventScreen;
    default:
      return nullptr;
  }
}

GalleryScreen::GalleryScreen(const char* task_name, const char* heading, int32_t list_kind)
    : panel_(new MenuTextPanel(task_name)), heading_(heading), list_kind_(list_kind) {}

GalleryScreen::~GalleryScreen() { delete panel_; }

void GalleryScreen::Fill() {
  panel_->ClearRows();
  panel_->SetHeadingAscii(heading_);
  panel_->SetTop(160.0f);
  const ExtraCommonList* list = ExtraCommonList::GetInstance();
  const int32_t count = list != nullptr ? list->count() : 0;
  for (int32_t i = 0; i < count; ++i) {
    const ExtraCommonList::Entry* entry = list->entry(i);
    if (!entry->unlocked) {
      panel_->AddRowAscii(kLockedLabel);
    } else if (entry->name != nullptr && entry->name[0] != 0) {
      panel_->AddRow(entry->name);
    } else {
      panel_->AddRowAscii(entry->label);
    }
  }
  if (count == 0) panel_->AddRowAscii("(nothing yet)");
  panel_->SetCursor(count > 0 ? cursor_ : -1);
  // The sound gallery's hints are the button guide's (CommonGuide).
  if (list_kind_ != ExtraCommonList::kSound) panel_->SetFooterAscii("Decide: open    Cancel: back");
}

void GalleryScreen::Start(int32_t entry) {
  const ExtraCommonList* list = ExtraCommonList::GetInstance();
  const int32_t count = list != nullptr ? list->count() : 0;
  cursor_ = entry >= 0 && entry < count ? entry : 0;
  started_ = true;
  Fill();
  panel_->SetVisible(true);
  panel_->Post();
  char event[64];
  std::snprintf(event, sizeof(event), "gallery: %s open", heading_);
  Report(event);
  if (count > 0) OnCursor(*list->entry(cursor_));
}

int32_t GalleryScreen::Step(const MenuPadInput& input) {
  if (!started_) return 0;
  if (StepView(input)) return 0;
  if (input.cancel) return 1;
  ExtraCommonList* list = ExtraCommonList::GetInstance();
  const int32_t count = list != nullptr ? list->count() : 0;
  if (input.decide && count > 0) {
    const ExtraCommonList::Entry* entry = list->entry(cursor_);
    if (entry->unlocked) {
      list->MarkViewed(cursor_);
      opened_ = cursor_;
      OnOpen(*entry);
    }
    return 0;
  }
  if (MoveMenuCursor(input, &panel_->state(), 0, count, &cursor_)) {
    panel_->SetCursor(cursor_);
    panel_->Post();
    OnCursor(*list->entry(cursor_));
  }
  return 0;
}

void GalleryScreen::Release() {
  OnRelease();
  started_ = false;
  panel_->SetVisible(false);
  panel_->Post();
}
