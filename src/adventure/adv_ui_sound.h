#pragma once
// AdvUiSound: the sounds the adventure screens play. The base plays nothing
// (tests, tools); Game() plays through the game's sound manager once it exists.
class AdvUiSound {
 public:
  virtual ~AdvUiSound() = default;
  // A sound effect by cue name at a volume of 0 to 1.
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}

  static AdvUiSound& Game();
};
