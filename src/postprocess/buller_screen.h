#pragma once
// BullerScreen: the full-screen 2D quad animation (up to four sprites) that
// rushes towards a point of the screen in a colour over a length of frames.
// A start releases the sprites of the one before; Close releases them and
// marks it inactive. Made on first use, never deleted by the game (tests
// Destroy it). Until its sprites draw, it keeps what it was asked.
//
// Logic thread only.
#include <cstdint>

#include "kernel/lazy_singleton.h"

class BullerScreen : public KtLazySingleton<BullerScreen> {
 public:
  static constexpr int32_t kSprites = 4;
  static constexpr const char* kSingletonName = "BullerScreen";

  // Aimed at (x, y) (the virtual screen's pixels) with the speed and the
  // colour (0-1 each) over `frames`.
  void Start(const float (&point)[2], float speed, const float (&color)[4], float frames);
  // Releases the sprites of an active animation; nothing otherwise.
  void Close();

  struct Animation {
    int32_t active = 0;
    float point[2] = {}, speed = 0.0f, color[4] = {}, frames = 0.0f;
    int32_t sprites = 0;  // sprites held
  };
  const Animation& GetAnimation() const { return animation_; }
  int32_t GetStartCount() const { return starts_; }

 private:
  friend class KtLazySingleton<BullerScreen>;
  BullerScreen() = default;
  Animation animation_;
  int32_t starts_ = 0;
};
