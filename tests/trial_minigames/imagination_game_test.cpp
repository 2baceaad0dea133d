// The picture dig over a fake host, frame by frame: a game won by digging an
// answer out and submitting it (its phase record written), lost when a wrong
// picture takes the last voice, lost when time runs out, a picture package
// that fails left out of a game that still plays, and a package that cannot
// be had (failed, or never coming) ending the game failed with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "support/log_capture.h"
#include "support/recording_flash_slots.h"
#include "trial/minigame_overlay_host.h"
#include "trial_minigames/imagination_game.h"
#include "writers/dat_writer.h"

namespace {

const char* const kProblems =
    "ラベル:LABEL\tイメージデータ:LABEL[3]\t[1]\t[2]\tプレイ時間[秒]:u16[3]\t[1]\t[2]\t"
    "残り警告時間[秒]:u16[3]\t[1]\t[2]\t横ピース数:u16[3]\t[1]\t[2]\t縦ピース数:u16[3]\t[1]\t[2]\t"
    "色数:u16[3]\t[1]\t[2]\t間違い発言力ダメージ:u16[3]\t[1]\t[2]\t１個消し連打数:u16\t"
    "１個消しペナルティ[秒]:u16\t問題文章テキスト番号:u16\t背景画像:LABEL[3]\t[1]\t[2]\n"
    "dig_t\tpics\tpics\tpics\t20\t20\t20\t5\t5\t5\t8\t8\t8\t6\t6\t6\t"
    "3\t3\t3\t400\t400\t400\t2\t1\t0\tbg\tbg\tbg\n"
    "dig_r\tpics\tpics\tpics\t20\t20\t20\t5\t5\t5\t12\t12\t12\t8\t8\t8\t"
    "3\t3\t3\t400\t400\t400\t2\t1\t0\tbg\tbg\tbg\n";
const char* const kPictures =
    "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
    "kettle\t2\t100\t\nboot\t2\t0\t\nrope\t2\t0\t\n";

std::vector<uint8_t> Build(const char* text) {
  std::vector<uint8_t> image;
  std::string error;
  EXPECT_TRUE(DatBuildFromText(text, &image, &error)) << error;
  return image;
}

// The trial's frozen still: the dig must let it go before play.
class StillHost : public MinigameOverlayHost {
 public:
  void UnfreezeScreen() override { ++unfreezes; }
  void StartShatter(int32_t, float x, float y) override { shatters.push_back({x, y}); }
  int32_t unfreezes = 0;
  std::vector<std::pair<float, float>> shatters;
};

class DigHost : public ImaginationHost {
 public:
  MinigameOverlayHost& GetOverlayHost() override { return still; }
  StillHost still;
  DigHost() : problems(Build(kProblems)), pictures(Build(kPictures)), disc(32 * 32 * 4, 255) {}
  void RequestPackage(const char* path) override { requested.insert(path); }
  bool IsPackageLoaded(const char* path) override { return failing.count(path) == 0 && pending.count(path) == 0; }
  bool IsPackageFailed(const char* path) override { return failing.count(path) != 0; }
  void ReleasePackage(const char* path) override { released.push_back(path); }
  Kt2ResourceFile* GetPackageResource(const char*, const char*) override {
    return reinterpret_cast<Kt2ResourceFile*>(&disc);
  }
  const uint8_t* GetTexels(Kt2ResourceFile*, uint32_t* width, uint32_t* height) override {
    *width = *height = 32;
    return disc.data();
  }
  const void* GetPackageFile(const char*, const char* name, size_t* size) override {
    const std::string n = name;
    const std::vector<uint8_t>* file = n == "imagination.dat" ? &problems : n == "pics.dat" ? &pictures : nullptr;
    *size = file != nullptr ? file->size() : 0;
    return file != nullptr ? file->data() : nullptr;
  }
  bool IsDigTrigger() override { return press == 'd'; }
  bool IsSubmitTrigger() override { return press == 's'; }
  bool IsSkillEquipped(const char* label) override { return skills.count(label) != 0; }
  int32_t GetSkillDelta(const char* label) override { return skills.count(label) ? skills[label] : 0; }
  bool IsConcentrationHeld() override { return held; }
  uint32_t GetConcentration() override { return concentration; }
  uint32_t GetConcentrationMax() override { return 10000; }
  void SetConcentration(uint32_t value) override { concentration = value; }
  uint32_t GetVoiceMax() override { return 10000; }
  void Report(const char* line) override { reports.push_back(line); }
  uint32_t GetVoice() override { return voice; }
  void SetVoice(uint32_t value) override { voice = value; }
  void PlaySe(const char* cue) override { cues.push_back(cue); }
  void WriteResult(const AnagramResult& r) override { results.push_back(r); }

