// The save and load flows end to end: SaveData's entry points, the save/load
// screen and its slot manager over the storefront stand-in's remote storage
// on the in-memory disk.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "media/game_sound_manager.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/menu_keys.h"
#include "menus/save_load_screen.h"
#include "menus/title_menu.h"
#include "platform/file_memory.h"
#include "platform/storefront.h"
#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "shell/loading_screen.h"
#include "support/job_server_fixture.h"
#include "support/log_capture.h"
#include "support/storefront_fixture.h"

namespace {

using platform::MemoryFileFaults;
using platform::MemoryFileSystem;

constexpr const char kRemote[] = "/home/tester/.local/share/briselvekto-q7/remote/";

std::string PathOf(int32_t slot, int32_t demo = 0) { return std::string(kRemote) + GetSaveFileName(slot, demo); }

platform::StorefrontOptions Options() { return q7test::TesterStorefrontOptions(); }

// One run of the game: the storefront, SaveData with a new game, the loading
// screen and the save/load screen as the start-up makes them. Its end is the
// player quitting; a new Game over the same disk is the next start.
class Game {
 public:
  explicit Game(bool storefront = true) {
    EnsureTestJobServer();
    if (storefront) {
      EXPECT_TRUE(platform::StartStorefront(Options()));
    }
    CreateSaveData();
    SaveData::InitNewGame();
    LoadingScreen::Create();
    screen_ = SaveLoadScreen::Create();
    screen_->ResetForStartUp();
  }
  ~Game() {
    SaveLoadScreen::Destroy();
    LoadingScreen::Destroy();
    SaveData::Destroy();
    platform::StopStorefront();
  }

  SaveLoadScreen& screen() { return *screen_; }
  SaveImage& live() { return SaveData::GetInstance()->live; }

  // Logic frames (the screen's update; the window thread's callback pump)
  // while the flow works on its own, that is until it ends or waits in the
  // slot list. Returns the frames run.
  int32_t RunFlow() {
    int32_t frames = 0;
    while (screen_->IsBusy() && screen_->GetScreenState() != SaveLoadScreen::kScreenStateChoosing) {
      screen_->Update();
      if (platform::Storefront* storefront = platform::RunningStorefront()) storefront->Pump().Run();
      if (++frames > 1000) std::this_thread::sleep_for(std::chrono::microseconds(50));
      if (frames > 2000000) {
        ADD_FAILURE() << "the flow does not end";
        break;
      }
    }
    return frames;
  }

 private:
  SaveLoadScreen* screen_ = nullptr;
};

// The pad the screen's list reads, pressed for one update of the screen.
class ListPad {
 public:
  explicit ListPad(Game& game) : game_(game) { PadInputManager::Create()->SetPad(&pad_); }
  ~ListPad() { PadInputManager::Destroy(); }
  KtPad& pad() { return pad_; }
  void Press(uint32_t buttons) {
    pad_.SetButtons(buttons, buttons);
    game_.screen().Update();
    pad_.SetButtons(0, 0);
  }

