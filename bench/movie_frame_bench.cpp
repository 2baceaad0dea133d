// One 1080p movie frame as the game handles it, as a share of a 33 ms movie
// frame (30 frames a second): the decode (FFmpeg, handed over as YUY2), the
// conversion into texels (32 jobs) and the upload into a 1920 x 1080 BGRA
// texture on Vulkan (lavapipe where there is no GPU), waited for. Counters:
// "decode_ms", "convert_ms", "upload_ms" and "share_of_33ms" (goal: under 0.5).
// The movie loops, so every round decodes a new frame.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "media/movie_converter.h"
#include "media/movie_textures.h"
#include "movie_bench_data.h"
#include "platform/gpu/gpu_backend.h"
#include "platform/gpu/gpu_context.h"

namespace {

using namespace platform;

void BM_MovieFrame(benchmark::State& state) {
  q7bench::HdMovie movie = q7bench::OpenHdMovie();
  q7bench::StartMovieJobs();
  GpuDeviceOptions options;
  options.record_calls = false;
  std::string error;
  GpuPtr<GpuDevice> device = CreateGpuDevice(GpuBackendKind::kVulkan, options, &error);
  if (!device) q7bench::SetupFailed("no Vulkan device: " + error);
  const MovieStreamInfo& info = movie.source->info();
  GpuTextureDesc desc;
  desc.width = uint32_t(info.width);
  desc.height = uint32_t(info.height);
  desc.format = GpuFormat::kBgra8Unorm;
  desc.bind = kGpuBindShaderResource;
  desc.name = "movie";
  GpuPtr<GpuTexture2D> texture = device->CreateTexture2D(desc, nullptr);
  // A one-texel copy read back: mapping it waits for the upload before it.
  GpuTextureDesc small = desc;
  small.width = small.height = 1;
  small.name = "fence";
  GpuPtr<GpuTexture2D> fence = device->CreateTexture2D(small, nullptr);
  small.usage = GpuUsage::kStaging;
  small.bind = 0;
  small.name = "fence read";
  GpuPtr<GpuTexture2D> fence_read = device->CreateTexture2D(small, nullptr);
  if (!texture || !fence || !fence_read) q7bench::SetupFailed("the textures could not be made");
  GpuContext* context = device->GetImmediateContext();
  const uint32_t pitch = KtMovieTextures::PitchFor(info.width);
  std::vector<uint8_t> texels(size_t(pitch) * size_t(info.height));
  MovieFrameBuffer frame;
  using Clock = std::chrono::steady_clock;
  double decode = 0, convert = 0, upload = 0;
  int64_t rounds = 0;
  for (auto _ : state) {
    const auto a = Clock::now();
    MovieReadStatus status = movie.source->ReadFrame(&frame);
    if (status == MovieReadStatus::kEnd && movie.source->Seek(0)) status = movie.source->ReadFrame(&frame);
    if (status != MovieReadStatus::kFrame) {
      state.SkipWithError("the movie stopped decoding");
      break;
    }
    const auto b = Clock::now();
    KtMovieConvertYuy2({texels.data(), int32_t(pitch), frame.bytes.data(), frame.stride, frame.width, frame.height});
    const auto c = Clock::now();
    context->UpdateTexture(texture.get(), 0, nullptr, texels.data(), pitch);
    context->CopyResource(fence_read.get(), fence.get());
    GpuMappedTexture mapped;
    if (!context->Map(fence_read.get(), GpuMapMode::kRead, &mapped)) {
      state.SkipWithError("the upload could not be waited for");
      break;
    }
    context->Unmap(fence_read.get());
    const auto d = Clock::now();
    decode += std::chrono::duration<double>(b - a).count();
    convert += std::chrono::duration<double>(c - b).count();
    upload += std::chrono::duration<double>(d - c).count();
    ++rounds;
  }
  if (rounds == 0) return;
  const double per = 1000.0 / double(rounds);
  state.counters["decode_ms"] = decode * per;
  state.counters["convert_ms"] = convert * per;
  state.counters["upload_ms"] = upload * per;
  state.counters["share_of_33ms"] = (decode + convert + upload) * per / (1000.0 / 30.0);
}
BENCHMARK(BM_MovieFrame)->Unit(benchmark::kMillisecond)->MinTime(3.0)->UseRealTime();

}  // namespace
