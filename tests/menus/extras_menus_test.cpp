// The title and extras menus, the galleries' shared list and screens, and
// the extras background, driven frame by frame with menu input.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "flash/game_flash_manager.h"
#include "kernel/task_server.h"
#include "media/game_movie.h"
#include "media/movie_decoder.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_common_list.h"
#include "menus/extra_menu.h"
#include "menus/gallery_screen.h"
#include "menus/menu_keys.h"
#include "menus/menu_pad_input.h"
#include "menus/title_menu.h"
#include "platform/file.h"
#include "platform/file_memory.h"
#include "save/save_table_fixture.h"
#include "support/holding_poster.h"
#include "tables/gallery_tables.h"

namespace {

using q7test::Drive;
using q7test::Key;

int g_quits = 0;

TEST(TitleMenuTest, EntriesReportTheirItemsOrAStoryStart) {
  struct Case {
    int32_t open_item;  // the title cursor's item
    const char* keys;
    int32_t report;
    int32_t item;
    int32_t quits;
  };
  const Case cases[] = {
      {0, "D", TitleMenu::kStoryStart, TitleMenu::kItemNewGame, 0},
      {0, "dD", TitleMenu::kItemChosen, TitleMenu::kItemExtras, 0},
      {TitleMenu::kItemExtras, "D", TitleMenu::kItemChosen, TitleMenu::kItemExtras, 0},  // reopens on extras
      {0, "uD", TitleMenu::kRunning, TitleMenu::kItemEndGame, 1},                        // wraps to the last
      {TitleMenu::kItemEndGame, "dD", TitleMenu::kStoryStart, TitleMenu::kItemNewGame, 0},
      {42, "..D", TitleMenu::kStoryStart, TitleMenu::kItemNewGame, 0},  // unknown item: the first entry
  };
  TitleMenu::SetQuitHandler([] { ++g_quits; });
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open_item) + " " + c.keys);
    g_quits = 0;
    TitleMenu menu;
    EXPECT_EQ(menu.Step(Key('D')), TitleMenu::kRunning);  // nothing before it opens
    menu.Open(1, c.open_item);
    EXPECT_EQ(Drive(menu, c.keys), c.report);
    EXPECT_EQ(menu.GetItem(), c.item);
    EXPECT_EQ(g_quits, c.quits);
    if (c.report == TitleMenu::kStoryStart) {
      EXPECT_STREQ(menu.GetScriptName(), "chap0/prologue_top");
    }
    // Once the player has chosen, the menu takes no more input (end game
    // waits for the program to stop it).
    EXPECT_EQ(Drive(menu, "D"), TitleMenu::kRunning);
    EXPECT_EQ(g_quits, c.quits);
  }
  TitleMenu::SetQuitHandler(nullptr);
}

TEST(ExtraMenuTest, EntriesAreTheirTypesAndCancelGoesBack) {
  struct Case {
    int32_t open_item;
    const char* keys;
    int32_t report;
    int32_t type;
  };
  const Case cases[] = {
      {0, "D", ExtraMenu::kEntryChosen, ExtraMenu::kEventGallery},
      {0, "dddD", ExtraMenu::kEntryChosen, ExtraMenu::kSoundGallery},
      {0, "uD", ExtraMenu::kEntryChosen, ExtraMenu::kShinmitsuEvent},
      {ExtraMenu::kCasino, "D", ExtraMenu::kEntryChosen, ExtraMenu::kCasino},
      {ExtraMenu::kShinmitsuEvent, "dD", ExtraMenu::kEntryChosen, ExtraMenu::kEventGallery},
      {9, "D", ExtraMenu::kEntryChosen, ExtraMenu::kEventGallery},
      {3, "ddC", ExtraMenu::kBack, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.open_item) + " " + c.keys);
    ExtraMenu menu;
    menu.Open(c.open_item, 1);
    EXPECT_EQ(menu.value(), 1);
    EXPECT_EQ(Drive(menu, c.keys), c.report);
    EXPECT_EQ(menu.GetEntryType(), c.type);
  }
}

