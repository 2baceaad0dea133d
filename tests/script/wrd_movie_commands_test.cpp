// The movie and other commands as small assembled scripts: the movie
// request through the game's movie player (played, skipped, held until its
// end command, a movie table row unlocked in the gallery, a movie that never
// opens), FIL, PVI, EXP and MTA with what they record and call.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "kernel/task_server.h"
#include "kernel/window_command_poster.h"
#include "media/game_movie.h"
#include "media/movie_decoder.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "media/pad_motor_manager.h"
#include "platform/file.h"
#include "platform/file_memory.h"
#include "save/save_data.h"
#include "tables/experiance_data_table.h"
#include "tables/game_resident_manager.h"
#include "wrd_world_test_fixture.h"

namespace {

class RecordingExperience final : public ExperienceReceiver {
 public:
  void AddExperience(uint32_t n) override { added.push_back(n); }
  std::vector<uint32_t> added;
};

class WrdMovieTest : public q7test::WrdWorldTest {
 protected:
  void SetUp() override {
    q7test::WrdWorldTest::SetUp();
    ResetMovieForTest();
    Bind(kWrdLabelParam, "mascotWave\tPRM\t4\n");
    CharaModelManager::Create();
  }
  void TearDown() override {
    ResetMovieForTest();
    ExperianceDataTable::GetInstance()->Reset();
    ExperianceDataTable::SetReceiver(nullptr);
    PadMotorManager::Destroy();
    GameResidentManager::Destroy();
    q7test::WrdWorldTest::TearDown();
  }
  // Movie frames until the external wait clears (at most `max`); the frames taken.
  int FramesUntilGoOn(int max) {
    int frames = 0;
    while (state_->external_wait != 0 && frames < max) {
      manager_->UpdateMovie();
      ++frames;
    }
    return frames;
  }
  std::vector<uint8_t> table_image_;
};

TEST_F(WrdMovieTest, MoviePlayPlaysThePathAndReleasesTheScript) {
  Load("MOV movie/harbour_dawn.mp4 MoviePlay\nPAL a b c d\n");
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->external_wait, 1);
  EXPECT_EQ(manager_->GetMovieState(), 1);
  EXPECT_EQ(manager_->IsMovieSkipForbidden(), 0);
  EXPECT_EQ(CharaModelManager::GetInstance()->GetMotionHold(), 1);
  EXPECT_LT(FramesUntilGoOn(20), 20);
  EXPECT_EQ(manager_->GetMovieState(), 0);
  EXPECT_EQ(CharaModelManager::GetInstance()->GetMotionHold(), 0);
  EXPECT_EQ(GetMovieState(), MovieState::kIdle);  // released
}

TEST_F(WrdMovieTest, MoviePlayStopHoldsTheMovieUntilItsEnd) {
  Load("MOV movie/harbour_dawn.mp4 MoviePlayStop\nMOV x MoviePlayEnd\n");
  Run();
  EXPECT_EQ(manager_->IsMovieSkipForbidden(), 1);
  EXPECT_EQ(CharaModelManager::GetInstance()->GetMotionHold(), 0);  // motions go on
  EXPECT_LT(FramesUntilGoOn(20), 20);
  for (int i = 0; i < 5; ++i) manager_->UpdateMovie();
  EXPECT_EQ(manager_->GetMovieState(), 3);  // finished, kept
  EXPECT_EQ(GetMovieState(), MovieState::kFinished);
  Run();  // MoviePlayEnd
  manager_->UpdateMovie();
  EXPECT_EQ(manager_->GetMovieState(), 0);
  EXPECT_EQ(GetMovieState(), MovieState::kIdle);
}

// A movie that plays until it is stopped.
class EndlessDecoder final : public KtMovieDecoder {
 public:
  bool Open(const char*) override { return true; }
  void Start() override {}
  bool Step() override { return true; }
  void Stop() override {}
};