  std::vector<uint8_t> problems, pictures, disc;
  void WaitNextFrame() override { ++frames; }
  std::set<std::string> requested, failing, pending;
  int32_t frames = 0;
  std::vector<std::string> released, cues, reports;
  std::map<std::string, int32_t> skills;
  uint32_t concentration = 0;
  bool held = false;
  std::vector<AnagramResult> results;
  uint32_t voice = 1000;
  char press = 0;
};

struct Dig {
  explicit Dig(DigHost& h) : host(h), game(h) {}
  bool Frames(int32_t n) {
    for (int32_t i = 0; i < n; ++i)
      if (!game.Frame()) return false;
    return true;
  }
  // Reaches play (or the end when the game cannot run).
  void ToPlay() {
    for (int32_t i = 0; i < 400 && game.GetState() != ImaginationGame::kPlay; ++i)
      if (!game.Frame()) return;
  }
  void Press(char button, int32_t c, int32_t r) {
    game.AimAt(c, r);
    host.press = button;
    game.Frame();
    host.press = 0;
  }
  // Uncovers every cell of a picture, breaking lone pieces and digging groups.
  void Uncover(int32_t picture) {
    DigGamePannel& p = game.Pannel();
    for (int32_t r = 0; r < p.GetRows(); ++r)
      for (int32_t c = 0; c < p.GetCols(); ++c)
        for (int32_t i = 0; i < 4 && game.Image().PictureAt(c, r) == picture && p.IsPresent(c, r); ++i) Press('d', c, r);
  }
  // A cell of the picture whose centre is on an opaque pixel of it.
  bool CellOf(int32_t picture, int32_t* c, int32_t* r) {
    for (*r = 0; *r < game.Pannel().GetRows(); ++*r)
      for (*c = 0; *c < game.Pannel().GetCols(); ++*c)
        if (game.Image().PictureAt(*c, *r) == picture &&
            game.Image().HitTest(picture, game.Pannel().GetOriginX() + (float(*c) + 0.5f) * DigGamePannel::kCellSize,
                                 game.Pannel().GetOriginY() + (float(*r) + 0.5f) * DigGamePannel::kCellSize))
          return true;
    return false;
  }
  int32_t Finish() {
    int32_t n = 0;
    while (n < 3000 && game.Frame()) ++n;
    return n;
  }
  DigHost& host;
  ImaginationGame game;
};

TEST(ImaginationGame, Outcomes) {
  struct Case {
    const char* name;
    const char* failing;  // a package that fails
    bool won, failed;
    int32_t submit_picture;  // -1: no submission; wait for the time
    uint32_t voice;
  };
  const Case cases[] = {
      {"won", nullptr, true, false, 0, 1000},
      {"won with a picture package failed", "minigame/imagination/rope.KTC", true, false, 0, 1000},
      {"lost on hearts", nullptr, false, true, 1, 300},
      {"lost on time", nullptr, false, true, -1, 1000},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetImaginationProblem("dig_t");
    SetImaginationMascotAllowed(0);
    DigHost host;
    host.voice = k.voice;
    if (k.failing != nullptr) host.failing.insert(k.failing);
    Dig dig(host);
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { dig.ToPlay(); });
    ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay) << log;
    EXPECT_EQ(dig.game.GetPlayTime(), 20 * 60);
    EXPECT_EQ(dig.game.Image().GetFailedCount(), k.failing != nullptr ? 1 : 0);
    if (k.submit_picture >= 0) {
      dig.Uncover(k.submit_picture);
      int32_t c, r;
      ASSERT_TRUE(dig.CellOf(k.submit_picture, &c, &r));
      ASSERT_FALSE(dig.game.IsPictureCovered(k.submit_picture));
      dig.Press('s', c, r);
      if (!k.won) {
        EXPECT_EQ(host.voice, 0u) << "a wrong picture costs 400";
      }
    }
    dig.Finish();
    EXPECT_EQ(dig.game.IsFailed(), k.failed);
    EXPECT_TRUE(dig.game.GetError().empty()) << dig.game.GetError();
    EXPECT_EQ(dig.game.GetState(), ImaginationGame::kExit);
    EXPECT_TRUE(host.requested.count("minigame/imagination/imagination_US.KTC"));
    if (k.won) {
      EXPECT_EQ(dig.game.GetAnswerPicture(), 0);
      EXPECT_NE(std::find(host.cues.begin(), host.cues.end(), "Q7_SE_400"), host.cues.end());
      dig.game.WriteResult();
      ASSERT_EQ(host.results.size(), 1u);
      EXPECT_EQ(host.results[0].kind, 4);
      EXPECT_EQ(host.results[0].initial_time, 1200u);
      EXPECT_EQ(host.results[0].time_left, uint32_t(dig.game.GetTimeLeft()));
      EXPECT_GT(host.results[0].time_left, 0u);
    }
    if (k.submit_picture < 0) {
      EXPECT_EQ(dig.game.GetTimeLeft(), 0);
      EXPECT_NE(std::find(host.cues.begin(), host.cues.end(), "Q7_SE_328"), host.cues.end());
    }
  }
}

