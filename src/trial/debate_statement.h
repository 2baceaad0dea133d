#pragma once
// DebateStatement: one spoken line of a debate, a font sprite of 3D text that
// flies through the courtroom and can be shot, cut or broken. It lives in a
// StatementBoard, which creates, steps and deletes it; it answers hit tests
// against its weak spots and plays one of its exits (red flash, shatter with
// slow weak spots, fade, shatter from a point or from its centre).
//
// Characters carry a tag each: 24 plain, 28 and 29 weak spots, 30 marked,
// 31 shout. Time (elapsed, the animation) advances by the board's speed.
// Hit tests: debate_statement_hits.cpp.
#include <cstdint>

#include "trial/debate_statement_record.h"
#include "trial/debate_statement_sprites.h"

class StatementBoard;

class DebateStatement {
 public:
  enum State : int32_t {
    kEnded = 0,
    kActive = 1,
    kExitRed = 2,
    kExitShatterSpots = 3,
    kExitShatterSpotsSecond = 4,  // shatters as 3
    kExitFade = 5,
    kExitShatter = 7,
    kExitShatterCentre = 8,
  };
  static constexpr float kCentreX = 960.0f, kCentreY = 540.0f;
  static constexpr int32_t kBreakPriority = 410;
  static constexpr const char* kSilentVoiceSkill = "SILENT_VOICE";

  DebateStatement(StatementBoard& board, int32_t slot);
  ~DebateStatement();
  DebateStatement(const DebateStatement&) = delete;
  DebateStatement& operator=(const DebateStatement&) = delete;

  // Set-ups; false when the sprite cannot be made. The text and record stay the caller's.
  bool Start(int32_t kind, const DebateStatementText* text, const DebateStatementRecord* record);
  bool StartScrum(int32_t kind, const DebateStatementText* text, const DebateScrumRecord* record, int32_t highlight);
  void Update();

  bool IsHittable() const;
  // Hit tests; a non-negative time equal to the last hit's refuses the test.
  bool HitSegment(const float* from, const float* to, float time, DebateHit* out);
  bool HitPoint(const float* point, float time, DebateHit* out);
  float HitNearest(const float* point, float range, float time, DebateHit* out);
  bool GetWeakSpotPosition(float* out) const;
  bool GetFirstLineCentre(float* out) const;
  // The centre of the first and last characters (the board's targets).
  bool GetTargetCentre(float* out) const;
  bool WeakSpotOnSegment(int32_t character, const float* from, const float* to, float radius) const;
  bool WeakSpotNearPoint(int32_t character, const float* point, float radius) const;
  bool HasTag(uint8_t tag) const;

  void BreakShout(const float* point);
  void DamageShout(const float* point, int32_t amount);
  void Crumble(const float* point, int32_t amount);
  // The scrum's crumble: weak spots stay; a full break shatters from the centre. 1 when broken fully.
  int32_t CrumbleScrum(const float* point, int32_t amount);
  void Flash();
  void StopAnimation();
  // Exits, only from the active state.
  void ExitRed();
  void ExitShatterSpots(const float* point, int32_t second = 0);
  void ExitFade();
  void ExitShatter(const float* point);
  // Releases the sprite at once, no exit (a debate cut short).
  void ReleaseNow();

  // Fields, in the game's order.
  StatementBoard* board;
  int32_t slot;
  int32_t kind = 0;
  int32_t state = kEnded;
  int32_t exitStep = 0;
  int32_t finished = 0;
  int32_t statementId = -1;
  int32_t speakerId = 0;
  int32_t followSpeaker = 0;
  int32_t camera = -1;
  float elapsed = 0.0f;
  float hittableFrom = 0.0f;
  float lifetime = 0.0f;
  float speed = 1.0f;
  float hitX = kCentreX, hitY = kCentreY;
  int32_t breakProgress = 0;
  int32_t breakLength = 1;
  float priority = 0.0f;
  int32_t sprite = -1;
  const DebateStatementText* text = nullptr;
  const DebateStatementRecord* record = nullptr;
  int32_t shout = 0;
  int32_t shoutCleared = 0;
  float scaleElapsed = 0.0f, scaleDuration = 0.0f, scale = 1.0f, scaleFrom = 1.0f, scaleTo = 1.0f;
  float lastHitTime = -1.0f;
  int32_t secondStyle = 0;
  const DebateScrumRecord* scrumRecord = nullptr;
  float exitCounter = 0.0f;  // frames inside a fading exit step

 private:
  template <typename Record>
  bool _Begin(int32_t statement_kind, const DebateStatementText* block, const Record* data, DebateSpriteLook* look,
              DebateSpriteAnime* anime);
  void _UpdateActive();
  void _UpdateShout();
  void _Finish();
  void _ShatterSpots();
  void _ScaleTo(float target, float frames);
  void _CrumbleChars(const float* point, bool keep_weak);
  bool _CanTest(float time) const { return !(time >= 0.0f && time == lastHitTime); }
  bool _CharPosition(int32_t character, float* out) const;
  int32_t _WeakSpotCharacter() const;  // the record's weak spot, -1 for none
};
