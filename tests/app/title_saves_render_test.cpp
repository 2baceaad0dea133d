// The title over the player's saves: the whole game in this process, headless
// on lavapipe, over the sample game's data build, from the logo on, with the
// saves in a user folder of the test's own. Scripted input plays the player;
// the picture is taken as --screenshot-on takes it, some logic frames after
// the event the game reports, and compared with a golden:
// - a save in slot 3: the title's rows with Continue and Load first, clear of
//   the band and of the prompt under them;
// - the same save, Load: the slot list over the backdrop alone (the band, the
//   title and the prompt gone), the save's row with its chapter and place, its
//   play time and its date;
// - the only save damaged (a file of 1000 bytes): Load is offered and lists it
//   as a damaged save with why, and decide on it says so at the foot.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/game.h"
#include "app/screenshot_trigger.h"
#include "media/media_install.h"
#include "platform/input_device.h"
#include "save/save_data.h"
#include "save/save_slot_header.h"
#include "shell/input_script.h"
#include "shell/render_command_queue.h"
#include "support/golden_image.h"
#include "support/shown_logic_frame.h"
#include "support/temp_folder.h"
#include "support/whole_game_run.h"

namespace {

namespace fs = std::filesystem;

class TitleQueueFrames final : public ScreenshotTrigger::FrameSource {
 public:
  uint64_t CurrentLogicFrame() const override { return RenderCommandQueue::Instance().logic_frame_counter(); }
};

// A save of a new game at the prologue's quay save point, 0:01:25 played,
// dated 2026-12-20 18:30, with the sample's header texts: the file as the
// game writes it.
std::vector<uint8_t> QuaySave() {
  CreateSaveData();
  SaveData::InitNewGame();
  auto image = std::make_unique<SaveImage>(SaveData::GetInstance()->live);
  SaveData::Destroy();
  image->chapter = 0;
  image->save_point = 4;
  image->play_time = 85 * 60;
  SaveSlotHeaderTexts texts;
  texts.title = u"Quorava journal";
  texts.chapter = u"Prologue: The Glass Quay";
  texts.save_point = u"Up from the Quay";
  texts.medal_label = u"Medals";
  texts.medal_unit = u"held";
  texts.time_label = u"Play time";
  texts.footer = u"Briselvekto Q7: Quorava (sample game)";
  SaveSlotHeader header;
  BuildSlotHeader(*image, texts, &header);
  header.year = 126;
  header.month = 12;
  header.day = 20;
  header.hour = 18;
  header.minute = 30;
  std::vector<uint8_t> file(kSaveFileSize);
  std::memcpy(file.data(), &header, sizeof(header));
  std::memcpy(file.data() + sizeof(header), image.get(), sizeof(SaveImage));
  return file;
}

struct TitleShot {
  const char* golden;
  std::vector<uint8_t> save;  // slot `slot`'s file
  int32_t slot;
  const char* input;           // scripted input
  const char* event;           // the picture's event
  uint64_t after;              // logic frames after it
  std::vector<q7test::GoldenRect> ignored;
};

// Runs the game from the logo with `shot`'s save and input until the picture
// of its event is on the screen; compares it.
void ShootTitle(const TitleShot& shot) {
  const q7test::TempFolder folder("q7_title_saves_render");
  const fs::path test_folder = fs::current_path();  // where a mismatch leaves its pictures
  const fs::path remote = folder.path() / "user" / "briselvekto-q7" / "remote";
  fs::create_directories(remote);
  {
    std::ofstream out(remote / GetSaveFileName(shot.slot, 0), std::ios::binary);
    out.write(reinterpret_cast<const char*>(shot.save.data()), static_cast<std::streamsize>(shot.save.size()));
    ASSERT_TRUE(out.good());
  }
  std::vector<platform::ScriptedPress> presses;
  std::string error;
  ASSERT_TRUE(ParseInputScript(shot.input, &presses, &error)) << error;
  static TitleQueueFrames frames;
  // Kept to the process's end: a game whose test stopped early may still poll it.
  static std::vector<std::unique_ptr<ScreenshotTrigger>> triggers;
  triggers.push_back(std::make_unique<ScreenshotTrigger>(
      shot.event, std::make_unique<platform::ScriptedInputDevice>(std::move(presses)), frames, shot.after));
  ScreenshotTrigger* trigger = triggers.back().get();
  KtMediaSetInputDevice(trigger);

  Game* game = q7test::StartUpSampleGame(folder.path(), Q7_SAMPLE_DATA_DIR, nullptr, true);
  ASSERT_TRUE(game->started());
  game->SetLogicFrameGate(trigger);
  game->Start();
  std::vector<uint8_t> picture;
  int32_t width = 0, height = 0;
  q7test::RunSampleGameFrames(
      game, [&] { return !picture.empty(); },
      [&] { return trigger->IsDue(q7test::PresentedLogicFrame()); },
      [&](std::vector<uint8_t> taken, int32_t w, int32_t h) {
        picture = std::move(taken);
        width = w;
        height = h;
      },
      1);
  trigger->Release();  // the logic thread goes on to its end
  const bool seen = trigger->seen();
  game->ShutDown();
  delete game;
  KtMediaSetInputDevice(nullptr);
  ASSERT_TRUE(seen) << "no event \"" << shot.event << "\"";
  ASSERT_FALSE(picture.empty()) << "the picture of \"" << shot.event << "\" never came to the screen";
  q7test::GoldenOptions golden;
  golden.output_folder = test_folder / "golden_out";
  golden.tolerance[0] = golden.tolerance[1] = golden.tolerance[2] = golden.tolerance[3] = 3;
  golden.ignored = shot.ignored;
  EXPECT_TRUE(q7test::MatchesGolden(shot.golden, static_cast<uint32_t>(width), static_cast<uint32_t>(height),
                                    picture.data(), golden));
}

// The prompt under the rows blinks by itself: its band is left out.
constexpr q7test::GoldenRect kTitlePrompt{0, 970, 1920, 80};

TEST(TitleSavesRender, ContinueAndLoadStandClearOfTheBandAndThePrompt) {
  ShootTitle({"title_with_save", QuaySave(), 2, "", "title: Continue and Load offered", 30, {kTitlePrompt}});
}

TEST(TitleSavesRender, TheSlotListStandsOverTheBackdropWithChapterPlaceTimeAndDate) {
  ShootTitle({"title_load_list", QuaySave(), 2, "after \"title: Continue and Load offered\" 10/20 down:3 decide:3\n",
              "load list at slot 1", 60, {}});
}

TEST(TitleSavesRender, TheOnlySaveDamagedIsListedWithWhy) {
  std::vector<uint8_t> cut = QuaySave();
  cut.resize(1000);
  ShootTitle({"title_damaged_save", cut, 0,
              "after \"title: Continue and Load offered\" 10/20 up:3\n"
              "after \"title: cursor on Load\" 5/20 decide:3\n"
              "after \"load list at slot 1\" 10/20 decide:3\n",
              "slot 1 cannot be loaded", 20, {}});
}

}  // namespace