TEST(ImaginationGame, RunImaginationSetsTheFlagsAndWritesAClearedGamesRecord) {
  // Lost on time through the blocking entry: nothing written.
  SetImaginationProblem("dig_t");
  DigHost host;
  RunImagination(host);
  EXPECT_EQ(HasImaginationFailed(), 1);
  EXPECT_EQ(WasImaginationMascotCaught(), 0);
  EXPECT_STREQ(GetImaginationError(), "");
  EXPECT_TRUE(host.results.empty());
}

TEST(ImaginationGame, DataItCannotRunOnEndsItFailedWithItsLine) {
  enum Package { kLoads, kFails, kNeverComes };
  struct Case {
    const char* problem;
    Package package;
    const char* line;
  };
  const Case cases[] = {
      {"dig_t", kFails, "cannot be loaded"},
      {"nowhere", kLoads, "no problem \"nowhere\""},
      // A request that neither loads nor fails: the wait has an end.
      {"dig_t", kNeverComes, "did not load in 30 s"},
  };
  for (const Case& k : cases) {
    SetImaginationProblem(k.problem);
    DigHost host;
    if (k.package == kFails) host.failing.insert("minigame/imagination/imagination_US.KTC");
    if (k.package == kNeverComes) host.pending.insert("minigame/imagination/imagination_US.KTC");
    const std::string log = q7test::CaptureLog(KtLogLevel::kWarning, [&] { RunImagination(host); });
    EXPECT_LE(host.frames, ImaginationGame::kLoadLimitFrames + 10);
    EXPECT_EQ(HasImaginationFailed(), 1);
    EXPECT_NE(std::string(GetImaginationError()).find(k.line), std::string::npos) << GetImaginationError();
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
  }
}

