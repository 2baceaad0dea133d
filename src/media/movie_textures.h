#pragma once
// The movie's four textures ("movie", the frame size, BGRA texels) and the
// buffers its frames are converted into before they go up to them. Made once
// when the movie first draws, on the window thread; released through the
// video-resource manager so that a frame still in flight keeps its texture.
#include <cstdint>
#include <vector>

class Kt2Texture;

class KtMovieTextures {
 public:
  static constexpr int32_t kCount = 4;
  static constexpr uint32_t kPitchAlignment = 256;

  KtMovieTextures(int32_t width, int32_t height);
  ~KtMovieTextures();
  KtMovieTextures(const KtMovieTextures&) = delete;
  KtMovieTextures& operator=(const KtMovieTextures&) = delete;

  bool ok() const { return ok_; }
  Kt2Texture* texture(int32_t index) const { return index >= 0 && index < kCount ? textures_[index] : nullptr; }
  uint8_t* texels(int32_t index) { return texels_[index].data(); }
  uint32_t pitch() const { return pitch_; }

  // Row pitch of a texture `width` texels wide: 4 bytes a texel, rounded up to 256.
  static uint32_t PitchFor(int32_t width);

 private:
  Kt2Texture* textures_[kCount] = {};
  std::vector<uint8_t> texels_[kCount];
  uint32_t pitch_ = 0;
  bool ok_ = false;
};
