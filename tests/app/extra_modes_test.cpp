// The title, extras, gallery, casino and prize-machine modes under the mode
// dispatcher, in process: the real runners, scripted pad input one logic
// frame at a time, and every mode that ran recorded with the extras cursor
// it left behind.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/mode_run_loop.h"
#include "app/mode_runners.h"
#include "casino/prize_machine_game.h"
#include "kernel/thread.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "menus/extra_common_bg.h"
#include "menus/extra_common_list.h"
#include "menus/extra_menu.h"
#include "menus/title_menu.h"
#include "platform/clock.h"
#include "postprocess/fade_screen_manager.h"
#include "shell/logic_frame_services.h"
#include "shell/mode_dispatcher.h"
#include "shell/render_command_queue.h"
#include "support/fake_mode_dispatcher_service.h"

namespace {

constexpr uint32_t kUp = 0x1;
constexpr uint32_t kDown = 0x2;
constexpr uint32_t kDecide = 0x20;
constexpr uint32_t kCancel = 0x40;

// The pad of the test: one word of the script a press, then idle frames.
// "D" decide, "C" cancel, "d" down, "u" up, "wN" N idle frames.
class ScriptedPad final : public LogicFrameService {
 public:
  explicit ScriptedPad(KtPad* pad) : pad_(pad) {}
  void Load(const std::string& script) {
    frames_.clear();
    std::istringstream words(script);
    std::string word;
    while (words >> word) {
      if (word[0] == 'w') {
        frames_.insert(frames_.end(), std::stoul(word.substr(1)), 0u);
        continue;
      }
      const uint32_t bits = word == "D" ? kDecide : word == "C" ? kCancel : word == "d" ? kDown : kUp;
      frames_.push_back(bits);
      frames_.insert(frames_.end(), kIdleAfterPress, 0u);
    }
    next_ = 0;
  }
  void StepLogicFrame() override {
    const uint32_t bits = next_ < frames_.size() ? frames_[next_] : 0u;
    ++next_;
    pad_->SetButtons(bits, bits);
  }
  size_t frame() const { return next_; }

 private:
  // Enough for a mode to open its menu after the previous mode chose it.
  static constexpr uint32_t kIdleAfterPress = 4;
  KtPad* pad_;
  std::vector<uint32_t> frames_;
  size_t next_ = 0;
};

// A counter that moves 20 ms on at every reading: the 60 Hz wait of each
// logic frame ends at its first look, so the frames run without pacing.
class RushingClock final : public platform::ClockSource {
 public:
  RushingClock() : frequency_(platform::CounterFrequency()), counter_(platform::Counter()) {}
  uint64_t Counter() override { return counter_ += frequency_ / 50; }
  uint64_t CounterFrequency() override { return frequency_; }
  uint32_t TickCountMs() override { return static_cast<uint32_t>(counter_ / (frequency_ / 1000)); }
  platform::LocalTime Now() override { return platform::LocalTime{2026, 1, 1, 0, 0, 0, 0, 4}; }