 private:
  Game& game_;
  KtPad pad_{0};
};

// A save through the slot list into `slot`; the frames the write took.
int32_t SaveInto(Game& game, int32_t slot) {
  SaveData::BeginSave();
  game.RunFlow();
  EXPECT_TRUE(game.screen().ChooseSlot(slot));
  const int32_t frames = game.RunFlow();
  EXPECT_EQ(SaveData::PollSave(), 1);
  return frames;
}

void MarkImage(SaveImage* image, uint8_t seed) {
  image->medals = seed;
  image->bgm_volume = 3;
  image->se_volume = 2;
  image->voice_volume = 9;
  for (size_t i = 0; i < sizeof(image->bonus_block); ++i) image->bonus_block[i] = static_cast<uint8_t>(i * 7 + seed);
}

TEST(SaveLoadFlowTest, SaveQuitStartAgainAndLoadGivesTheSameImage) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  auto saved = std::make_unique<SaveImage>();
  {
    Game game;
    MarkImage(&game.live(), 123);
    SaveData::BeginSave();
    EXPECT_EQ(SaveData::PollSave(), 0);  // busy: the scan runs, the loading screen waits its delay
    EXPECT_EQ(LoadingScreen::GetInstance()->GetKind(), 1);
    EXPECT_TRUE(LoadingScreen::IsActive());
    game.RunFlow();
    ASSERT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
    EXPECT_FALSE(LoadingScreen::IsActive());
    EXPECT_EQ(SaveData::PollSave(), 0);  // the player has not chosen yet
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_EQ(game.screen().HasData(slot), 0);
    ASSERT_TRUE(game.screen().ChooseSlot(7));
    EXPECT_EQ(LoadingScreen::GetInstance()->GetKind(), 4);  // at once while writing
    EXPECT_TRUE(LoadingScreen::IsActive());
    EXPECT_GE(game.RunFlow(), SaveLoadScreen::kMinWritingFrames);
    EXPECT_FALSE(LoadingScreen::IsActive());
    EXPECT_EQ(SaveData::PollSave(), 1);
    EXPECT_EQ(SaveData::LastSaveSucceeded(), 1);
    EXPECT_EQ(SaveData::GetCurrentSlot(), 7);
    EXPECT_EQ(game.screen().GetMessage(), "");
    EXPECT_EQ(game.live().format_version, SaveImage::kFormatVersion);
    std::memcpy(saved.get(), &game.live(), sizeof(SaveImage));
  }
  disk.Restart();
  {
    Game game;
    GameSoundManager::GetInstance()->SetBgmMasterVolume(1.0f);
    EXPECT_NE(std::memcmp(&game.live(), saved.get(), sizeof(SaveImage)), 0);
    SaveData::OpenLoadScreen();
    game.RunFlow();
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_EQ(game.screen().HasData(slot), slot == 7 ? 1 : 0);
    ASSERT_NE(game.screen().GetListHeader(7), nullptr);
    EXPECT_EQ(game.screen().GetListHeader(7)->medals, 123);
    EXPECT_FALSE(game.screen().ChooseSlot(6));  // empty: nothing to load
    ASSERT_TRUE(game.screen().ChooseSlot(7));
    EXPECT_EQ(SaveData::PollLoadScreen(), 0);
    game.RunFlow();
    EXPECT_EQ(SaveData::PollLoadScreen(), 1);
    EXPECT_EQ(SaveData::WasLoaded(), 1);
    EXPECT_EQ(std::memcmp(&game.live(), saved.get(), sizeof(SaveImage)), 0);
    EXPECT_EQ(SaveData::GetCurrentSlot(), 7);
    const GameSoundManager* sound = GameSoundManager::GetInstance();
    EXPECT_FLOAT_EQ(sound->GetBgmMasterVolume(), 0.3f);
    EXPECT_FLOAT_EQ(sound->GetJingleMasterVolume(), 0.2f);
    EXPECT_FLOAT_EQ(sound->GetSeMasterVolume(), 0.2f);
    EXPECT_FLOAT_EQ(sound->GetVoiceMasterVolume(), 0.9f);

    // The demo edition's files are others; a demo load takes only the flag.
    std::vector<uint8_t> file;
    ASSERT_TRUE(disk.GetFile(PathOf(7), &file));
    disk.AddFile(PathOf(4, 1), file);
    MarkImage(&game.live(), 55);
    auto before = std::make_unique<SaveImage>(game.live());
    SaveData::OpenDemoLoadScreen();
    game.RunFlow();
    EXPECT_EQ(game.screen().IsDemo(), 1);
    for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_EQ(game.screen().HasData(slot), slot == 4 ? 1 : 0);
    ASSERT_TRUE(game.screen().ChooseSlot(4));
    game.RunFlow();
    EXPECT_EQ(SaveData::PollDemoLoadScreen(), 1);
    EXPECT_EQ(SaveData::WasLoaded(), 1);
    EXPECT_EQ(std::memcmp(&game.live(), before.get(), sizeof(SaveImage)), 0);
    EXPECT_EQ(SaveData::GetCurrentSlot(), 7);
  }
  GameSoundManager::Destroy();
}