TEST_F(WrdMovieTest, StartOrCancelSkipsAMoviePlayMovieOnly) {
  constexpr uint32_t kStart = 0x400000, kCancel = 0x20;
  const struct {
    const char* keyword;
    uint32_t press;
    bool skipped;
  } cases[] = {
      {"MoviePlay", kStart, true},      {"MoviePlay", kCancel, true},      {"MoviePlay", 0, false},
      {"MoviePlayStop", kStart, false}, {"MoviePlayStop", kCancel, false},
  };
  platform::MemoryFileSystem files;
  files.AddFile("movie/harbour_dawn.mp4", {1, 2, 3});
  platform::ScopedFileSystem scoped(&files);
  SetMovieDecoderFactory([]() -> KtMovieDecoder* { return new EndlessDecoder(); });
  KtPad pad(0);
  pad.SetCancelMask(kCancel);
  PadInputManager* input = PadInputManager::Create();
  input->SetPad(&pad);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.keyword) + " " + std::to_string(c.press));
    KtTaskServer tasks;  // the movie's task runs here, one phase a frame
    auto frame = [&] {
      tasks.RunPhase1();
      tasks.DeleteDeadTasks();
      manager_->UpdateMovie();
    };
    ResetMovieForTest();
    Load(std::string("MOV movie/harbour_dawn.mp4 ") + c.keyword + "\n");
    Run();
    for (int i = 0; i < 10 && GetMovieState() != MovieState::kPlaying; ++i) frame();
    ASSERT_EQ(GetMovieState(), MovieState::kPlaying);
    pad.SetButtons(0, c.press);
    frame();
    pad.SetButtons(0, 0);
    for (int i = 0; i < 5; ++i) frame();
    EXPECT_EQ(state_->external_wait, c.skipped ? 0 : 1);
    EXPECT_EQ(manager_->GetMovieState(), c.skipped ? 0 : 2);
    EXPECT_EQ(GetMovieState(), c.skipped ? MovieState::kIdle : MovieState::kPlaying);
    manager_->SetMovieRequest(0, 0);
    ReleaseMovie();
    frame();
    frame();
  }
  input->SetPad(nullptr);
  PadInputManager::Destroy();
  SetMovieDecoderFactory(nullptr);
}

TEST_F(WrdMovieTest, KeywordsOtherThanTheThreeOnlyEndTheRun) {
  Load("MOV movie/harbour_dawn.mp4 MoviePause\nPAL a b c d\n");
  Run();
  EXPECT_EQ(Pc(), 6);  // past MOV only
  EXPECT_EQ(state_->external_wait, 0);
  EXPECT_EQ(manager_->GetMovieState(), 0);
  EXPECT_EQ(GetMovieState(), MovieState::kIdle);
}

TEST_F(WrdMovieTest, MovieTableRowIsUnlockedAndAPathIsNot) {
  ASSERT_NE(GameResidentManager::Create(), nullptr);
  std::string error;
  ASSERT_TRUE(DatBuildFromText(
      "ラベル:LABEL\tセーブNo:u16\t名前システムテキスト:u16\tサムネイル名:ASCII\tファイル名:ASCII\t解放メダル数:u16\n"
      "movHarbourDawn\t3\t0\t\tharbour_dawn\t0\nmovCliffs\t4\t0\t\tcliffs\t0\n",
      &table_image_, &error))
      << error;
  ASSERT_TRUE(
      GameResidentManager::GetInstance()->GetTables()->movie_gallery.Load(table_image_.data(), table_image_.size()));
  Load("MOV movie/cliffs.mp4 MoviePlay\nMOV movHarbourDawn MoviePlay\n");
  Run();
  FramesUntilGoOn(20);
  EXPECT_EQ(SaveData::IsMovieGalleryUnlocked("movCliffs"), 0);
  Run();
  EXPECT_EQ(SaveData::IsMovieGalleryUnlocked("movHarbourDawn"), 1);
  EXPECT_LT(FramesUntilGoOn(20), 20);
}