 private:
  uint64_t frequency_;
  uint64_t counter_;
};

// The fade and the extras background as each logic frame leaves them.
struct FrameRecord {
  int32_t mode;
  int32_t fading;
  float level;
  std::string bg_label;
};
std::vector<FrameRecord> g_frames;
bool g_quit = false;
int32_t g_frame_limit = 0;

// The program quits when the frame limit is hit or the title quits.
class QuitEnvironment final : public ModeRunnerEnvironment {
 public:
  bool Quitting() const override { return g_quit; }
};
const QuitEnvironment g_quit_environment;

class FadeStep final : public LogicFrameService {
 public:
  void StepLogicFrame() override {
    FadeScreenManager* fade = FadeScreenManager::GetInstance();
    fade->Update();
    const ExtraCommonBg* bg = ExtraCommonBg::GetInstance();
    g_frames.push_back({GetGameMode(), fade->IsFading(), fade->level(), bg != nullptr ? bg->label() : "-"});
    // A script that strands a mode ends the test instead of hanging it.
    if (static_cast<int32_t>(g_frames.size()) > g_frame_limit) g_quit = true;
  }
};

struct Ran {
  int32_t mode;
  int32_t extras_item;  // the extras cursor when the mode returned
  int32_t extras_value;
  bool operator==(const Ran& o) const {
    return mode == o.mode && extras_item == o.extras_item && extras_value == o.extras_value;
  }
};
void PrintTo(const Ran& r, std::ostream* os) { *os << "{" << r.mode << ", " << r.extras_item << ", " << r.extras_value << "}"; }

std::vector<Ran> g_ran;

// Each mode that has run, with the extras cursor it left.
void Record(int32_t mode) {
  Ran ran{mode, 0, 0};
  GetExtraMenuCursor(&ran.extras_item, &ran.extras_value);
  g_ran.push_back(ran);
}

class ExtraModesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetModeDispatcherForTest();
    platform::SetClockSource(&clock_);
    RenderCommandQueue::Instance().SetWindowThreadId(KtGetCurrentThreadId());  // posts run at once
    input_ = PadInputManager::Create();
    input_->SetPad(&pad_);
    LogicFrameServices::Instance().Install(LogicFrameStep::kPadServer, &scripted_);
    LogicFrameServices::Instance().Install(LogicFrameStep::k2DManagers, &fade_step_);
    FadeScreenManager::GetInstance()->Reset();
    InstallModeRunners(g_quit_environment);
    TitleMenu::SetQuitHandler([] { g_quit = true; });
    recorder_.wrapped = &GetModeDispatcherService();
    recorder_.ran = &Record;
    SetModeDispatcherService(&recorder_);
    g_ran.clear();
    g_frames.clear();
    g_quit = false;
    g_frame_limit = 2000;
  }
  void TearDown() override {
    LogicFrameServices::Instance().Install(LogicFrameStep::kPadServer, nullptr);
    LogicFrameServices::Instance().Install(LogicFrameStep::k2DManagers, nullptr);
    input_->SetPad(nullptr);
    RenderCommandQueue::Instance().SetWindowThreadId(0);
    TitleMenu::SetQuitHandler(nullptr);
    ExtraCommonBg::Delete();
    ExtraCommonList::Delete();
    ResetPrizeMachineChanged();
    ResetModeDispatcherForTest();
    platform::SetClockSource(nullptr);
  }

  // Runs the dispatcher from the title with the keys until the story starts
  // (or the program quits).
  std::vector<Ran> Run(const std::string& keys) {
    g_ran.clear();
    g_frames.clear();
    scripted_.Load("w2 " + keys);  // the title opens its menu at its second frame
    SetGameMode(kGameModeTitle);
    RunGameMode();
    return g_ran;
  }

  RushingClock clock_;
  KtPad pad_{0};
  PadInputManager* input_ = nullptr;
  ScriptedPad scripted_{&pad_};
  FadeStep fade_step_;
  FakeModeDispatcherService recorder_;  // the game's modes, each noted once it has run
};

TEST(ModeExitsTest, TitleItemsAndExtrasEntriesLeadToTheirModes) {
  const std::pair<int32_t, int32_t> title[] = {
      {TitleMenu::kItemSuccess, kGameModeSuccess}, {TitleMenu::kItemRpg, kGameModeRpg},
      {TitleMenu::kItemVodeza, kGameModeVodeza},   {TitleMenu::kItemExtras, kGameModeExtra},
      {TitleMenu::kItemNewGame, kGameModeExtra},   {6, kGameModeExtra},
  };
  for (const auto& [item, mode] : title) EXPECT_EQ(TitleMenuNextMode(item), mode) << item;
  const int32_t extras[] = {8, 9, 10, 7, 13, 12, 11};
  for (int32_t type = 0; type < 7; ++type) EXPECT_EQ(ExtraMenuNextMode(type), extras[type]) << type;
  EXPECT_EQ(ExtraMenuNextMode(7), kGameModeTitle);
  EXPECT_EQ(ExtraMenuNextMode(-1), kGameModeTitle);
  // Each gallery: its list kind and the extras entry it returns to, which
  // is the entry that opens it.
  const GalleryModeInfo galleries[] = {{8, 0, 0}, {9, 1, 1}, {10, 2, 2}, {7, 3, 3}, {11, 4, 6}};
  for (const GalleryModeInfo& g : galleries) {
    const GalleryModeInfo* found = FindGalleryMode(g.mode);
    ASSERT_NE(found, nullptr) << g.mode;
    EXPECT_EQ(found->list_kind, g.list_kind) << g.mode;
    EXPECT_EQ(found->extras_item, g.extras_item) << g.mode;
    EXPECT_EQ(ExtraMenuNextMode(g.extras_item), g.mode);
  }
  EXPECT_EQ(FindGalleryMode(12), nullptr);
}

