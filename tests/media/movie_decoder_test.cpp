// The movie decoder's states, frame pacing and ring over a scripted source,
// and the band conversion of its frames.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "media/movie.h"
#include "media/movie_converter.h"
#include "media/movie_textures.h"
#include "support/job_server_fixture.h"

namespace {

// A source of `frames` frames of the given sizes and rate; frame k has every
// luma byte k, so the test can tell which frame a ring slot holds.
class ScriptedMovieSource final : public platform::MovieSource {
 public:
  ScriptedMovieSource(int32_t frames, platform::MovieStreamInfo info, bool fail_first = false)
      : frames_(frames), info_(info), fail_first_(fail_first) {}
  const platform::MovieStreamInfo& info() const override { return info_; }
  platform::MovieReadStatus ReadFrame(platform::MovieFrameBuffer* frame) override {
    if (fail_first_) return platform::MovieReadStatus::kError;
    if (next_ >= frames_) return platform::MovieReadStatus::kEnd;
    frame->width = info_.width;
    frame->height = info_.height;
    frame->stride = info_.width * 2;
    frame->bytes.assign(static_cast<size_t>(frame->stride) * static_cast<size_t>(frame->height),
                        static_cast<uint8_t>(next_));
    ++next_;
    return platform::MovieReadStatus::kFrame;
  }
  bool Seek(int64_t) override {
    next_ = 0;
    return true;
  }

 private:
  int32_t frames_;
  int32_t next_ = 0;
  platform::MovieStreamInfo info_;
  bool fail_first_;
};

platform::MovieStreamInfo Info(int32_t width, int32_t height, int32_t numerator, int32_t denominator) {
  platform::MovieStreamInfo info;
  info.width = info.visible_width = width;
  info.height = info.visible_height = height;
  info.rate_numerator = numerator;
  info.rate_denominator = denominator;
  return info;
}


TEST(MovieDecoderTest, ANewFrameEveryOneTwoOrThreeTicksByRate) {
  const struct {
    int32_t numerator, denominator;
    int32_t ticks;
  } cases[] = {{60, 1, 1}, {31, 1, 1}, {30000, 1001, 2}, {30, 1, 2}, {25, 1, 2}, {20, 1, 3}, {15, 1, 3}, {30, 0, 2}, {0, 0, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.numerator << "/" << c.denominator);
    KtMovie movie("movie/test.mp4", KtMovieOptions{});
    movie.SetSource(std::make_unique<ScriptedMovieSource>(100, Info(64, 32, c.numerator, c.denominator)));
    movie.Update(0);
    ASSERT_EQ(movie.state(), KtMovie::kReady);
    movie.Start();
    std::vector<int32_t> new_frames;
    for (int32_t tick = 10; tick < 22; ++tick) {
      const int32_t before = movie.frames_taken();
      movie.Update(tick);
      if (movie.frames_taken() != before) new_frames.push_back(tick);
    }
    std::vector<int32_t> expected;
    for (int32_t tick = 10; tick < 22; tick += c.ticks) expected.push_back(tick);
    EXPECT_EQ(new_frames, expected);
  }
}

TEST(MovieDecoderTest, FramesGoRoundTheRingUntilTheEnd) {
  KtMovie movie("movie/test.mp4", KtMovieOptions{});
  movie.SetSource(std::make_unique<ScriptedMovieSource>(6, Info(16, 8, 60, 1)));
  EXPECT_EQ(movie.current_frame(), nullptr);
  movie.Update(0);
  movie.Update(1);  // ready, not started: no frame
  EXPECT_EQ(movie.state(), KtMovie::kReady);
  EXPECT_EQ(movie.current_index(), -1);
  movie.Start();
  for (int32_t frame = 0; frame < 6; ++frame) {
    movie.Update(2 + frame);
    ASSERT_EQ(movie.state(), KtMovie::kPlaying);
    EXPECT_EQ(movie.current_index(), frame % 4);
    EXPECT_EQ(movie.next_index(), (frame + 1) % 4);
    EXPECT_EQ(movie.current_frame()->bytes[0], frame);  // the held-back first frame comes first
  }
  movie.Update(8);
  EXPECT_EQ(movie.state(), KtMovie::kEnded);
  EXPECT_EQ(movie.current_frame()->bytes[0], 5);
  EXPECT_FALSE(movie.IsShowing());  // without keep-last-frame

  KtMovie kept("movie/test.mp4", KtMovieOptions{0, 1});
  kept.SetSource(std::make_unique<ScriptedMovieSource>(1, Info(16, 8, 60, 1)));
  kept.Update(0);
  kept.Start();
  kept.Update(1);
  kept.Update(2);
  EXPECT_EQ(kept.state(), KtMovie::kEnded);
  EXPECT_TRUE(kept.IsShowing());
}

TEST(MovieDecoderTest, PauseStopAndLoop) {
  KtMovie movie("movie/test.mp4", KtMovieOptions{1, 0});
  movie.SetSource(std::make_unique<ScriptedMovieSource>(2, Info(16, 8, 60, 1)));
  movie.Update(0);
  movie.Start();
  movie.Update(1);
  movie.Pause(true);
  EXPECT_EQ(movie.state(), KtMovie::kPaused);
  movie.Update(2);
  EXPECT_EQ(movie.frames_taken(), 1);
  movie.Pause(false);
  EXPECT_EQ(movie.state(), KtMovie::kPlaying);
  for (int32_t tick = 3; tick < 8; ++tick) movie.Update(tick);
  EXPECT_EQ(movie.state(), KtMovie::kPlaying);  // the loop goes back to the start
  EXPECT_EQ(movie.frames_taken(), 6);
  movie.Stop();
  EXPECT_EQ(movie.state(), KtMovie::kStopped);
}

TEST(MovieDecoderTest, AMovieThatCannotBeReadEnds) {
  KtMovie none("movie/none.mp4", KtMovieOptions{});
  none.SetSource(nullptr);
  EXPECT_EQ(none.state(), KtMovie::kEnded);
  KtMovie broken("movie/broken.mp4", KtMovieOptions{});
  broken.SetSource(std::make_unique<ScriptedMovieSource>(3, Info(16, 8, 30, 1), true));
  broken.Update(0);
  EXPECT_EQ(broken.state(), KtMovie::kEnded);
  KtMovie empty("movie/empty.mp4", KtMovieOptions{});
  empty.SetSource(std::make_unique<ScriptedMovieSource>(0, Info(16, 8, 30, 1)));
  empty.Update(0);
  EXPECT_EQ(empty.state(), KtMovie::kEnded);
  broken.Stop();
  EXPECT_EQ(broken.state(), KtMovie::kEnded);  // an ended movie stays ended
}

TEST(MovieDecoderTest, ThePaddedRowsAreOutsideTheVisiblePicture) {
  platform::MovieStreamInfo info = Info(1920, 1088, 30, 1);
  info.visible_height = 1080;
  KtMovie movie("movie/padded.mp4", KtMovieOptions{});
  movie.SetSource(std::make_unique<ScriptedMovieSource>(1, info));
  movie.Update(0);
  EXPECT_EQ(movie.width(), 1920);
  EXPECT_EQ(movie.height(), 1088);
  EXPECT_FLOAT_EQ(movie.u(), 1.0f);
  EXPECT_FLOAT_EQ(movie.v(), 0.99264706f);
  EXPECT_EQ(KtMovieTextures::PitchFor(1920), 7680u);
  EXPECT_EQ(KtMovieTextures::PitchFor(100), 512u);
}

TEST(MovieConverterTest, ThirtyTwoBandsCoverEveryRow) {
  const struct {
    int32_t height;
    int32_t rows, last_first, last_rows;
  } cases[] = {{1088, 34, 1054, 34}, {1080, 33, 1023, 57}, {360, 11, 341, 19}, {20, 0, 0, 20}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.height);
    for (int32_t band = 0; band < kKtMovieBandCount - 1; ++band) {
      EXPECT_EQ(KtMovieGetBand(band, c.height).first_row, band * c.rows);
      EXPECT_EQ(KtMovieGetBand(band, c.height).rows, c.rows);
    }
    EXPECT_EQ(KtMovieGetBand(31, c.height).first_row, c.last_first);
    EXPECT_EQ(KtMovieGetBand(31, c.height).rows, c.last_rows);
  }
}

