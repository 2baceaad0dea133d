// A nonstop debate frame at its busiest: 100 statements of 24 to 40
// characters on the game's font sprites (a grid font of the test fixtures;
// half of them 2D, half on camera 0), three silencer shots in flight whose
// hit marks never finish, and the weak-spot markers on (the player holds
// concentration). One iteration is the debate's logic frame (cursor, board,
// shots, markers, the play state with its speed step, hover and aim); the
// font sprites' own animation step runs outside the timing.
//
// Counters: frame_share, the debate frame's time over a 16.67 ms frame (goal:
// under 0.06); vs_board_step, its time over a plain full board's own step
// (the same 100 statements on the same sprites) timed in the same iteration.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "bench_runner.h"
#include "media/pad.h"
#include "media/pad_input_manager.h"
#include "platform/input_device.h"
#include "save/save_data.h"
#include "save/save_gauges.h"
#include "statement_bench_lines.h"
#include "support/font_fixture.h"
#include "tables/game_resident_manager.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial/font_statement_sprites.h"
#include "trial/nonstop_debate.h"
#include "trial/trial_cutin_link.h"
#include "trial/trial_hud_link.h"
#include "trial/trial_sound_calls.h"

namespace {

constexpr double kFrameSeconds = 1.0 / 60.0;
constexpr uint32_t kConcentrate = 0x200;

// The HUD whose hit marks stay on screen, so the silencer shots stay in flight.
class HoldingHud final : public TrialHudLink {
 public:
  int32_t IsDebateEffectDone(int32_t /*index*/) override { return 0; }
};

struct BusyDebate {
  std::unique_ptr<q7test::FontFixture> font;
  GameFontSpriteManager* manager = nullptr;
  std::unique_ptr<FontStatementSprites> sprites;
  KtPad pad{0};
  PadInputManager input;
  HoldingHud hud;
  TrialCutinLink cutins;
  TrialSoundCalls sounds;
  NonstopDebateCourt court;
  DebateBoardHost host;
  std::unique_ptr<NonstopDebate> debate;
  std::unique_ptr<StatementBoard> plain;  // the baseline: a board stepped alone
  NonstopDebateData data;
  std::vector<DebateStatementText> texts = std::vector<DebateStatementText>(StatementBoard::kSlots);
  std::vector<DebateStatementRecord> records = std::vector<DebateStatementRecord>(StatementBoard::kSlots);
  std::vector<NonstopStatementData> statements = std::vector<NonstopStatementData>(StatementBoard::kSlots);

