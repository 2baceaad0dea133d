#pragma once
// The movie's pixel converters: decoded YUY2 rows into the 32-bit texels the
// movie pixel shader reads (Y in red, V in green, U in blue, as a BGRA
// texture holds them: Y << 16 | V << 8 | U, top byte 0). A frame is cut into
// 32 bands of height / 32 rows, converted by 32 "Movie Decode" jobs of the
// high worker class that the caller waits for (each job, and the caller
// before it waits, converts whichever bands are not taken yet); the last band
// also takes the height % 32 rows the division leaves.
#include <cstdint>

struct KtMovieBand {
  int32_t first_row = 0;
  int32_t rows = 0;
};

constexpr int32_t kKtMovieBandCount = 32;
constexpr int32_t kKtMovieDecodeGroup = 101;

// Band `band` (0-31) of a picture `height` rows high.
KtMovieBand KtMovieGetBand(int32_t band, int32_t height);

// One frame's conversion: source rows `source_stride` bytes apart, texels
// into rows `destination_pitch` bytes apart.
struct KtMovieConversion {
  uint8_t* destination = nullptr;
  int32_t destination_pitch = 0;
  const uint8_t* source = nullptr;
  int32_t source_stride = 0;
  int32_t width = 0;
  int32_t height = 0;
};

// The rows of one band, on the calling thread.
void KtMovieConvertYuy2Band(const KtMovieConversion& conversion, const KtMovieBand& band);
// The whole frame in 32 jobs (on the calling thread when there is no job
// server), returning once every band is done.
void KtMovieConvertYuy2(const KtMovieConversion& conversion);