TEST(ExtraCommonBgTest, APackageThatFailsEndsTheLoadAsReady) {
  q7test::HoldingPoster poster;
  KtSetWindowCommandPoster(&poster);
  GameFlashManager* flash = GameFlashManager::Create();
  ExtraCommonBg* bg = ExtraCommonBg::Create();
  EXPECT_EQ(ExtraCommonBg::Create(), bg);
  bg->LoadIndex(2);
  EXPECT_STREQ(bg->path(), "flash/gallery/program/g_bg_image/g_bg_02.ktc");
  EXPECT_FALSE(bg->IsReady());
  bg->Update();
  EXPECT_FALSE(bg->IsReady());  // the load is not known before the window frame
  for (int32_t frame = 0; frame < 3 && !bg->IsReady(); ++frame) {
    poster.RunAll();
    flash->Update();
    bg->Update();
  }
  EXPECT_TRUE(bg->IsReady());
  EXPECT_TRUE(bg->failed());
  // The failed slot is let go; showing and the casino's labels do nothing.
  bg->Show();
  bg->PlayLabel("fl_stop");
  EXPECT_STREQ(bg->label(), "fl_stop");
  for (int32_t frame = 0; frame < 6; ++frame) {
    poster.RunAll();
    flash->Update();
  }
  EXPECT_EQ(flash->GetLiveCount(), 0);
  ExtraCommonBg::Delete();
  EXPECT_EQ(ExtraCommonBg::GetInstance(), nullptr);
  GameFlashManager::Destroy();

  // Without a flash manager nothing can be asked for: ready at once.
  bg = ExtraCommonBg::Create();
  bg->Load();
  EXPECT_TRUE(bg->IsReady());
  EXPECT_TRUE(bg->failed());
  EXPECT_GE(bg->index(), 0);
  EXPECT_LT(bg->index(), ExtraCommonBg::kBackgroundCount);
  ExtraCommonBg::Delete();
  KtSetWindowCommandPoster(nullptr);
}

class GalleryTest : public q7test::SaveTableTest {
 protected:
  void SetUp() override {
    SaveTableTest::SetUp();
    Load(ArtworkTable::Get(resident_), 1, {{"art_a", 0}, {"art_b", 1}, {"art_c", 2}});
    Load(EventGalleryTable::Get(resident_), 1, {{"ev_a", 0}});
    list_ = ExtraCommonList::Create();
    list_->Load();
  }
  void TearDown() override {
    ExtraCommonList::Delete();
    SaveTableTest::TearDown();
  }
  ExtraCommonList* list_ = nullptr;
};

TEST_F(GalleryTest, OpeningANewEntryClearsItsMarkAndRaisesTheChangedFlag) {
  SaveData::UnlockArtwork("art_a");
  SaveData::UnlockArtwork("art_c");
  SaveData::ClearArtworkNew("art_a");
  list_->Open(ExtraCommonList::kArtwork, 0);
  ASSERT_EQ(list_->count(), 3);
  EXPECT_TRUE(list_->entry(0)->unlocked);
  EXPECT_FALSE(list_->entry(0)->is_new);
  EXPECT_FALSE(list_->entry(1)->unlocked);
  EXPECT_TRUE(list_->entry(2)->is_new);

  GalleryScreen* screen = GalleryScreen::Create(ExtraCommonList::kArtwork);
  screen->Start(0);
  // An old entry, then the locked one: neither changes the marks.
  EXPECT_EQ(Drive(*screen, "D" "D" "dD"), 0);  // open art_a, close its details, locked art_b
  EXPECT_EQ(screen->opened(), 0);
  EXPECT_EQ(SaveData::IsArtworkViewed("art_a"), 1);
  EXPECT_EQ(SaveData::IsArtworkViewed("art_b"), 0);
  EXPECT_EQ(list_->GetChangedFlag(), 0);
  // The new one: viewed, its mark cleared, the list changed.
  EXPECT_EQ(Drive(*screen, "dD"), 0);
  EXPECT_EQ(screen->opened(), 2);
  EXPECT_EQ(SaveData::IsArtworkNew("art_c"), 0);
  EXPECT_EQ(list_->GetChangedFlag(), 1);
  // Cancel closes the details first, then leaves the gallery.
  EXPECT_EQ(Drive(*screen, "C"), 0);
  EXPECT_NE(Drive(*screen, "C"), 0);
  screen->Release();
  delete screen;
  // The list opens afresh for the next gallery.
  list_->Open(ExtraCommonList::kEvent, 0);
  EXPECT_EQ(list_->count(), 1);
  EXPECT_EQ(list_->GetChangedFlag(), 0);
}

