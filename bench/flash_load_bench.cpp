// Loading a flash file of about 1 MB into its object model (GameFlashResource:
// the whole-file check, the six databases, every data object, frame entry and
// tag object), against a memcpy of the file's bytes measured in the same run
// (counter "vs_memcpy" = memcpy time / load time; above 1 is faster than
// reading the file once). The movie is written by our flash writer: texture
// slots, shapes of several quads, text fields, and many sprite timelines with
// moving, fading placements, labels and actions, like a busy menu screen.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "bench_data.h"
#include "bench_runner.h"
#include "flash/game_flash_resource.h"
#include "writers/flash_writer.h"

namespace {

constexpr size_t kTargetSize = 1 << 20;

FlashTag Place2(uint16_t depth, std::mt19937* random, bool character, uint8_t kind, uint16_t id) {
  FlashTag tag;
  tag.code = flash_format::kTagPlaceObject2;
  tag.depth = depth;
  tag.has_character = character;
  tag.kind = kind;
  tag.character = id;
  FlashMatrix m;
  m.translate_x = int32_t((*random)() % 38400) - 19200;
  m.translate_y = int32_t((*random)() % 21600) - 10800;
  if ((*random)() % 3 == 0) m.scale_x = m.scale_y = int32_t(32768 + (*random)() % 65536);
  tag.matrix = m;
  if ((*random)() % 2 == 0) {
    FlashColorTransform c;
    c.multiply[3] = int32_t((*random)() % 257);
    tag.color = c;
  }
  return tag;
}

std::vector<uint8_t> MakeMovie() {
  std::mt19937 random(11);
  FlashMovie movie;
  movie.textures.resize(32);
  for (int s = 0; s < 300; ++s) {
    FlashShape shape;
    for (int q = 0; q < 4; ++q) {
      const int32_t x = int32_t(random() % 1800), y = int32_t(random() % 1000);
      shape.quads.push_back({int32_t(random() % 32), 0x80808080u, x, x + 64, y, y + 48});
    }
    movie.shapes.push_back(shape);
  }
  for (int t = 0; t < 200; ++t) {
    FlashTextField text;
    text.left = int32_t(random() % 1600);
    text.top = int32_t(random() % 1000);
    text.width = 300;
    text.height = 60;
    text.text = "<?SysText:Menu:" + std::to_string(t) + "?> item " + std::to_string(t);
    movie.texts.push_back(text);
  }
  std::vector<uint8_t> image;
  std::string error;
  // Sprites until the file is about the target size; each gets an instance slot.
  while (image.size() < kTargetSize) {
    for (int batch = 0; batch < 20; ++batch) {
      FlashTimeline sprite;
      sprite.header.id = uint32_t(1000 + movie.sprites.size());
      sprite.depths = 8;
      for (int f = 0; f < 40; ++f) {
        FlashFrame frame;
        if (f % 10 == 0) frame.label = "fl_part_" + std::to_string(f / 10);
        for (uint16_t d = 1; d <= 6; ++d) {
          const bool place = f == 0;
          frame.tags.push_back(Place2(d, &random, place, d % 2 == 0 ? flash_format::kKindText : flash_format::kKindShape,
                                      uint16_t(random() % (d % 2 == 0 ? 200 : 300))));
        }
        if (f % 10 == 9) {
          FlashTag actions;
          actions.code = flash_format::kTagDoAction;
          FlashAction go;
          go.code = flash_format::kActionGotoLabel;
          go.text = "fl_part_" + std::to_string(f / 10);
          actions.actions = {go};
          FlashAction stop;
          stop.code = flash_format::kActionStop;
          actions.actions.push_back(stop);
          frame.tags.push_back(actions);
        }
        sprite.frames.push_back(std::move(frame));
      }
      movie.instances.push_back({{}, uint16_t(movie.sprites.size()), {}});
      movie.sprites.push_back(std::move(sprite));
    }
    FlashTimeline main;
    main.depths = 64;
    for (int f = 0; f < 4; ++f) {
      FlashFrame frame;
      frame.label = f == 0 ? "fl_in" : f == 3 ? "fl_wait" : "";
      for (uint16_t d = 1; d <= 64 && d <= movie.sprites.size(); ++d) {
        frame.tags.push_back(Place2(d, &random, f == 0, flash_format::kKindSprite, uint16_t(movie.sprites[d - 1].header.id)));
      }
      main.frames.push_back(std::move(frame));
    }
    movie.mains = {main};
    if (!FlashWrite(movie, &image, &error)) q7bench::SetupFailed("the flash file: " + error);
  }
  return image;
}

const std::vector<uint8_t>& GetMovie() {
  static const std::vector<uint8_t> movie = MakeMovie();
  return movie;
}

void BM_FlashLoad(benchmark::State& state) {
  const std::vector<uint8_t>& image = GetMovie();
  if (image.empty()) return state.SkipWithError("the movie could not be written");
  const double memcpy_seconds = q7bench::MemcpySeconds(image.size());
  double seconds = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    GameFlashResource* resource = GameFlashResource::Create(image.data(), image.size(), "bench");
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (resource == nullptr) return state.SkipWithError("the flash file was refused");
    benchmark::DoNotOptimize(resource->GetMainTimelineData());
    delete resource;
  }
  const double iterations = double(state.iterations());
  state.counters["vs_memcpy"] = memcpy_seconds / (seconds / iterations);
  state.counters["load_ms"] = 1e3 * seconds / iterations;
  state.counters["memcpy_us"] = 1e6 * memcpy_seconds;
  state.counters["image_KB"] = double(image.size()) / 1024;
}
BENCHMARK(BM_FlashLoad)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