// Backing out of the list writes nothing; the save to the current slot skips
// the list, and is the whole save flow while there is no current slot.
TEST(SaveLoadFlowTest, CancelAndTheSaveToTheCurrentSlot) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  Game game;
  SaveData::BeginSaveToCurrentSlot();  // no current slot yet: the save screen
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateScanning);
  game.RunFlow();
  ASSERT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [] { SaveData::OpenLoadScreen(); });
  EXPECT_NE(log.find("refused"), std::string::npos) << log;  // one flow at a time
  EXPECT_EQ(game.screen().GetMode(), SaveLoadFlows::kModeSave);
  EXPECT_TRUE(game.screen().Cancel());
  EXPECT_FALSE(game.screen().IsBusy());
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 0);
  EXPECT_EQ(SaveData::GetCurrentSlot(), -1);
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_FALSE(disk.HasFile(PathOf(slot))) << slot;

  MarkImage(&game.live(), 1);
  SaveInto(game, 12);
  ASSERT_EQ(SaveData::GetCurrentSlot(), 12);
  MarkImage(&game.live(), 2);
  SaveData::BeginSaveToCurrentSlot();
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateWriting);  // no scan, no list
  EXPECT_EQ(LoadingScreen::GetInstance()->GetKind(), 4);
  EXPECT_GE(game.RunFlow(), SaveLoadScreen::kMinWritingFrames);
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 1);
  std::vector<uint8_t> file;
  ASSERT_TRUE(disk.GetFile(PathOf(12), &file));
  ASSERT_EQ(file.size(), kSaveFileSize);
  EXPECT_EQ(std::memcmp(file.data() + kSaveSlotHeaderSize, &game.live(), sizeof(SaveImage)), 0);
  for (int32_t slot = 0; slot < kSaveSlotCount; ++slot) EXPECT_EQ(disk.HasFile(PathOf(slot)), slot == 12) << slot;
}

// A damaged save is refused with a message on the screen and in the log; the
// live image, the current slot and the file stay as they were, the flow ends.
TEST(SaveLoadFlowTest, DamagedSavesAreRefusedWithAMessage) {
  std::vector<uint8_t> good;
  {
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    Game game;
    SaveInto(game, 9);
    ASSERT_TRUE(disk.GetFile(PathOf(9), &good));
  }
  auto with_image_word = [&](size_t offset, const void* value, size_t size) {
    std::vector<uint8_t> file = good;
    std::memcpy(file.data() + kSaveSlotHeaderSize + offset, value, size);
    return file;
  };
  const int32_t version = 7;
  const uint16_t costume = 128;
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    const char* reason;
  };
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const Case cases[] = {
      {"cut", std::vector<uint8_t>(good.begin(), good.begin() + 200000), "200000 bytes"},
      {"wrong size", longer, "longer than"},
      {"format version", with_image_word(offsetof(SaveImage, format_version), &version, 4), "format version"},
      {"index out of range", with_image_word(offsetof(SaveImage, worn_costume), &costume, 2), "worn costume"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    disk.AddFile(PathOf(9), c.file);
    Game game;
    MarkImage(&game.live(), 77);
    auto before = std::make_unique<SaveImage>(game.live());
    SaveData::OpenLoadScreen();
    game.RunFlow();
    ASSERT_EQ(game.screen().HasData(9), 1);
    ASSERT_TRUE(game.screen().ChooseSlot(9));
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { game.RunFlow(); });
    EXPECT_FALSE(game.screen().IsBusy());
    const std::string& message = game.screen().GetMessage();
    EXPECT_NE(message.find("slot 9 cannot be loaded"), std::string::npos) << message;
    EXPECT_NE(message.find(c.reason), std::string::npos) << message;
    EXPECT_NE(log.find(message), std::string::npos) << log;
    EXPECT_EQ(SaveData::PollLoadScreen(), 1);
    EXPECT_EQ(SaveData::WasLoaded(), 0);
    EXPECT_EQ(SaveData::GetCurrentSlot(), -1);
    EXPECT_EQ(std::memcmp(&game.live(), before.get(), sizeof(SaveImage)), 0);
    std::vector<uint8_t> after;
    ASSERT_TRUE(disk.GetFile(PathOf(9), &after));
    EXPECT_EQ(after, c.file);
  }
}

