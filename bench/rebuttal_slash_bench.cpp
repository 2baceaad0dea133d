// A rebuttal showdown in play with 100 statements of 24 to 40 characters on
// the game's font sprites (a grid font of the test fixtures; half of them 2D,
// half on camera 0), faded in and hittable, and a slash sweeping the screen
// at a new angle every stroke. One frame tests the slash's last movement and
// the two lines beside it against the board, as the showdown does every play
// frame, with a fresh stamp so that no statement is skipped as already cut.
//
// Counters: frame_share, that test's time over a 16.67 ms frame (goal: under
// 0.02); vs_one_line, its time over one plain segment test of the same board
// timed in the same iteration (about 3: three lines); frame_share_update, a
// whole showdown frame (board, instruments, state) in play over the frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "statement_bench_lines.h"
#include "save/save_access.h"
#include "save/save_data.h"
#include "save/save_gauges.h"
#include "support/font_fixture.h"
#include "tables/stx_table.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial/debate_board_host.h"
#include "trial/font_statement_sprites.h"
#include "trial/rebuttal_host.h"
#include "trial/rebuttal_showdown.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

// The player holds the slash button and turns the stick.
class SlashingHost final : public RebuttalHost {
 public:
  int32_t IsDecideButtonTrigger() override { return 1; }
  float GetStickAngle(float angle) override { return angle + 37.0f; }
};

struct Showdown {
  std::unique_ptr<q7test::FontFixture> font;
  GameFontSpriteManager* manager = nullptr;
  std::unique_ptr<FontStatementSprites> sprites;
  StxTableSet texts;
  TrialHudLink hud;
  TrialCutinLink cutins;
  SlashingHost host;
  RebuttalData data;
  RebuttalRoundData round;
  std::unique_ptr<RebuttalShowdown> showdown;
  std::vector<DebateStatementText> lines = std::vector<DebateStatementText>(StatementBoard::kSlots);
  std::vector<DebateStatementRecord> records = std::vector<DebateStatementRecord>(StatementBoard::kSlots);
  std::vector<RebuttalStatementData> statements = std::vector<RebuttalStatementData>(StatementBoard::kSlots);

  void Frame() {
    showdown->Update();
    Draw();
  }
  // What the font sprites do after the logic frame (not the showdown's).
  void Draw() { q7bench::PrepareStatementSprites(*manager); }
  ~Showdown() {
    showdown.reset();
    GameFontSpriteManager::Destroy();
    SaveData::Destroy();
  }
};

void SetUp(Showdown* x) {
  x->font = q7bench::MakeStatementFont();
  x->manager = GameFontSpriteManager::Create();
  // A new game's save with its voice full (a voice of 0 ends the showdown).
  if (CreateSaveData() == nullptr) q7bench::SetupFailed("no save data");
  SaveData::InitNewGame();
  SaveGauges::SetVoice(int32_t(SaveGauges::GetMaxPowerfulVoice()));
  if (SaveGauges::GetVoice() == 0) q7bench::SetupFailed("the voice gauge stays empty");
  x->sprites = std::make_unique<FontStatementSprites>(*x->manager);
  x->showdown = std::make_unique<RebuttalShowdown>(RebuttalShowdownParts{
      x->hud, x->cutins, x->host, *x->sprites, DefaultDebateBoardHost(), *x->manager, x->texts});
  x->data.time_limit = 60000;
  x->round.last_statement = 1000;  // the loop never ends here
  x->showdown->Start(0, &x->data);
  for (int32_t f = 0; f < 10 && x->showdown->IsReady() == 0; ++f) x->showdown->Update();
  if (x->showdown->IsReady() == 0) q7bench::SetupFailed("the showdown did not get ready");
  x->showdown->SetRoundData(&x->round);
  std::mt19937 random(38);
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) {
    DebateStatementRecord& r = x->records[size_t(i)];
    q7bench::MakeStatement(i, random, &x->lines[size_t(i)], &r);
    r.break_length = 1000000;  // cut again and again, never through
    x->statements[size_t(i)].number = int16_t(i);
    if (x->showdown->StartStatement(&x->lines[size_t(i)], &r, &x->statements[size_t(i)]) != 1) {
      q7bench::SetupFailed("statement " + std::to_string(i) + " was refused");
    }
  }
  for (int32_t f = 0; f < 30; ++f) x->Frame();  // past the fade-in
  for (int32_t slot = 0; slot < StatementBoard::kSlots; ++slot) {
    const DebateStatement* s = x->showdown->board->Get(slot);
    if (s == nullptr || !s->IsHittable()) q7bench::SetupFailed("statement " + std::to_string(slot) + " cannot be hit");
  }
  if (x->showdown->slashes->IsIdle()) q7bench::SetupFailed("no slash is sweeping");
}

void BM_RebuttalSlashFrame(benchmark::State& state) {
  Showdown x;
  SetUp(&x);
  double stroke_seconds = 0.0, line_seconds = 0.0, update_seconds = 0.0;
  int64_t frame = 0, hits = 0;
  for (auto _ : state) {
    const auto before = std::chrono::steady_clock::now();
    x.showdown->Update();
    const auto updated = std::chrono::steady_clock::now();
    x.Draw();
    const auto start = std::chrono::steady_clock::now();
    float from[2], to[2];
    if (!x.showdown->slashes->GetSegment(0, 1, from) || !x.showdown->slashes->GetSegment(0, 0, to)) {
      from[0] = to[0] = 960.0f;  // between two strokes: a still point
      from[1] = to[1] = 540.0f;
    }
    x.showdown->slashStamp = float(frame);
    int32_t slots[StatementBoard::kListCapacity], characters[StatementBoard::kListCapacity];
    uint8_t tags[StatementBoard::kListCapacity];
    float points[StatementBoard::kListCapacity][2];
    hits += x.showdown->HitStroke(from, to, slots, characters, tags, points);
    const auto middle = std::chrono::steady_clock::now();
    benchmark::DoNotOptimize(
        x.showdown->board->HitSegment(slots, characters, tags, points, from, to, float(frame) + 0.5f));
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    stroke_seconds += seconds;
    line_seconds += std::chrono::duration<double>(end - middle).count();
    update_seconds += std::chrono::duration<double>(updated - before).count();
    state.SetIterationTime(seconds);
    ++frame;
  }
  if (hits == 0) state.SkipWithError("the slash never met a statement");
  state.counters["frame_share"] = stroke_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_one_line"] = stroke_seconds / line_seconds;
  state.counters["frame_share_update"] = update_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["hits_per_frame"] = double(hits) / double(state.iterations());
}
BENCHMARK(BM_RebuttalSlashFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