// "ROLLER_STRATEGY" 10 on 12 x 8: (96 x 10 + 99) / 100 = 10 pieces break
// before play, one every 3 frames, then play begins.
TEST(ImaginationGame, TheRollerBreaksItsShareOfThePiecesBeforePlay) {
  SetImaginationProblem("dig_r");
  DigHost host;
  host.skills["ROLLER_STRATEGY"] = 10;
  Dig dig(host);
  for (int32_t i = 0; i < 400 && dig.game.GetState() != ImaginationGame::kRoller; ++i) ASSERT_TRUE(dig.game.Frame());
  ASSERT_EQ(dig.game.GetState(), ImaginationGame::kRoller);
  EXPECT_EQ(dig.game.GetRollerCount(), 10);
  const size_t before = host.cues.size();
  int32_t frames = 0;
  while (dig.game.GetState() == ImaginationGame::kRoller && frames < 200) {
    ASSERT_TRUE(dig.game.Frame());
    ++frames;
  }
  EXPECT_EQ(std::count(host.cues.begin() + long(before), host.cues.end(), "Q7_SE_397"), 10);
  EXPECT_GE(frames, 10 * 3 + 60) << "one every 3 frames, then a second";
  dig.ToPlay();
  EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
  EXPECT_NE(std::find(host.reports.begin(), host.reports.end(), "picture dig: play"), host.reports.end());
}

// Concentration: not at 2000, held above it it costs 2000 and drains 50 a
// frame (RIGHT_BRAIN 50: 25) while held; DELUSION gives voice each frame.
TEST(ImaginationGame, ConcentrationCostsAndDrainsWhileHeld) {
  struct Case {
    const char* name;
    uint32_t gauge;
    int32_t right_brain, delusion;
    bool starts;
    uint32_t after_ten;  // the gauge after ten frames held
    uint32_t voice_after_ten;
  };
  const Case cases[] = {
      {"at 2000 it cannot start", 2000, 0, 0, false, 0, 1000},
      {"plain", 5000, 0, 0, true, 5000 - 2000 - 9 * 50, 1000},
      {"right brain halves the drain", 5000, 50, 0, true, 5000 - 2000 - 9 * 25, 1000},
      {"delusion gives voice", 5000, 0, 7, true, 5000 - 2000 - 9 * 50, 1000 + 9 * 7},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetImaginationProblem("dig_t");
    DigHost host;
    if (k.right_brain) host.skills["RIGHT_BRAIN"] = k.right_brain;
    if (k.delusion) host.skills["DELUSION"] = k.delusion;
    Dig dig(host);
    dig.ToPlay();
    ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    host.concentration = k.gauge - 20;  // the play frame's refill comes first
    host.held = true;
    dig.game.Frame();
    if (!k.starts) {
      EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
      continue;
    }
    EXPECT_EQ(dig.game.GetState(), ImaginationGame::kConcentration);
    for (int32_t i = 0; i < 9; ++i) dig.game.Frame();
    EXPECT_EQ(host.concentration, k.after_ten);
    EXPECT_EQ(host.voice, k.voice_after_ten);
    host.held = false;
    dig.game.Frame();
    EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    EXPECT_NE(std::find(host.cues.begin(), host.cues.end(), "Q7_SE_314"), host.cues.end());
  }
}

}  // namespace

namespace {

// The trial hands over a frozen still of the courtroom; the phase-start
// cut-in's end lets it go. A cut-in it cannot show still does (play must not
// wait on it), once, before play, and it stays let go.
TEST(ImaginationGame, TheCutInLetsTheTrialsStillGoBeforePlay) {
  SetImaginationProblem("dig_t");
  DigHost host;
  Dig dig(host);
  EXPECT_EQ(host.still.unfreezes, 0);
  const std::string log = q7test::CaptureLog(KtLogLevel::kError, [&] { dig.ToPlay(); });
  ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
  EXPECT_EQ(host.still.unfreezes, 1);
  EXPECT_NE(log.find("start screen could not be loaded"), std::string::npos) << log;
  dig.Finish();
  EXPECT_EQ(host.still.unfreezes, 1);
}

}  // namespace

