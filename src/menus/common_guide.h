#pragma once
// The button guide at the foot of a screen: which buttons do what. It has no
// package of its own in the sample game, so Load makes it ready at its next
// update; the guide line is drawn as text.
#include <cstdint>

class MenuTextPanel;

class CommonGuide {
 public:
  static CommonGuide* Create();
  static CommonGuide* GetInstance();
  static bool IsReady();
  static void Load();
  static void Update();
  // Shows the guide line (null or empty hides it).
  static void SetGuide(const char* text);
  // Shows the guide of a screen by its type (16: the trial result after a
  // trial, 17: a chapter's saved best); an unknown type shows none.
  static void Show(int32_t type);
  // Slides the guide out; IsIdle turns false until it is gone (next Update).
  static void SlideOut();
  static bool IsIdle();
  // Lets go of its content; it can load again.
  static void Release();
  static void Destroy();

 private:
  CommonGuide();
  ~CommonGuide();

  enum class State { kIdle, kLoading, kReady };
  State state_ = State::kIdle;
  bool sliding_ = false;
  MenuTextPanel* panel_ = nullptr;
};