TEST_F(GalleryTest, EveryGalleryLeavesOnCancelEvenWithAnEmptyList) {
  for (int32_t kind = 0; kind < ExtraCommonList::kKindCount; ++kind) {
    SCOPED_TRACE(kind);
    list_->Open(kind, 0);
    GalleryScreen* screen = GalleryScreen::Create(kind);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->list_kind(), kind);
    EXPECT_EQ(screen->Step(Key('C')), 0);  // not started yet
    screen->Start(0);
    EXPECT_EQ(Drive(*screen, "dDuD"), 0);
    EXPECT_NE(Drive(*screen, "C"), 0);
    screen->Release();
    delete screen;
  }
  EXPECT_EQ(GalleryScreen::Create(5), nullptr);
}

TEST_F(GalleryTest, ThePrizeOfTheMachineIsTheFirstLockedRow) {
  SaveData::UnlockEventGallery("ev_a");
  SaveData::UnlockArtwork("art_a");
  int32_t kind = -1;
  EXPECT_STREQ(ExtraCommonList::UnlockFirstLocked(&kind), "art_b");
  EXPECT_EQ(kind, ExtraCommonList::kArtwork);
  EXPECT_EQ(SaveData::IsArtworkNew("art_b"), 1);
  EXPECT_STREQ(ExtraCommonList::UnlockFirstLocked(&kind), "art_c");
  EXPECT_EQ(ExtraCommonList::UnlockFirstLocked(&kind), nullptr);
}

TEST(MenuPadInputTest, CursorWrapsBothWays) {
  int32_t cursor = 0;
  EXPECT_TRUE(MoveMenuCursor(Key('u'), 3, &cursor));
  EXPECT_EQ(cursor, 2);
  EXPECT_TRUE(MoveMenuCursor(Key('d'), 3, &cursor));
  EXPECT_EQ(cursor, 0);
  EXPECT_FALSE(MoveMenuCursor(Key('D'), 3, &cursor));
  EXPECT_FALSE(MoveMenuCursor(Key('d'), 0, &cursor));
  EXPECT_EQ(ReadMenuPadInput(nullptr).decide, false);
}

}  // namespace

namespace {

// A movie decoder that plays until it has stepped `frames` times.
class StepsDecoder : public KtMovieDecoder {
 public:
  static inline int32_t frames = 0;
  bool Open(const char*) override { return true; }
  void Start() override {}
  bool Step() override { return ++steps_ < frames; }
  void Stop() override {}

