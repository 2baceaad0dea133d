#pragma once
// Text drawn by a task straight onto the front 2D layer: the frame's colour
// and depth targets, no depth test, centred single lines on the user queue.
// The debug menu panels and the game's text menu panels draw this way.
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

 private:
  KtEnv* env_ = nullptr;
  KtPassNode* node_ = nullptr;
};