namespace {

// The dig's ends close under the trial's end screens, loaded before play: the
// answer (and the debug skip) cracks the screen, breaks it and shatters it
// from the centre; time up and a voice run out play the game-over screen
// after their own flash. The game leaves only once the screen has closed.
class ClosingHost : public DigHost {
 public:
  FlashSlots& GetFlash() override { return flash; }
  bool IsHelpTrigger() override { return help; }
  bool IsMinigameSkipOn() override { return true; }
  RecordingFlashSlots flash;
  bool help = false;
};

TEST(ImaginationGame, EveryEndClosesUnderTheTrialsEndScreens) {
  enum End { kAnswer, kSkip, kTimeUp, kVoiceOut };
  struct Case {
    const char* name;
    End end;
    bool broken;  // crack and break, else game over
  };
  const Case cases[] = {
      {"answer found", kAnswer, true},
      {"debug skip", kSkip, true},
      {"time up", kTimeUp, false},
      {"voice out", kVoiceOut, false},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetImaginationProblem("dig_t");
    ClosingHost host;
    if (k.end == kVoiceOut) host.voice = 300;
    Dig dig(host);
    dig.ToPlay();
    ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    MinigameEndOverlay& closing = dig.game.Closing();
    EXPECT_TRUE(closing.IsIdle()) << "loaded before play";
    EXPECT_TRUE(host.flash.HasCall("Load flash/event/t_gameover_US.ktc 13 -1"));
    EXPECT_TRUE(host.flash.HasCall("Load flash/event/t_minigame_crack.ktc 13 -1"));
    EXPECT_TRUE(host.flash.HasCall("Load flash/event/t_minigame_break_US.ktc 13 -1"));
    const int32_t game_over = closing.GetSlot(MinigameEndOverlay::kGameOverScreen);
    const int32_t crack = closing.GetSlot(MinigameEndOverlay::kCrackScreen);
    const int32_t breaking = closing.GetSlot(MinigameEndOverlay::kBreakScreen);
    ASSERT_GE(game_over, 0);
    ASSERT_GE(crack, 0);
    ASSERT_GE(breaking, 0);

    if (k.end == kAnswer || k.end == kVoiceOut) {
      const int32_t picture = k.end == kAnswer ? 0 : 1;
      dig.Uncover(picture);
      int32_t c, r;
      ASSERT_TRUE(dig.CellOf(picture, &c, &r));
      dig.Press('s', c, r);
    } else if (k.end == kSkip) {
      host.help = true;
      dig.game.Frame();
      host.help = false;
    }
    // A closing screen still playing holds the exit.
    if (k.broken) {
      host.flash.playing.insert(breaking);
    } else {
      host.flash.playing.insert(game_over);
    }
    int32_t frames = 0;
    while (frames < 3000 && dig.game.Frame() && closing.GetState() == MinigameEndOverlay::kIdle) ++frames;
    for (int32_t i = 0; i < 20; ++i) ASSERT_TRUE(dig.game.Frame()) << "left while the screen plays";
    host.flash.playing.clear();
    dig.Finish();
    EXPECT_EQ(dig.game.GetState(), ImaginationGame::kExit);
    EXPECT_EQ(dig.game.IsFailed(), !k.broken);
    if (k.broken) {
      EXPECT_EQ(host.flash.LabelsOn(crack), (std::vector<std::string>{"fl_in", "fl_stop"}));
      EXPECT_EQ(host.flash.LabelsOn(breaking), (std::vector<std::string>{"fl_in"}));
      EXPECT_TRUE(host.flash.LabelsOn(game_over).empty());
      ASSERT_EQ(host.still.shatters.size(), 1u);
      EXPECT_EQ(host.still.shatters[0], std::make_pair(960.0f, 540.0f));
    } else {
      EXPECT_EQ(host.flash.LabelsOn(game_over), (std::vector<std::string>{"fl_in"}));
      EXPECT_TRUE(host.flash.LabelsOn(crack).empty());
      EXPECT_TRUE(host.still.shatters.empty());
    }
    EXPECT_TRUE(host.flash.HasCall("Release " + std::to_string(crack))) << "the screens go with the game";
  }
}

}  // namespace