 private:
  int32_t steps_ = 0;
};

class MovieGalleryTest : public GalleryTest {
 protected:
  void SetUp() override {
    GalleryTest::SetUp();
    ResetMovieForTest();
    q7test::ResidentTableBuilder builder(MovieGalleryTable::Get(resident_)->GetInfo());
    builder.Type("セーブNo", "u16").Type("ファイル名", "ASCII");
    builder.Row({{"ラベル", {"mv_a"}}, {"セーブNo", {"0"}}, {"ファイル名", {"movie/movie_90.mp4"}}});
    builder.Row({{"ラベル", {"mv_b"}}, {"セーブNo", {"1"}}, {"ファイル名", {"movie/missing.mp4"}}});
    KeepAndLoad(MovieGalleryTable::Get(resident_), builder.Build());
    files_.AddFile("movie/movie_90.mp4", {1, 2, 3});
    SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new StepsDecoder(); });
    SaveData::UnlockMovieGallery("mv_a");
    SaveData::UnlockMovieGallery("mv_b");
    list_->Open(ExtraCommonList::kMovie, 0);
    screen_ = GalleryScreen::Create(ExtraCommonList::kMovie);
    screen_->Start(0);
  }
  void TearDown() override {
    screen_->Release();
    delete screen_;
    tasks_.DeleteDeadTasks();
    SetMovieDecoderFactory(nullptr);
    ResetMovieForTest();
    GalleryTest::TearDown();
  }
  // One window frame of the movie's task, then the gallery's logic frame.
  int32_t Frame(const MenuPadInput& input = {}) {
    tasks_.RunPhase1();
    tasks_.DeleteDeadTasks();
    return screen_->Step(input);
  }
  // Frames until the list is back (the movie's task gone), at most `limit`.
  int32_t FramesToTheList(int32_t limit) {
    for (int32_t n = 1; n <= limit; ++n) {
      EXPECT_EQ(Frame(), 0);
      if (GetMovieState() == MovieState::kIdle && IsMovieIdle() == 1 && Frame(Key('C')) != 0) return n;
    }
    return -1;
  }

  platform::MemoryFileSystem files_;
  platform::ScopedFileSystem scoped_{&files_};
  KtTaskServer tasks_;
  GalleryScreen* screen_ = nullptr;
};

// Decide plays the entry's movie to its end (the list hidden meanwhile),
// then the list takes the input again: cancel leaves the gallery.
TEST_F(MovieGalleryTest, AnEntryPlaysItsMovieThenTheListComesBack) {
  StepsDecoder::frames = 30;
  EXPECT_EQ(Frame(Key('D')), 0);
  EXPECT_EQ(GetMovieState(), MovieState::kPreparing);
  EXPECT_EQ(SaveData::IsMovieGalleryViewed("mv_a"), 1);
  int32_t played = 0;
  for (; played < 100 && GetMovieState() != MovieState::kFinished; ++played) {
    EXPECT_EQ(Frame(Key('D')), 0);  // a decide while it plays does nothing
    if (played == 5) {
      EXPECT_EQ(GetMovieState(), MovieState::kPlaying);
    }
  }
  EXPECT_GE(played, 29);
  EXPECT_GT(FramesToTheList(10), 0);
}

// Cancel cuts the movie short and comes back to the list, not out of the
// gallery; a second cancel leaves it.
TEST_F(MovieGalleryTest, CancelStopsTheMovieNotTheGallery) {
  StepsDecoder::frames = 100000;
  EXPECT_EQ(Frame(Key('D')), 0);
  for (int32_t i = 0; i < 10; ++i) EXPECT_EQ(Frame(), 0);
  ASSERT_EQ(GetMovieState(), MovieState::kPlaying);
  EXPECT_EQ(Frame(Key('C')), 0);
  EXPECT_NE(GetMovieState(), MovieState::kPlaying);
  EXPECT_GT(FramesToTheList(10), 0);
}

// A movie whose file is missing ends at once: the list comes back.
TEST_F(MovieGalleryTest, AMissingMovieGivesTheListBack) {
  StepsDecoder::frames = 100000;
  EXPECT_EQ(Frame(Key('d')), 0);  // down to mv_b
  EXPECT_EQ(Frame(Key('D')), 0);
  EXPECT_EQ(GetMovieState(), MovieState::kPreparing);
  EXPECT_GT(FramesToTheList(10), 0);
}

}  // namespace