TEST_F(WrdMovieTest, AMovieThatCannotBePreparedCountsAsPlayed) {
  // No movie table: the row cannot be found; a path is prepared, but while
  // nothing plays it (its task never runs) it never becomes ready.
  for (const char* script : {"MOV movNowhere MoviePlay\n"}) {
    SCOPED_TRACE(script);
    TearDown();
    SetUp();
    Load(script);
    Run();
    EXPECT_EQ(Error(), "");
    EXPECT_EQ(state_->external_wait, 1);
    EXPECT_LT(FramesUntilGoOn(10), 10);
    EXPECT_EQ(manager_->GetMovieState(), 0);
  }
}

// The window thread never runs what is posted: a movie's task is never made.
class SwallowingPoster final : public KtWindowCommandPoster {
 public:
  bool Post(Function, const void*, size_t) override { return true; }
};

TEST_F(WrdMovieTest, AMovieThatNeverBecomesReadyDoesNotHoldTheStory) {
  SwallowingPoster poster;
  KtSetWindowCommandPoster(&poster);
  Load("MOV movie/harbour_dawn.mp4 MoviePlay\n");
  Run();
  EXPECT_EQ(GetMovieState(), MovieState::kPreparing);
  const int frames = FramesUntilGoOn(WrdScriptManager::kMovieStuckFrames + 10);
  KtSetWindowCommandPoster(nullptr);
  EXPECT_EQ(frames, WrdScriptManager::kMovieStuckFrames + 2);
  EXPECT_EQ(manager_->GetMovieState(), 0);
  EXPECT_EQ(CharaModelManager::GetInstance()->GetMotionHold(), 0);
}

TEST_F(WrdMovieTest, FilReplacesTheScriptAtItsDepthAndClearsTheWaits) {
  Load("FIL chap0/prologue_sub lab_Harbour\n");
  state_->message_waiting = 1;
  manager_->Story().jump_marker = 1;
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(state_->depth, 0);
  EXPECT_STREQ(state_->start_label[0], "lab_Harbour");
  EXPECT_NE(std::strstr(state_->script_file[0], "prologue_sub"), nullptr);
  EXPECT_EQ(state_->message_waiting, 0);
  EXPECT_EQ(manager_->Story().jump_marker, 0);

  Load("FIL nogroup lab_Harbour\n");
  Run();
  EXPECT_NE(Error().find("FIL: cannot load"), std::string::npos);
}

TEST_F(WrdMovieTest, PviPlaysUnlessTheStoryFastForwards) {
  ASSERT_NE(PadMotorManager::Create(), nullptr);
  Load("PVI padWaveShort\nPVI padWaveLong\n");
  Run();
  EXPECT_EQ(Pc(), CodeLength());  // both continue
  EXPECT_EQ(PadMotorManager::GetInstance()->GetPlayCount(), 2);
  EXPECT_STREQ(PadMotorManager::GetInstance()->GetLastPattern(), "padWaveLong");
  manager_->Story().speed_factor = 6.0f;
  Load("PVI padWaveShort\n");
  Run();
  EXPECT_EQ(PadMotorManager::GetInstance()->GetPlayCount(), 2);
}

TEST_F(WrdMovieTest, ExpAddsTheRowsExperienceAndMtaTakesTheRecord) {
  std::string error;
  ASSERT_TRUE(DatBuildFromText("ラベル:LABEL\t経験値:u16\nexpHarbourTalk\t45\nexpBig\t65000\n", &table_image_, &error))
      << error;
  ASSERT_TRUE(ExperianceDataTable::GetInstance()->Load(table_image_.data(), table_image_.size()));
  RecordingExperience experience;
  ExperianceDataTable::SetReceiver(&experience);
  Load("EXP expHarbourTalk\nEXP expMissing\nEXP expBig\nMTA mascotWave\nMTA 12\nPAL a b c d\n");
  Run();
  EXPECT_EQ(Error(), "");
  EXPECT_EQ(experience.added, (std::vector<uint32_t>{45, 65000}));  // the unknown row is logged only
  EXPECT_EQ(state_->mascot_anim, 12);

  Load("MTA mascotMissing\n");
  Run();
  EXPECT_NE(Error().find("mascot animation record"), std::string::npos);
}

}  // namespace