  void SpriteFrame() {
    manager->UpdateAnimes();
    for (int32_t slot = 0; slot < GameFontSpriteManager::kSlotCount; ++slot) {
      if (GameFontSprite* s = manager->GetSprite(slot)) s->Prepare2D();
    }
  }
  void Hold(uint32_t buttons) {
    platform::PadPoll poll;
    poll.connected = 1;
    poll.buttons = buttons;
    pad.Update(1, poll);
  }
  ~BusyDebate() {
    debate.reset();
    plain.reset();
    GameFontSpriteManager::Destroy();
    SaveData::Destroy();
    GameResidentManager::Destroy();
  }
};

void SetUp(BusyDebate* x) {
  if (GameResidentManager::Create() == nullptr || CreateSaveData() == nullptr) q7bench::SetupFailed("no save data");
  SaveData::InitNewGame();
  SaveGauges::FillVoice();
  x->font = q7bench::MakeStatementFont();
  x->manager = GameFontSpriteManager::Create();
  x->sprites = std::make_unique<FontStatementSprites>(*x->manager);
  x->pad.SetConnected(1);
  x->input.SetPad(&x->pad);
  x->debate = std::make_unique<NonstopDebate>(
      NonstopDebateLinks{x->input, x->hud, x->cutins, x->sounds, x->court, *x->sprites, x->host});
  x->plain = std::make_unique<StatementBoard>(*x->sprites);
  x->data.timeLimit = 60000;
  x->data.statementCount = 127;
  x->data.silencerAllowed = 1;
  if (!x->debate->Start(NonstopDebate::kNonstop, &x->data, nullptr, 0)) q7bench::SetupFailed("the debate did not start");
  for (int32_t f = 0; f < 20 && x->debate->IsReady() == 0; ++f) x->debate->Update();
  if (x->debate->IsReady() == 0) q7bench::SetupFailed("the debate's intro did not end");
  std::mt19937 random(38);
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) {
    const std::u16string line = q7bench::MakeStatementLine(random);
    MakeDebateStatementText(line.c_str(), kDebateTagPlain, kDebateTagWeak, 0, &x->texts[size_t(i)]);
    DebateStatementRecord& r = x->records[size_t(i)];
    r.statement_id = i;
    r.camera = i % 2 == 0 ? -1 : 0;
    r.lifetime = 1000000;
    r.weak_spot = 0;
    r.priority = float(i % 7);
    r.anime.position[0] = 260.0f + float(random() % 1400);
    r.anime.position[1] = 40.0f + float(random() % 1000);
    r.anime.total_duration = 1000000;
    x->statements[size_t(i)].number = int16_t(i);
    x->statements[size_t(i)].bullets[0] = 3;
  }
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) {
    const bool noise = i % 10 == 9;
    const int32_t ok = noise ? x->debate->AddNoise(&x->texts[size_t(i)], &x->records[size_t(i)], &x->statements[size_t(i)])
                             : x->debate->StartStatement(&x->texts[size_t(i)], &x->records[size_t(i)],
                                                         &x->statements[size_t(i)]);
    if (ok == 0) q7bench::SetupFailed("statement " + std::to_string(i) + " was refused");
  }
  for (int32_t i = 0; i < StatementBoard::kSlots; ++i) {
    if (x->plain->Add(1, &x->texts[size_t(i)], &x->records[size_t(i)]) < 0) q7bench::SetupFailed("baseline board");
  }
  for (int32_t f = 0; f < 30; ++f) {
    x->Hold(0);
    x->debate->Update();
    x->SpriteFrame();
  }
  // Three silencer shots, 5 frames apart (their cooldown).
  for (int32_t shot = 0; shot < 3; ++shot) {
    const float point[2] = {400.0f + 500.0f * float(shot), 500.0f};
    if (x->debate->GetSilencers()->Add(0, point) < 0) q7bench::SetupFailed("silencer shot " + std::to_string(shot));
    for (int32_t f = 0; f < HitReactions::kCooldownFrames; ++f) x->debate->Update();
  }
  for (int32_t slot = 0; slot < StatementBoard::kSlots; ++slot) {
    const DebateStatement* s = x->debate->GetBoard()->Get(slot);
    if (s == nullptr || !s->IsHittable()) q7bench::SetupFailed("statement " + std::to_string(slot) + " cannot be hit");
  }
  if (x->debate->GetSilencers()->NoneActive()) q7bench::SetupFailed("no silencer shot in flight");
}

void BM_NonstopDebateFrame(benchmark::State& state) {
  BusyDebate x;
  SetUp(&x);
  double debate_seconds = 0.0, board_seconds = 0.0;
  int64_t frame = 0, markers_on = 0, in_flight = 0;
  for (auto _ : state) {
    NonstopDebate& d = *x.debate;
    d.speed.concentration = d.speed.concentrationMax = 1000000;
    d.speed.timeLeft = d.timeLimit;
    SaibanAimCursor& cursor = *d.GetCursor();
    cursor.aimX = float((frame * 37) % 1920);
    cursor.aimY = float(((frame * 37) / 1920 * 45) % 1080);
    x.Hold(kConcentrate);
    const auto start = std::chrono::steady_clock::now();
    d.Update();
    const auto middle = std::chrono::steady_clock::now();
    x.plain->SetSpeed(0.1f);
    x.plain->Update();
    const auto end = std::chrono::steady_clock::now();
    const double seconds = std::chrono::duration<double>(middle - start).count();
    debate_seconds += seconds;
    board_seconds += std::chrono::duration<double>(end - middle).count();
    state.SetIterationTime(seconds);
    markers_on += d.GetMarkers()->enabled;
    in_flight += d.GetSilencers()->NoneActive() ? 0 : 1;
    state.PauseTiming();
    x.SpriteFrame();
    state.ResumeTiming();
    ++frame;
  }
  if (x.debate->state != NonstopDebate::kPlay) q7bench::SetupFailed("the debate left play");
  state.counters["frame_share"] = debate_seconds / double(state.iterations()) / kFrameSeconds;
  state.counters["vs_board_step"] = debate_seconds / board_seconds;
  state.counters["markers_on"] = double(markers_on) / double(state.iterations());
  state.counters["shots_in_flight"] = double(in_flight) / double(state.iterations());
}
BENCHMARK(BM_NonstopDebateFrame)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
