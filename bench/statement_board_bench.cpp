// A full statement board: 100 statements of 24 to 40 characters, each with a
// weak word, spread over the screen on the game's font sprites (a grid font
// of the test fixtures; half of them 2D, half on camera 0), faded in and
// hittable. One frame asks what a debate asks once a frame: PickAt at the
// cursor, HitSegment from the last cursor to this one, ListTargets. The
// cursor sweeps the screen, so some frames hit and some miss.
//
// Counters: frame_share, the queries' time over a 16.67 ms frame (goal: under
// 0.02); vs_sprite_pick, the queries' time over the font-sprite manager's own
// point test over the same 100 sprites, timed in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "debate_statement_lines.h"
#include "support/font_fixture.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial/font_statement_sprites.h"
#include "trial/statement_board.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;

struct FullBoard {
  std::unique_ptr<q7test::FontFixture> font;
  GameFontSpriteManager* manager = nullptr;
  std::unique_ptr<FontStatementSprites> sprites;
  std::unique_ptr<StatementBoard> board;
  std::vector<DebateStatementText> texts = std::vector<DebateStatementText>(StatementBoard::kSlots);
  std::vector<DebateStatementRecord> records = std::vector<DebateStatementRecord>(StatementBoard::kSlots);

  void Frame() {
    board->SetSpeed(1.0f);
    board->Update();
    manager->UpdateAnimes();
    for (int32_t slot = 0; slot < GameFontSpriteManager::kSlotCount; ++slot) {
      if (GameFontSprite* s = manager->GetSprite(slot)) s->Prepare2D();
    }
  }
  ~FullBoard() {
    board.reset();
    GameFontSpriteManager::Destroy();
  }
};

void SetUpBoard(FullBoard* x) {
  std::u16string chars(q7bench::kStatementLetters);
  chars += u" \u25A1";
  // 12 x 30 cells: a 40-character line is 480 wide.
  x->font = std::make_unique<q7test::FontFixture>(0, q7test::FontFixtureGrid(chars, 12, 30));
  if (!x->font->ok()) q7bench::SetupFailed("the grid font was refused");
  x->manager = GameFontSpriteManager::Create();
  x->sprites = std::make_unique<FontStatementSprites>(*x->manager);
  x->board = std::make_unique<StatementBoard>(*x->sprites);
  std::mt19937 random(38);
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) {
    const std::u16string line = q7bench::MakeStatementLine(random);
    MakeDebateStatementText(line.c_str(), kDebateTagPlain, kDebateTagWeak, 0, &x->texts[size_t(i)]);
    DebateStatementRecord& r = x->records[size_t(i)];
    r.statement_id = i;
    r.camera = i % 2 == 0 ? -1 : 0;
    r.lifetime = 100000;
    r.weak_spot = 0;
    r.priority = float(i % 7);
    r.anime.position[0] = 260.0f + float(random() % 1400);
    r.anime.position[1] = 40.0f + float(random() % 1000);
    r.anime.total_duration = 100000;
    if (x->board->Add(1, &x->texts[size_t(i)], &r) != i) q7bench::SetupFailed("statement " + std::to_string(i));
  }
  for (int32_t f = 0; f < 30; ++f) x->Frame();  // past the fade-in
  int32_t targets[StatementBoard::kListCapacity];
  if (x->board->ListTargets(targets, nullptr) != StatementBoard::kSlots) {
    q7bench::SetupFailed("not every statement can be hit after the fade-in");
  }
  float weak[2];
  StatementBoard::Pick pick;
  if (!x->board->Get(0)->GetWeakSpotPosition(weak) || !x->board->PickAt(weak, -1.0f, &pick)) {
    q7bench::SetupFailed("a statement's weak spot cannot be picked");
  }

}

void BM_FullBoardQueries(benchmark::State& state) {
  FullBoard x;
  SetUpBoard(&x);
  double board_seconds = 0.0, sprite_seconds = 0.0;
  int64_t frame = 0, picks = 0;
  float last[2] = {0.0f, 0.0f};
  for (auto _ : state) {
    // The cursor sweeps the screen in rows.
    const float cursor[2] = {float((frame * 37) % 1920), float(((frame * 37) / 1920 * 45) % 1080)};
    const auto start = std::chrono::steady_clock::now();
    StatementBoard::Pick pick;
    picks += x.board->PickAt(cursor, float(frame), &pick) ? 1 : 0;
    int32_t slots[StatementBoard::kListCapacity], characters[StatementBoard::kListCapacity];
    uint8_t tags[StatementBoard::kListCapacity];
    float points[StatementBoard::kListCapacity][2], centres[StatementBoard::kListCapacity][2];
    benchmark::DoNotOptimize(x.board->HitSegment(slots, characters, tags, points, last, cursor, float(frame)));
    benchmark::DoNotOptimize(x.board->ListTargets(slots, centres));
    const auto middle = std::chrono::steady_clock::now();
    int32_t hit_slot = -1;
    benchmark::DoNotOptimize(x.manager->HitTest(cursor, &hit_slot, nullptr, nullptr));
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    board_seconds += seconds;
    sprite_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(seconds);
    last[0] = cursor[0];
    last[1] = cursor[1];
    ++frame;
  }
  state.counters["frame_share"] = board_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_sprite_pick"] = board_seconds / sprite_seconds;
  state.counters["pick_rate"] = double(picks) / double(state.iterations());
}
BENCHMARK(BM_FullBoardQueries)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
