// The picture dig over a fake host, frame by frame: a game won by digging an
// answer out and submitting it (its phase record written), lost when a wrong
// picture takes the last voice, lost when time runs out, a picture package
// that fails left out of a game that still plays, and a package that cannot
// be had (failed, or never coming) ending the game failed with its line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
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

namespace {

// Problems and picture lists of the dig's rules: "dig_l" breaks a lone piece
// on the third press for 2 s, "dig_p" costs more than the whole play time,
// "dig_b" hides one picture of five cells on 12 x 8 (room for rings), "dig_g"
// lets a grimbaul picture in.
const char* const kRuleProblems =
    "ラベル:LABEL\tイメージデータ:LABEL[3]\t[1]\t[2]\tプレイ時間[秒]:u16[3]\t[1]\t[2]\t"
    "残り警告時間[秒]:u16[3]\t[1]\t[2]\t横ピース数:u16[3]\t[1]\t[2]\t縦ピース数:u16[3]\t[1]\t[2]\t"
    "色数:u16[3]\t[1]\t[2]\t間違い発言力ダメージ:u16[3]\t[1]\t[2]\t１個消し連打数:u16\t"
    "１個消しペナルティ[秒]:u16\t問題文章テキスト番号:u16\t背景画像:LABEL[3]\t[1]\t[2]\n"
    "dig_l\tpics\tpics\tpics\t20\t20\t20\t5\t5\t5\t8\t8\t8\t6\t6\t6\t"
    "3\t3\t3\t400\t400\t400\t3\t2\t0\tbg\tbg\tbg\n"
    "dig_p\tpics\tpics\tpics\t20\t20\t20\t5\t5\t5\t8\t8\t8\t6\t6\t6\t"
    "3\t3\t3\t400\t400\t400\t3\t30\t0\tbg\tbg\tbg\n"
    "dig_b\tbig\tbig\tbig\t20\t20\t20\t5\t5\t5\t12\t12\t12\t8\t8\t8\t"
    "3\t3\t3\t400\t400\t400\t3\t2\t0\tbg\tbg\tbg\n"
    "dig_g\tpics_g\tpics_g\tpics_g\t20\t20\t20\t5\t5\t5\t8\t8\t8\t6\t6\t6\t"
    "3\t3\t3\t400\t400\t400\t3\t2\t0\tbg\tbg\tbg\n";
const char* const kBigPicture =
    "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
    "tower\t5\t100\t\n";
const char* const kMascotPictures =
    "イメージ名:LABEL\tサイズ[piece]:u16\tスコア:u16\tパラメータ:LABEL\n"
    "kettle\t2\t100\t\nboot\t2\t0\t\nmascot\t2\t0\tgrimbaul\n";

// The dig's host with its flash calls noted and the rule tables; `holes`
// makes each quarter of a picture transparent around its centre (a cell's
// centre on a picture of two cells).
class RuleHost : public DigHost {
 public:
  RuleHost() : rules(Build(kRuleProblems)), big(Build(kBigPicture)), mascot(Build(kMascotPictures)) {}
  FlashSlots& GetFlash() override { return flash; }
  const void* GetPackageFile(const char* package, const char* name, size_t* size) override {
    const std::string n = name;
    const std::vector<uint8_t>* file = n == "imagination.dat" ? &rules
                                       : n == "big.dat"       ? &big
                                       : n == "pics_g.dat"    ? &mascot
                                                              : nullptr;
    if (file == nullptr) return DigHost::GetPackageFile(package, name, size);
    *size = file->size();
    return file->data();
  }
  void MakeHoles() {
    for (uint32_t y = 0; y < 32; ++y)
      for (uint32_t x = 0; x < 32; ++x)
        if (x % 16 >= 4 && x % 16 < 12 && y % 16 >= 4 && y % 16 < 12) disc[(x + y * 32) * 4 + 3] = 0;
  }
  // The effects played on the piece-effect players, by label.
  int32_t Effects(uint32_t label) const {
    char hash[16];
    std::snprintf(hash, sizeof(hash), "#%08x", label);
    int32_t n = 0;
    for (const std::string& call : flash.Calls())
      n += call.rfind("GotoLabel ", 0) == 0 && call.find(hash) != std::string::npos ? 1 : 0;
    return n;
  }
  int32_t Cues(const char* cue) const { return int32_t(std::count(cues.begin(), cues.end(), cue)); }
  RecordingFlashSlots flash;
  std::vector<uint8_t> rules, big, mascot;
};

// Makes a corner piece lone: a colour neither of its two neighbours has.
void MakeLone(DigGamePannel& p, int32_t c, int32_t r) {
  const int32_t nc = c == 0 ? 1 : c - 1, nr = r == 0 ? 1 : r - 1;
  const int32_t a = p.PieceAt(nc, r)->colour, b = p.PieceAt(c, nr)->colour;
  for (int32_t colour = 0; colour < p.GetColourCount(); ++colour)
    if (colour != a && colour != b) p.PieceAt(c, r)->colour = colour;
  ASSERT_TRUE(p.IsPresent(c, r));
  ASSERT_FALSE(p.CanRemove(c, r));
}

// A lone piece needs the row's presses (3): the first two crack it (levels 1
// and 2), the third breaks it; without "SAFETY_FIRST" with the penalty effect
// and the penalty off the time, with it with the plain break effect and no
// time lost. A press elsewhere in between starts the count again there; a
// penalty above the time left ends the game by time-up, and by time-up
// rather than the voice when both run out in that frame.
TEST(ImaginationGame, ALonePieceBreaksOnTheRowsPressesWithItsPenalty) {
  struct Case {
    const char* name;
    const char* problem;
    bool safety_first;
    bool elsewhere;       // a press on another lone piece after the second
    int32_t time_lost;    // by the breaking press, its own frame's tick included
    bool timed_out;
    bool voice_out;       // the voice runs out in the breaking press's frame too
  };
  const Case cases[] = {
      {"penalty", "dig_l", false, false, 1 + 2 * 60, false, false},
      {"SAFETY_FIRST", "dig_l", true, false, 1, false, false},
      {"another cell restarts the count", "dig_l", false, true, 1 + 2 * 60, false, false},
      {"a penalty above the time left", "dig_p", false, false, 0, true, false},
      {"time and voice out in one frame: time up first", "dig_p", false, false, 0, true, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetImaginationProblem(k.problem);
    RuleHost host;
    if (k.safety_first) host.skills["SAFETY_FIRST"] = 0;
    Dig dig(host);
    dig.ToPlay();
    ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    DigGamePannel& p = dig.game.Pannel();
    const int32_t c = 0, r = 0, oc = p.GetCols() - 1, orow = p.GetRows() - 1;
    MakeLone(p, c, r);
    MakeLone(p, oc, orow);

    dig.Press('d', c, r);
    EXPECT_EQ(p.PieceAt(c, r)->crack, 1);
    dig.Press('d', c, r);
    EXPECT_EQ(p.PieceAt(c, r)->crack, 2);
    if (k.elsewhere) {
      dig.Press('d', oc, orow);
      EXPECT_EQ(p.PieceAt(oc, orow)->crack, 1);
      EXPECT_EQ(p.PieceAt(c, r)->crack, 0) << "one crack at a time";
      dig.Press('d', c, r);
      EXPECT_EQ(p.PieceAt(c, r)->crack, 1) << "counted from 1 again";
      dig.Press('d', c, r);
      EXPECT_EQ(p.PieceAt(c, r)->crack, 2);
    }
    EXPECT_EQ(host.Cues("Q7_SE_398"), k.elsewhere ? 5 : 2);
    EXPECT_EQ(host.Cues("Q7_SE_399"), 0);
    EXPECT_TRUE(p.IsPresent(c, r));

    const int32_t crashes = host.Effects(DigGameEffectPool::kCrash);
    const int32_t before = dig.game.GetTimeLeft();
    if (k.voice_out) host.voice = 0;
    dig.Press('d', c, r);
    EXPECT_FALSE(p.IsPresent(c, r));
    EXPECT_EQ(host.Cues("Q7_SE_399"), 1);
    EXPECT_EQ(p.GetCracked(), nullptr);
    EXPECT_EQ(host.Effects(DigGameEffectPool::kPenaltyLeft), k.safety_first ? 0 : 1);
    EXPECT_EQ(host.Effects(DigGameEffectPool::kCrash) - crashes, k.safety_first ? 1 : 0);
    if (k.timed_out) {
      EXPECT_EQ(dig.game.GetTimeLeft(), 0);
      EXPECT_EQ(dig.game.GetState(), ImaginationGame::kTimeUp);
      dig.Finish();
      EXPECT_TRUE(dig.game.IsFailed());
    } else {
      EXPECT_EQ(before - dig.game.GetTimeLeft(), k.time_lost);
      EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    }
  }
}

// Submitting: on a piece (the refusal cue), on a cell without a picture or a
// transparent pixel of one (nothing but a debug line), on a picture still
// covered (the nearest ring of its covering pieces lights), a wrong picture
// twice within 30 frames (voice once, again after the cool-down), a grimbaul
// picture (caught, it goes, a 60-frame pause, then play).
TEST(ImaginationGame, SubmittingFollowsWhatLiesUnderTheCursor) {
  enum Kind { kOnPiece, kNoPicture, kEmptyPixel, kCovered, kWrongTwice, kGrimbaul };
  struct Case {
    const char* name;
    Kind kind;
    const char* problem;
    const char* line;  // the debug line, "" for none looked for
  };
  const Case cases[] = {
      {"on a piece", kOnPiece, "dig_l", "There is a piece."},
      {"no picture", kNoPicture, "dig_l", "No image at"},
      {"an empty pixel", kEmptyPixel, "dig_l", "But pixel empty."},
      {"a covered picture", kCovered, "dig_b", "There are some coverd."},
      {"a wrong picture twice", kWrongTwice, "dig_l", "No probrem to submit"},
      {"grimbaul", kGrimbaul, "dig_g", "No probrem to submit"},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    SetImaginationProblem(k.problem);
    SetImaginationMascotAllowed(k.kind == kGrimbaul ? 1 : 0);
    RuleHost host;
    if (k.kind == kEmptyPixel) host.MakeHoles();
    Dig dig(host);
    dig.ToPlay();
    ASSERT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
    DigGamePannel& p = dig.game.Pannel();
    DigGameImage& image = dig.game.Image();
    const int32_t cols = p.GetCols(), rows = p.GetRows();
    auto clear_all = [&](int32_t picture) {
      for (int32_t r = 0; r < rows; ++r)
        for (int32_t c = 0; c < cols; ++c)
          if (picture < 0 || image.PictureAt(c, r) == picture) p.Break(c, r, 0);
    };
    int32_t c = 0, r = 0;
    switch (k.kind) {
      case kOnPiece:
        ASSERT_TRUE(p.IsPresent(c, r));
        break;
      case kNoPicture:
        for (c = 0; c < cols * rows && image.PictureAt(c % cols, c / cols) >= 0; ++c) {}
        ASSERT_LT(c, cols * rows);
        r = c / cols;
        c %= cols;
        p.Break(c, r, 0);
        break;
      case kEmptyPixel: {
        clear_all(1);
        bool found = false;
        for (r = 0; r < rows && !found; ++r)
          for (c = 0; c < cols && !found; ++c)
            found = image.PictureAt(c, r) == 1 &&
                    !image.HitTest(1, p.GetOriginX() + (float(c) + 0.5f) * DigGamePannel::kCellSize,
                                   p.GetOriginY() + (float(r) + 0.5f) * DigGamePannel::kCellSize);
        ASSERT_TRUE(found);
        --r;
        --c;
        break;
      }
      case kCovered: {
        // Everything of the picture open but a piece two cells off the
        // cursor and one at the far side: the near one lights, the far not.
        const DigImagePlacement at = image.GetPlacement(0);
        std::vector<std::pair<int32_t, int32_t>> cells;
        for (int32_t y = 0; y < rows; ++y)
          for (int32_t x = 0; x < cols; ++x)
            if (image.PictureAt(x, y) == 0) cells.push_back({x, y});
        ASSERT_GE(cells.size(), 9u) << at.column << "," << at.row;
        ASSERT_TRUE(dig.CellOf(0, &c, &r));  // the cursor's cell
        auto far = [&](int32_t x, int32_t y) { return (x - c) * (x - c) + (y - r) * (y - r); };
        int32_t cn = -1, rn = -1, cf = c, rf = r;
        for (const auto& [x, y] : cells) {
          if (cn < 0 && far(x, y) >= 4 && far(x, y) < 16) cn = x, rn = y;
          if (far(x, y) > far(cf, rf)) cf = x, rf = y;
        }
        ASSERT_GE(cn, 0);
        ASSERT_GE(far(cf, rf), 16) << "the far piece lies beyond the second ring";
        for (const auto& [x, y] : cells)
          if (!(x == cn && y == rn) && !(x == cf && y == rf)) p.Break(x, y, 0);
        const std::string log = q7test::CaptureLog(KtLogLevel::kDebug, [&] { dig.Press('s', c, r); });
        EXPECT_NE(log.find(k.line), std::string::npos) << log;
        EXPECT_EQ(p.PieceAt(cn, rn)->display_state, kDigPieceHighlighted);
        EXPECT_NE(p.PieceAt(cf, rf)->display_state, kDigPieceHighlighted);
        EXPECT_EQ(host.Cues("Q7_SE_000"), 1);
        EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
        continue;
      }
      case kWrongTwice:
      case kGrimbaul: {
        const int32_t picture = k.kind == kGrimbaul ? 2 : 1;
        ASSERT_EQ(image.GetCount(), 3);
        if (k.kind == kGrimbaul) {
          ASSERT_STREQ(image.GetParameter(picture), "grimbaul");
        }
        clear_all(picture);
        ASSERT_TRUE(dig.CellOf(picture, &c, &r));
        break;
      }
    }
    const size_t cues = host.cues.size();
    const uint32_t voice = host.voice;
    const std::string log = q7test::CaptureLog(KtLogLevel::kDebug, [&] { dig.Press('s', c, r); });
    EXPECT_NE(log.find(k.line), std::string::npos) << log;
    const std::vector<std::string> heard(host.cues.begin() + long(cues), host.cues.end());
    switch (k.kind) {
      case kOnPiece:
        EXPECT_EQ(heard, std::vector<std::string>{"Q7_SE_000"});
        EXPECT_EQ(host.voice, voice);
        break;
      case kNoPicture:
      case kEmptyPixel:
        EXPECT_TRUE(heard.empty());
        EXPECT_EQ(host.voice, voice);
        EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
        break;
      case kWrongTwice: {
        EXPECT_EQ(host.voice, voice - 400);
        EXPECT_TRUE(image.IsShaking(1));
        for (int32_t i = 0; i < 28; ++i) ASSERT_TRUE(dig.game.Frame());
        dig.Press('s', c, r);  // 29 frames on
        EXPECT_EQ(host.voice, voice - 400) << "the cool-down holds";
        EXPECT_EQ(host.Cues("Q7_SE_316"), 1);
        dig.Press('s', c, r);  // 30 frames on: over
        EXPECT_EQ(host.voice, voice - 800);
        EXPECT_EQ(host.Cues("Q7_SE_316"), 2);
        break;
      }
      case kGrimbaul: {
        EXPECT_EQ(dig.game.GetState(), ImaginationGame::kGrimbaulPause);
        EXPECT_TRUE(dig.game.IsMascotCaught());
        EXPECT_FALSE(image.IsShown(2));
        EXPECT_EQ(heard, std::vector<std::string>{"Q7_SE_053"});
        EXPECT_EQ(host.voice, voice);
        const int32_t time = dig.game.GetTimeLeft();
        int32_t paused = 0;
        while (dig.game.GetState() == ImaginationGame::kGrimbaulPause && paused < 100) {
          ASSERT_TRUE(dig.game.Frame());
          ++paused;
        }
        EXPECT_EQ(paused, 60);
        EXPECT_EQ(dig.game.GetState(), ImaginationGame::kPlay);
        EXPECT_EQ(dig.game.GetTimeLeft(), time) << "the pause takes no time";
        dig.Finish();
        EXPECT_TRUE(dig.game.IsFailed());
        EXPECT_TRUE(dig.game.IsMascotCaught()) << "kept through a lost game";
        break;
      }
      case kCovered:
        break;
    }
  }
}

}  // namespace
