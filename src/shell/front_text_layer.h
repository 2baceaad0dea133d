#pragma once
// Text drawn by a task straight onto the front 2D layer: the frame's colour
// and depth targets, no depth test, centred single lines on the user queue.
// The debug menu panels and the game's text menu panels draw this way, the
// debug panels over plain rectangles of their own.
#include <cstdint>

class KtEnv;
class KtPassNode;

class FrontTextLayer {
 public:
  // Pushes the env's and the text's state and aims them at the layer; false,
  // with nothing pushed, without a main env or a front 2D camera.
  bool Begin();
  // Flushes the queued text to the layer and pops both states; only after a
  // Begin that returned true.
  void End();
  // A rectangle of one packed colour (R in the low byte, A in the high one)
  // on the 1920 x 1080 virtual screen, alpha-blended; drawn in the order of
  // the calls, under the text flushed at End. Only between Begin and End.
  void FillRect(float left, float top, float right, float bottom, uint32_t rgba);

 private:
  KtEnv* env_ = nullptr;
  KtPassNode* node_ = nullptr;
  int32_t rects_ = 0;  // the rectangles drawn so far, which order them below the text
};
