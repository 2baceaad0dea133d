#pragma once
// What the debate benchmarks put on a statement board: lines of 24 to 40
// characters with one weak word each, in a grid font of the test fixtures
// (12 x 30 cells: a 40-character line is 480 wide), spread over the screen,
// half of them 2D and half on camera 0; and the font sprites' own work after
// a logic frame.
#include <cstdint>
#include <iterator>
#include <memory>
#include <random>
#include <string>

#include "bench_runner.h"
#include "support/font_fixture.h"
#include "text/game_font_sprite.h"
#include "text/game_font_sprite_manager.h"
#include "trial/debate_statement_record.h"

namespace q7bench {

inline constexpr char16_t kStatementLetters[] = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// A line of words with one weak word in brackets.
inline std::u16string MakeStatementLine(std::mt19937& random) {
  const int32_t length = 24 + int32_t(random() % 17);
  const int32_t weak_word = int32_t(random() % 4);
  std::u16string line;
  for (int32_t word = 0; int32_t(line.size()) < length; ++word) {
    if (!line.empty()) line += u' ';
    const int32_t letters = 3 + int32_t(random() % 6);
    if (word == weak_word) line += u'[';
    for (int32_t k = 0; k < letters; ++k) line += kStatementLetters[random() % (std::size(kStatementLetters) - 1)];
    if (word == weak_word) line += u']';
  }
  return line;
}

// The grid font in slot 0; stops the benchmark when it is refused.
inline std::unique_ptr<q7test::FontFixture> MakeStatementFont() {
  std::u16string chars(kStatementLetters);
  chars += u" \u25A1";
  auto font = std::make_unique<q7test::FontFixture>(0, q7test::FontFixtureGrid(chars, 12, 30));
  if (!font->ok()) SetupFailed("the grid font was refused");
  return font;
}

// Statement i's text from the next line and its record: long-lived, somewhere on the screen.
inline void MakeStatement(int32_t i, std::mt19937& random, DebateStatementText* text, DebateStatementRecord* r) {
  const std::u16string line = MakeStatementLine(random);
  MakeDebateStatementText(line.c_str(), kDebateTagPlain, kDebateTagWeak, 0, text);
  r->statement_id = i;
  r->camera = i % 2 == 0 ? -1 : 0;
  r->lifetime = 100000;
  r->weak_spot = 0;
  r->priority = float(i % 7);
  r->anime.position[0] = 260.0f + float(random() % 1400);
  r->anime.position[1] = 40.0f + float(random() % 1000);
  r->anime.total_duration = 100000;
}

// The font sprites after a logic frame: animations, then each one laid out as the 2D draw does.
inline void PrepareStatementSprites(GameFontSpriteManager& manager) {
  manager.UpdateAnimes();
  for (int32_t slot = 0; slot < GameFontSpriteManager::kSlotCount; ++slot) {
    if (GameFontSprite* s = manager.GetSprite(slot)) s->Prepare2D();
  }
}

}  // namespace q7bench