TEST_F(ExtraModesTest, TheTitleStartsTheStoryOpensTheExtrasAndEndsTheGame) {
  EXPECT_EQ(Run("D"), (std::vector<Ran>{{1, 0, 0}}));
  EXPECT_EQ(GetGameMode(), kGameModeStory);
  EXPECT_STREQ(GetStoryStartName(), "chap0/prologue_top");

  // The extras and back; the title then reopens on its extras entry (up
  // from there is the new game), and the title's extras entry opened the
  // extras afresh: their cursor at the first entry.
  SetExtraMenuCursor(3, 1);
  EXPECT_EQ(Run("d D C u D"), (std::vector<Ran>{{1, 0, 0}, {2, 0, 0}, {1, 0, 0}}));
  EXPECT_EQ(GetGameMode(), kGameModeStory);

  // End game: the program quits and the dispatcher stops in the title.
  SetTitleMenuCursor(1, 0);
  EXPECT_EQ(Run("u D w10"), (std::vector<Ran>{{1, 0, 0}}));
  EXPECT_TRUE(g_quit);
  EXPECT_EQ(GetGameMode(), kGameModeTitle);
}

TEST_F(ExtraModesTest, EachGalleryReturnsToTheExtrasOnItsOwnEntry) {
  struct Case {
    const char* keys;  // in the extras: to the entry and into it, then leave the gallery
    int32_t mode;
    int32_t item;
  };
  const Case cases[] = {
      {"D C", 8, 0}, {"d D C", 9, 1}, {"d d D C", 10, 2}, {"d d d D C", 7, 3}, {"u D C", 11, 6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    SetUp();
    // Title -> extras -> the gallery -> extras (back on the gallery's entry) -> title -> story.
    const std::vector<Ran> ran = Run(std::string("d D ") + c.keys + " C u D");
    EXPECT_EQ(ran, (std::vector<Ran>{{1, 0, 0}, {2, 0, 0}, {c.mode, c.item, 0}, {2, c.item, 0}, {1, c.item, 0}}));
    EXPECT_EQ(GetGameMode(), kGameModeStory);
    // Leaving the extras let their background and list go.
    EXPECT_EQ(ExtraCommonBg::GetInstance(), nullptr);
    EXPECT_EQ(ExtraCommonList::GetInstance(), nullptr);
    TearDown();
  }
}

// The fade and the background's labels over the casino's and the prize
// machine's runs: out at speed 2 (30 frames), the background stopped, the
// side game, in at speed 1 (60 frames) with the background going on, then
// the extras on the side game's entry.
TEST_F(ExtraModesTest, CasinoAndPrizeMachineFadeAroundTheirGames) {
  struct Case {
    const char* keys;  // in the extras
    int32_t mode;
    int32_t item;
  };
  const Case cases[] = {
      // No script manager here: the casino's script cannot start and the casino ends.
      {"u u D w100", kGameModeExtraCasino, ExtraMenu::kCasino},
      {"u u u D w40 C w70", kGameModeTwirlbox, ExtraMenu::kPrizeMachine},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    SetUp();
    const std::vector<Ran> ran = Run(std::string("d D ") + c.keys + " C u D");
    ASSERT_EQ(ran, (std::vector<Ran>{{1, 0, 0}, {2, 0, 0}, {c.mode, c.item, 0}, {2, c.item, 0}, {1, c.item, 0}}));

    std::vector<FrameRecord> side;
    for (const FrameRecord& f : g_frames)
      if (f.mode == c.mode) side.push_back(f);
    ASSERT_FALSE(side.empty());
    int32_t out_frames = 0;
    int32_t in_frames = 0;
    std::vector<std::string> labels;
    bool covered = false;
    for (const FrameRecord& f : side) {
      if (f.fading != 0) ++(covered ? in_frames : out_frames);
      if (f.level >= 1.0f) covered = true;
      if (labels.empty() || labels.back() != f.bg_label) labels.push_back(f.bg_label);
    }
    EXPECT_TRUE(covered);
    EXPECT_EQ(out_frames, 29);  // the 30th step ends it
    EXPECT_EQ(in_frames, 59);
    EXPECT_EQ(side.back().fading, 0);
    EXPECT_EQ(side.back().level, 0.0f);
    EXPECT_EQ(labels, (std::vector<std::string>{"fl_wait", "fl_stop", "fl_wait"}));
  }
}

}  // namespace
