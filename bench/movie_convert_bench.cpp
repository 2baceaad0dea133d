// A decoded 1080p movie frame's conversion from YUY2 into the movie texture's
// texels, as the draw does it (32 "Movie Decode" jobs of the high worker
// class, waited for), against one thread copying the texture's bytes (pitch x
// rows) with memcpy, both timed in the same run, alternately, on the same
// frame. Counters: "convert_ms", "copy_ms" and "vs_copy" (goal: at most 1.5).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <vector>

#include "media/movie_converter.h"
#include "media/movie_textures.h"
#include "movie_bench_data.h"

namespace {

void BM_MovieConvert(benchmark::State& state) {
  q7bench::HdMovie movie = q7bench::OpenHdMovie();
  platform::MovieFrameBuffer frame;
  for (int i = 0; i < 12; ++i)  // a frame from the middle, past the first key frame
    if (movie.source->ReadFrame(&frame) != platform::MovieReadStatus::kFrame) q7bench::SetupFailed("no frame 12");
  q7bench::StartMovieJobs();
  const uint32_t pitch = KtMovieTextures::PitchFor(frame.width);
  std::vector<uint8_t> texels(size_t(pitch) * size_t(frame.height));
  std::vector<uint8_t> copy(texels.size());
  std::vector<uint8_t> source_bytes(texels.size(), 0x5A);
  const KtMovieConversion conversion{texels.data(), int32_t(pitch), frame.bytes.data(), frame.stride, frame.width,
                                     frame.height};
  using Clock = std::chrono::steady_clock;
  double convert_seconds = 0, copy_seconds = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    KtMovieConvertYuy2(conversion);
    const auto b = Clock::now();
    std::memcpy(copy.data(), source_bytes.data(), copy.size());
    const auto c = Clock::now();
    benchmark::DoNotOptimize(texels.data());
    benchmark::DoNotOptimize(copy.data());
    benchmark::ClobberMemory();
    convert_seconds += std::chrono::duration<double>(b - a).count();
    copy_seconds += std::chrono::duration<double>(c - b).count();
    ++rounds;
  }
  if (rounds == 0) return;
  state.counters["convert_ms"] = convert_seconds * 1000.0 / double(rounds);
  state.counters["copy_ms"] = copy_seconds * 1000.0 / double(rounds);
  state.counters["vs_copy"] = convert_seconds / std::max(copy_seconds, 1e-12);
}
BENCHMARK(BM_MovieConvert)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

}  // namespace