// A save whose volumes or speeds lie outside their caps loads, clamped, with
// one log line naming the file and the changes.
TEST(SaveLoadFlowTest, OptionsOutsideTheirCapsLoadClamped) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  std::vector<uint8_t> file;
  {
    Game game;
    SaveInto(game, 4);
    ASSERT_TRUE(disk.GetFile(PathOf(4), &file));
  }
  const uint16_t volume = 11;
  const uint16_t speed = 0;
  std::memcpy(file.data() + kSaveSlotHeaderSize + offsetof(SaveImage, bgm_volume), &volume, 2);
  std::memcpy(file.data() + kSaveSlotHeaderSize + offsetof(SaveImage, cursor_speed), &speed, 2);
  disk.AddFile(PathOf(4), file);
  Game game;
  SaveData::OpenLoadScreen();
  game.RunFlow();
  ASSERT_TRUE(game.screen().ChooseSlot(4));
  const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { game.RunFlow(); });
  EXPECT_EQ(SaveData::PollLoadScreen(), 1);
  EXPECT_EQ(SaveData::WasLoaded(), 1);
  EXPECT_EQ(game.live().bgm_volume, 10);
  EXPECT_EQ(game.live().cursor_speed, 1);
  EXPECT_NE(log.find("SAVE-DATA04.dat: options outside their caps clamped: BGM volume 11 -> 10, cursor speed 0 -> 1"),
            std::string::npos)
      << log;
  EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
}

// A save that fails leaves the success flag 0 (after an earlier success), the
// current slot as it was and a message naming why.
TEST(SaveLoadFlowTest, AFailedSaveReportsFailure) {
  struct Case {
    const char* name;
    bool storefront;
    int64_t disk_capacity;
    const char* message;
  };
  const Case cases[] = {
      {"storage full", true, 1000, "full"},
      {"no storefront", false, -1, "not available"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    Game game(c.storefront);
    SaveData* data = SaveData::GetInstance();
    data->control.last_succeeded = 1;
    data->control.current_slot = 2;
    MemoryFileFaults faults;
    faults.disk_capacity = c.disk_capacity;
    disk.SetFaults(faults);
    std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] {
      SaveData::BeginSave();
      game.RunFlow();
      if (game.screen().IsBusy()) {
        ASSERT_TRUE(game.screen().ChooseSlot(5));
        game.RunFlow();
      }
    });
    EXPECT_EQ(SaveData::PollSave(), 1);
    EXPECT_EQ(SaveData::LastSaveSucceeded(), 0);
    EXPECT_EQ(SaveData::GetCurrentSlot(), 2);
    EXPECT_NE(game.screen().GetMessage().find(c.message), std::string::npos) << game.screen().GetMessage();
    EXPECT_NE(log.find(game.screen().GetMessage()), std::string::npos) << log;
    disk.SetFaults({});
    EXPECT_FALSE(disk.HasFile(PathOf(5)));
  }
}

// The list takes the pad: up and down move (the list scrolls by rows), cancel
// backs out, decide chooses; loading refuses an empty slot.
TEST(SaveLoadFlowTest, TheSlotListFollowsThePad) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  Game game;
  ListPad list(game);
  KtPad& pad = list.pad();
  auto press = [&](uint32_t buttons) { list.Press(buttons); };
  SaveData::OpenLoadScreen();
  game.RunFlow();
  ASSERT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  press(pad.decide_mask());  // slot 0 is empty
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  press(pad.cancel_mask());
  EXPECT_FALSE(game.screen().IsBusy());

  SaveData::BeginSave();
  game.RunFlow();
  struct Step {
    uint32_t buttons;
    int32_t selected;
  };
  const Step steps[] = {
      {0x1, 0},      // already at the top
      {0x2, 1},      {0x2000, 2}, {0x2, 3}, {0x2, 4},
      {0x2, 5},      // past the shown rows: the list scrolls
      {0x1000, 4},   {0x1, 3},
      {0x10, 3},     // other buttons do nothing
  };
  for (const Step& step : steps) {
    press(step.buttons);
    EXPECT_EQ(game.screen().GetSelectedSlot(), step.selected) << std::hex << step.buttons;
  }
  for (int32_t i = 0; i < 40; ++i) press(0x2);
  EXPECT_EQ(game.screen().GetSelectedSlot(), kSaveSlotCount - 1);  // stops at the last slot
  for (int32_t i = 0; i < 26; ++i) press(0x1);
  EXPECT_EQ(game.screen().GetSelectedSlot(), 3);
  press(pad.decide_mask());
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateWriting);
  game.RunFlow();
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 1);
  EXPECT_EQ(SaveData::GetCurrentSlot(), 3);
  EXPECT_TRUE(disk.HasFile(PathOf(3)));
}

