#pragma once
// TheoryArmingSprites: the text sprites the argument battle draws (the notes'
// words, the final question and the answer sentence), by handle. The base
// makes none, so every call after a failed Create is a no-op; the game's
// derives over its font sprite manager, tests record.
#include <cstdint>

class TheoryArmingSprites {
 public:
  virtual ~TheoryArmingSprites() = default;
  // A hidden sprite of `text` in colour style `style` and font `font`, on
  // camera 0 at `priority`: its handle, -1 when none can be made.
  virtual int32_t Create(const char16_t* /*text*/, uint8_t /*style*/, uint8_t /*font*/, int32_t /*priority*/) {
    return -1;
  }
  // One colour style a character (`count` of them), each from the pick it came from.
  virtual void SetCharStyles(int32_t /*sprite*/, const uint8_t* /*styles*/, int32_t /*count*/) {}
  // On the 1920 x 1080 screen: centre, turn (degrees) and scale.
  virtual void Place(int32_t /*sprite*/, float /*x*/, float /*y*/, float /*rotation*/, float /*scale*/) {}
  // In 3D, in view space without a depth test, centred (anchor 4, lines centred).
  virtual void Place3d(int32_t /*sprite*/, const float (&/*position*/)[3], const float (&/*rotation*/)[3],
                       const float (&/*scale*/)[3]) {}
  // Edge scale and extrusion depth of a 3D text (the sentence's solid look).
  virtual void SetSolid(int32_t /*sprite*/, float /*edge_scale*/, float /*depth*/) {}
  virtual void SetAlpha(int32_t /*sprite*/, float /*alpha*/) {}
  virtual void SetCharScale(int32_t /*sprite*/, float /*scale*/) {}
  virtual void SetVisible(int32_t /*sprite*/, bool /*visible*/) {}
  // Shatters the text into flying pieces on `layer` for `frames` frames.
  virtual void Break(int32_t /*sprite*/, int32_t /*priority*/, int32_t /*layer*/, float /*force*/, int32_t /*frames*/) {
  }
  virtual void Release(int32_t /*sprite*/) {}
};
