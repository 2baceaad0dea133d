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
  const int32_t pairs = c.width / 2;
  for (int32_t y = band.first_row; y < band.first_row + band.rows && y < c.height; ++y) {
    const uint8_t* in = c.source + static_cast<size_t>(y) * static_cast<size_t>(c.source_stride);
    uint8_t* out = c.destination + static_cast<size_t>(y) * static_cast<size_t>(c.destination_pitch);
    // One 32-bit group (Y0 U Y1 V, little-endian) gives two texels; the
    // shifts and masks vectorise.
    for (int32_t i = 0; i < pairs; ++i) {
      uint32_t group;
      std::memcpy(&group, in + i * 4, 4);
      const uint32_t chroma = (group >> 24) << 8 | ((group >> 8) & 0xFFu);
      const uint32_t texels[2] = {(group & 0xFFu) << 16 | chroma, ((group >> 16) & 0xFFu) << 16 | chroma};
      std::memcpy(out + i * 8, texels, 8);
    }
    if ((c.width & 1) != 0) {
      const uint8_t* last = in + pairs * 4;
      const uint32_t texel = static_cast<uint32_t>(last[0]) << 16 | static_cast<uint32_t>(last[3]) << 8 | last[1];
      std::memcpy(out + pairs * 8, &texel, 4);
    }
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