// The list as the player sees it: every slot's row (saved, empty, damaged),
// the newest loadable save, a damaged slot the list will not load while the
// others load, paging, and the question before a save is written over.
TEST(SaveLoadFlowTest, TheListShowsEachSlotAndAsksBeforeOverwriting) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  std::vector<uint8_t> first;
  {
    Game game;
    SaveInto(game, 1);
    SaveInto(game, 6);
    ASSERT_TRUE(disk.GetFile(PathOf(1), &first));
  }
  std::vector<uint8_t> damaged = first;
  damaged.resize(damaged.size() - 10);
  disk.AddFile(PathOf(2), damaged);
  // Slot 6 was written last: give slot 1 an older date.
  SaveSlotHeader header;
  std::memcpy(&header, first.data(), sizeof(header));
  header.year = static_cast<uint8_t>(header.year - 1);
  std::memcpy(first.data(), &header, sizeof(header));
  disk.AddFile(PathOf(1), first);

  Game game;
  ListPad list(game);
  KtPad& pad = list.pad();
  auto press = [&](uint32_t buttons) { list.Press(buttons); };
  SaveData::OpenLoadScreen();
  game.RunFlow();
  ASSERT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  EXPECT_EQ(game.screen().GetSlotLine(0), "01  - Empty -");
  EXPECT_EQ(game.screen().GetSlotLine(1).substr(0, 4), "02  ");
  EXPECT_NE(game.screen().GetSlotLine(1).find(" 0:00:"), std::string::npos) << game.screen().GetSlotLine(1);
  EXPECT_EQ(game.screen().GetSlotLine(2), "03  Damaged save: the file is 279518 bytes, not 279528");
  EXPECT_TRUE(game.screen().IsDamaged(2));
  EXPECT_NE(game.screen().GetDamage(2).find("bytes"), std::string::npos) << game.screen().GetDamage(2);
  EXPECT_FALSE(game.screen().IsDamaged(1));
  EXPECT_EQ(game.screen().GetNewestSlot(), 6);

  // The damaged slot: decide says why and stays in the list.
  press(0x2);
  press(0x2);
  press(pad.decide_mask());
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  // A page on and back: the cursor keeps its row.
  press(0x8);
  EXPECT_EQ(game.screen().GetSelectedSlot(), 7);
  for (int32_t i = 0; i < 5; ++i) press(0x8);
  EXPECT_EQ(game.screen().GetSelectedSlot(), kSaveSlotCount - 1);
  for (int32_t i = 0; i < 6; ++i) press(0x4);
  EXPECT_EQ(game.screen().GetSelectedSlot(), 0);
  press(0x2);
  press(pad.decide_mask());  // slot 1 loads
  game.RunFlow();
  EXPECT_EQ(SaveData::PollLoadScreen(), 1);
  EXPECT_EQ(SaveData::WasLoaded(), 1);
  EXPECT_EQ(SaveData::GetCurrentSlot(), 1);

  // Saving over slot 6: the question first; no keeps the file, yes writes it.
  std::vector<uint8_t> before;
  ASSERT_TRUE(disk.GetFile(PathOf(6), &before));
  MarkImage(&game.live(), 99);
  SaveData::BeginSave();
  game.RunFlow();
  for (int32_t i = 0; i < 5; ++i) press(0x2);  // the list opens where the last one was left
  ASSERT_EQ(game.screen().GetSelectedSlot(), 6);
  press(pad.decide_mask());
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateConfirming);
  press(pad.decide_mask());  // the cursor starts on no
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateChoosing);
  press(pad.decide_mask());
  press(0x1);  // up to yes
  press(pad.decide_mask());
  EXPECT_EQ(game.screen().GetScreenState(), SaveLoadScreen::kScreenStateWriting);
  game.RunFlow();
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 1);
  std::vector<uint8_t> after;
  ASSERT_TRUE(disk.GetFile(PathOf(6), &after));
  EXPECT_NE(after, before);
  EXPECT_EQ(after[kSaveSlotHeaderSize + offsetof(SaveImage, medals)], 99);
}