TEST(MovieConverterTest, JobsConvertYuy2IntoTheShadersTexels) {
  EnsureTestJobServer();
  constexpr int32_t kWidth = 37, kHeight = 1080;  // an odd width, and rows the bands do not divide
  const int32_t stride = (kWidth + 1) / 2 * 4 + 8, pitch = 256;
  std::vector<uint8_t> source(static_cast<size_t>(stride) * kHeight);
  for (size_t i = 0; i < source.size(); ++i) source[i] = static_cast<uint8_t>(i * 7 + i / 97);
  std::vector<uint8_t> texels(static_cast<size_t>(pitch) * kHeight, 0xEE);
  KtMovieConvertYuy2({texels.data(), pitch, source.data(), stride, kWidth, kHeight});
  for (int32_t y = 0; y < kHeight; ++y) {
    for (int32_t x = 0; x < kWidth; ++x) {
      const uint8_t* group = &source[static_cast<size_t>(y) * stride + static_cast<size_t>(x / 2) * 4];
      const uint32_t want = uint32_t(group[(x & 1) * 2]) << 16 | uint32_t(group[3]) << 8 | group[1];
      uint32_t got;
      std::memcpy(&got, &texels[static_cast<size_t>(y) * pitch + static_cast<size_t>(x) * 4], 4);
      ASSERT_EQ(got, want) << x << ", " << y;
    }
    EXPECT_EQ(texels[static_cast<size_t>(y) * pitch + kWidth * 4], 0xEE);  // nothing past the row
  }
}

}  // namespace
