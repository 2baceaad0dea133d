#include "media/movie_converter.h"

#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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
    // One 32-bit group (Y0 U Y1 V, little-endian) gives two texels, Y << 16
    // | V << 8 | U each.
    int32_t i = 0;
#if defined(__SSE2__)
    // Four groups at a time: the chroma pair and each luma moved into place
    // per 32-bit lane, then the two texels of each group interleaved.
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i third_byte = _mm_set1_epi32(0xFF0000);
    for (; i + 4 <= pairs; i += 4) {
      const __m128i groups = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + i * 4));
      const __m128i chroma = _mm_or_si128(_mm_and_si128(_mm_srli_epi32(groups, 8), low_byte),
                                          _mm_slli_epi32(_mm_srli_epi32(groups, 24), 8));
      const __m128i first = _mm_or_si128(_mm_slli_epi32(_mm_and_si128(groups, low_byte), 16), chroma);
      const __m128i second = _mm_or_si128(_mm_and_si128(groups, third_byte), chroma);
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 8), _mm_unpacklo_epi32(first, second));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i * 8 + 16), _mm_unpackhi_epi32(first, second));
    }
#endif
    for (; i < pairs; ++i) {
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

// The frame's bands go to whoever asks next: the jobs and the caller itself,
// which converts bands instead of sleeping while the workers wake up.
struct BandQueue {
  const KtMovieConversion* conversion;
  std::atomic<int32_t> next{0};
};

void RunBands(void* user_data, KtRenderState*) {
  auto* queue = static_cast<BandQueue*>(user_data);
  for (int32_t band = queue->next.fetch_add(1, std::memory_order_relaxed); band < kKtMovieBandCount;
       band = queue->next.fetch_add(1, std::memory_order_relaxed)) {
    KtMovieConvertYuy2Band(*queue->conversion, KtMovieGetBand(band, queue->conversion->height));
  }
}

}  // namespace

void KtMovieConvertYuy2(const KtMovieConversion& conversion) {
  BandQueue queue{&conversion};
  for (int32_t i = 0; i < kKtMovieBandCount; ++i) {
    KtCallFunctionJob("Movie Decode", kKtJobClassHigh, kKtMovieDecodeGroup, &RunBands, &queue);
  }
  RunBands(&queue, nullptr);
  // The queue lives on this stack: every job must have let go of it.
  if (KtJobServer* server = KtJobServer::GetInstance()) server->WaitGroup(kKtMovieDecodeGroup, 1);
}