// A failed write keeps the old save and the message stays on screen until
// the player dismisses it.
TEST(SaveLoadFlowTest, AFailedWriteKeepsTheOldSaveAndSaysSo) {
  MemoryFileSystem disk;
  platform::ScopedFileSystem scoped(&disk);
  Game game;
  SaveInto(game, 5);
  std::vector<uint8_t> old;
  ASSERT_TRUE(disk.GetFile(PathOf(5), &old));
  MemoryFileFaults faults;
  faults.disk_capacity = 1000;
  disk.SetFaults(faults);
  MarkImage(&game.live(), 42);
  q7test::CaptureLog(KtLogLevel::kError, [&] {
    SaveData::BeginSave();
    game.RunFlow();
    ASSERT_TRUE(game.screen().ChooseSlot(5));
    game.RunFlow();
  });
  EXPECT_EQ(SaveData::PollSave(), 1);
  EXPECT_EQ(SaveData::LastSaveSucceeded(), 0);
  EXPECT_TRUE(game.screen().IsShown());
  EXPECT_FALSE(game.screen().IsBusy());
  disk.SetFaults({});
  std::vector<uint8_t> now;
  ASSERT_TRUE(disk.GetFile(PathOf(5), &now));
  EXPECT_EQ(now, old);
  ListPad list(game);
  list.Press(list.pad().decide_mask());
  EXPECT_FALSE(game.screen().IsShown());
}

// The title over the save slots: its rows wait for the survey (a decide
// before is not taken), then come all at once, Continue and Load first when a
// save is there; a damaged save, the only one, brings Load and shows in the
// list with why.
TEST(TitleMenuSurveyTest, RowsComeWithTheSurveyAndADamagedSaveIsListed) {
  std::vector<uint8_t> good;
  {
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    Game game;
    SaveInto(game, 3);
    ASSERT_TRUE(disk.GetFile(PathOf(3), &good));
  }
  struct Case {
    const char* name;
    std::vector<uint8_t> file;  // slot 3's; none when empty and `unreadable` false
    bool unreadable;
    std::vector<int32_t> items;
    int32_t cursor_item;
    const char* line;  // slot 3's row ("" for a good save: not compared)
  };
  using T = TitleMenu;
  const Case cases[] = {
      {"no save", {}, false, {T::kItemNewGame, T::kItemExtras, T::kItemEndGame}, T::kItemNewGame, "04  - Empty -"},
      {"a save", good, false, {T::kItemContinue, T::kItemLoad, T::kItemNewGame, T::kItemExtras, T::kItemEndGame},
       T::kItemContinue, ""},
      {"shorter than its header", std::vector<uint8_t>(good.begin(), good.begin() + 1000), false,
       {T::kItemLoad, T::kItemNewGame, T::kItemExtras, T::kItemEndGame}, T::kItemNewGame,
       "04  Damaged save: the file is 1000 bytes, not 279528"},
      {"unreadable", good, true, {T::kItemLoad, T::kItemNewGame, T::kItemExtras, T::kItemEndGame}, T::kItemNewGame,
       "04  Damaged save: the file could not be read"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MemoryFileSystem disk;
    platform::ScopedFileSystem scoped(&disk);
    if (!c.file.empty()) disk.AddFile(PathOf(3), c.file);
    if (c.unreadable) {
      MemoryFileFaults faults;
      faults.path = GetSaveFileName(3, 0);
      faults.fail_reads_from = 0;
      disk.SetFaults(faults);
    }
    Game game;
    TitleMenu menu;
    menu.Open(1, T::kItemNewGame);
    // A decide every frame: none is taken while the survey runs.
    int32_t frames = 0;
    int32_t report = T::kRunning;
    while (!menu.rows_shown() && frames++ < 2000) {
      game.screen().Update();
      if (platform::Storefront* storefront = platform::RunningStorefront()) storefront->Pump().Run();
      report = menu.Step(q7test::Key('D'));
      ASSERT_EQ(report, T::kRunning);
      // A frame's time for the job worker (the menu gives up on a survey
      // that takes 600 frames).
      std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    ASSERT_TRUE(menu.rows_shown());
    EXPECT_FALSE(game.screen().IsBusy());
    std::vector<int32_t> items;
    for (int32_t i = 0; i < menu.entry_count(); ++i) items.push_back(menu.entry_item(i));
    EXPECT_EQ(items, c.items);
    EXPECT_EQ(menu.entry_item(menu.cursor()), c.cursor_item);
    if (c.line[0] != 0) {
      EXPECT_EQ(game.screen().GetSlotLine(3), c.line);
    } else {
      EXPECT_FALSE(game.screen().IsDamaged(3));
    }
    if (c.cursor_item == T::kItemNewGame) {
      // The next decide is the player's: a new game.
      EXPECT_EQ(menu.Step(q7test::Key('D')), T::kStoryStart);
      EXPECT_STREQ(menu.GetScriptName(), "chap0/prologue_top");
    }
  }
}

}  // namespace
