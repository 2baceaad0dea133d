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
  // Lets go of its content; it can load again.
  static void Release();
  static void Destroy();

 private:
  CommonGuide();
  ~CommonGuide();

  enum class State { kIdle, kLoading, kReady };
  State state_ = State::kIdle;
  MenuTextPanel* panel_ = nullptr;
};
