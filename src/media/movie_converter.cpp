#include "media/movie_converter.h"

#include <cstring>

#include "kernel/job.h"
#include "kernel/job_function_call.h"
#include "kernel/job_server.h"

KtMovieBand KtMovieGetBand(int32_t band, int32_t height) {
  if (band < 0 || band >= kKtMovieBandCount || height <= 0) return {};
  const int32_t rows = height / kKtMovieBandCount;
  KtMovieBand out{band * rows, rows};
  // The division leaves height % 32 rows at the bottom: the last band takes them.
  if (band == kKtMovieBandCount - 1) out.rows = height - out.first_row;
  return out;
}

void KtMovieConvertYuy2Band(const KtMovieConversion& c, const KtMovieBand& band) {
  if (c.destination == nullptr || c.source == nullptr || c.width <= 0) return;
  for (int32_t y = band.first_row; y < band.first_row + band.rows && y < c.height; ++y) {
    const uint8_t* in = c.source + static_cast<size_t>(y) * static_cast<size_t>(c.source_stride);
    auto* out = reinterpret_cast<uint32_t*>(c.destination + static_cast<size_t>(y) * static_cast<size_t>(c.destination_pitch));
    int32_t x = 0;
    for (; x + 1 < c.width; x += 2, in += 4) {
      const uint32_t chroma = static_cast<uint32_t>(in[3]) << 8 | in[1];
      out[x] = static_cast<uint32_t>(in[0]) << 16 | chroma;
      out[x + 1] = static_cast<uint32_t>(in[2]) << 16 | chroma;
    }
    if (x < c.width) out[x] = static_cast<uint32_t>(in[0]) << 16 | static_cast<uint32_t>(in[3]) << 8 | in[1];
  }
}

namespace {

struct BandJob {
  const KtMovieConversion* conversion;
  KtMovieBand band;
};

void RunBand(void* user_data, KtRenderState*) {
  const auto* job = static_cast<const BandJob*>(user_data);
  KtMovieConvertYuy2Band(*job->conversion, job->band);
}

}  // namespace

void KtMovieConvertYuy2(const KtMovieConversion& conversion) {
  BandJob jobs[kKtMovieBandCount];
  for (int32_t i = 0; i < kKtMovieBandCount; ++i) {
    jobs[i] = {&conversion, KtMovieGetBand(i, conversion.height)};
    KtCallFunctionJob("Movie Decode", kKtJobClassHigh, kKtMovieDecodeGroup, &RunBand, &jobs[i]);
  }
  if (KtJobServer* server = KtJobServer::GetInstance()) server->WaitGroup(kKtMovieDecodeGroup, 1);
}
