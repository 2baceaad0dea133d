#pragma once
// What person selection reads of the game besides its panels: the player's
// keys, the characters on the seats, the guide lines of the "Adventure"
// texts, the chapter, the text language, the voice of a right answer and the
// screen fade. The base has no keys, nobody on a seat, no texts, chapter 0,
// the "OTHER" language, no voice and a fade that is over at once; tests
// derive from it. GamePersonSelectWorld is the game's.
#include <cstdint>

class CharaModelManager;
class SaibanDataTables;
class GameSoundManager;
class FadeScreenManager;
class PadInputManager;

// The selection's keys this frame.
struct PersonSelectInput {
  int32_t left = 0;    // left repeat (or the wheel)
  int32_t right = 0;   // right repeat (or the wheel)
  int32_t guide = 0;   // X: the guide line open or closed
  int32_t decide = 0;  // Y: this person
};

// Who sits on a seat (a stand object id 0-15) and where the marker goes.
struct PersonSelectSeat {
  int32_t character = -1;  // -1: nobody's model names this stand
  int32_t dead = 0;        // the character's model is marked dead
  float position[3] = {0.0f, 0.0f, 0.0f};
  float height = 1.0f;
  float scale = 1.0f;
};

class PersonSelectWorld {
 public:
  virtual ~PersonSelectWorld() = default;
  virtual PersonSelectInput ReadInput() { return {}; }
  virtual PersonSelectSeat GetSeat(int32_t /*seat*/) { return {}; }
  // The seat whose stand the character stands on, -1 when none.
  virtual int32_t FindSeatOfCharacter(int32_t /*character*/) { return -1; }
  // A line of the "Adventure" texts, null when missing.
  virtual const char16_t* GetAdventureLine(int32_t /*line*/) { return nullptr; }
  // The current chapter's save number (1-6 in the story), 0 when none.
  virtual int32_t GetChapterSaveNumber() { return 0; }
  // The upper-case word of the text language ("JP", "US", ... "OTHER").
  virtual const char* GetLanguageWord() { return "OTHER"; }
  virtual void PrepareVoice(const char* /*cue*/) {}
  virtual void PlayVoice(const char* /*cue*/) {}
  // The full-screen fade (FadeScreenManager's calls).
  virtual void FadeIn(float /*speed*/) {}
  virtual void StartFade(int32_t /*direction*/, int32_t /*kind*/, float /*speed*/) {}
  virtual bool IsFading() { return false; }
};

class GamePersonSelectWorld final : public PersonSelectWorld {
 public:
  // Any of the managers may be missing; its part then answers as the base
  // does. A character whose model names no stand sits at its position in the
  // courtroom ring (`seats`, the seat table of the current seat set), which
  // is where its stand stands; without the table such a character has none.
  GamePersonSelectWorld(PadInputManager* input, CharaModelManager* characters, GameSoundManager* sound,
                        FadeScreenManager& fade, const SaibanDataTables* seats = nullptr)
      : input_(input), characters_(characters), sound_(sound), fade_(fade), seats_(seats) {}
  PersonSelectInput ReadInput() override;
  PersonSelectSeat GetSeat(int32_t seat) override;
  int32_t FindSeatOfCharacter(int32_t character) override;
  const char16_t* GetAdventureLine(int32_t line) override;
  int32_t GetChapterSaveNumber() override;
  const char* GetLanguageWord() override;
  void PrepareVoice(const char* cue) override;
  void PlayVoice(const char* cue) override;
  void FadeIn(float speed) override;
  void StartFade(int32_t direction, int32_t kind, float speed) override;
  bool IsFading() override;

 private:
  int32_t _RingSeat(int32_t character) const;
  PadInputManager* input_;
  CharaModelManager* characters_;
  GameSoundManager* sound_;
  FadeScreenManager& fade_;
  const SaibanDataTables* seats_;
};
