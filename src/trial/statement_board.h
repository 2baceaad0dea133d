#pragma once
// StatementBoard: the statements on screen in one debate, in 100 slots. It
// creates them in free slots, steps and deletes them, answers the debates'
// hit queries over all of them (statement_board_queries.cpp), applies an
// action to every copy of a statement and keeps the scrum's six plates.
// Copies are statements with equal statementId and camera: most actions
// reach each of them, and the queries list them once.
//
// Built standalone by its owner with the sprites and the courtroom host it
// works on; SetSpeed each frame with the debate's speed factor, then Update.
#include <cstdint>
#include <memory>

#include "trial/debate_board_host.h"
#include "trial/debate_statement.h"
#include "trial/debate_statement_sprites.h"

class PackageIndex;

// The scrum's plate textures, three per side.
struct StatementPlates {
  static constexpr int32_t kCount = 6;
  static constexpr const char* kFiles[kCount] = {
      "flash/trial/t_scrum_tex_pl_l_000.ktc", "flash/trial/t_scrum_tex_pl_l_001.ktc",
      "flash/trial/t_scrum_tex_pl_l_002.ktc", "flash/trial/t_scrum_tex_pl_r_000.ktc",
      "flash/trial/t_scrum_tex_pl_r_001.ktc", "flash/trial/t_scrum_tex_pl_r_002.ktc"};
  const PackageIndex* packages[kCount] = {};
  int32_t state = 0;  // 0 idle, 1 load requested, 2 loading
};

class StatementBoard {
 public:
  static constexpr int32_t kSlots = 100;
  static constexpr int32_t kListCapacity = 9;  // entries a query writes; its count may be larger
  static constexpr int32_t kSpotCapacity = 3;

  explicit StatementBoard(DebateStatementSprites& sprites = NoDebateStatementSprites(),
                          DebateBoardHost& host = DefaultDebateBoardHost());
  ~StatementBoard();
  StatementBoard(const StatementBoard&) = delete;
  StatementBoard& operator=(const StatementBoard&) = delete;

  // The slot, or -1 (no free slot, or the sprite could not be made).
  int32_t Add(int32_t kind, const DebateStatementText* text, const DebateStatementRecord* record);
  int32_t AddScrum(int32_t kind, const DebateStatementText* text, const DebateScrumRecord* record, int32_t highlight);
  void Update();
  void SetSpeed(float speed);
  DebateStatement* Get(int32_t slot) const;
  bool AllFinished() const;
  // No statement in a waiting exit (states 4 to 8).
  bool NoneExiting() const;
  bool HasCopy(int32_t slot) const;
  bool HasWeakSpotTag(int32_t slot) const;
  int32_t ShoutCamera() const;
  DebateStatement* ShatterOldest();
  void StopAll();
  void ReleaseAll();
  void DeleteAll();
  const PackageIndex* GetPlate(int32_t i) const;
  void RequestPlates();
  void ReleasePlates();

  // Per-copy actions: every present statement with the slot's statementId and camera.
  int32_t DamageShout(int32_t slot, const float* point, int32_t amount);  // 1 if any copy broke fully
  void Flash(int32_t slot);
  void ExitRed(int32_t slot);
  void ExitShatterSpots(int32_t slot, const float* point);        // the copies to state 3
  void ExitShatterSpotsSecond(int32_t slot, const float* point);  // the copies to state 4
  void ExitFade(int32_t slot);
  int32_t CrumbleScrum(int32_t slot, const float* point, int32_t amount);  // 1 when every copy broke fully
  // Single-slot actions.
  void ExitShatter(int32_t slot, const float* point);
  void Crumble(int32_t slot, const float* point, int32_t amount);

  // Hit queries (statement_board_queries.cpp): each returns how many distinct
  // statements it found and writes at most kListCapacity entries.
  int32_t ListTargets(int32_t* slots, float (*centres)[2]) const;
  int32_t HitSegment(int32_t* slots, int32_t* characters, uint8_t* tags, float (*points)[2], const float* from,
                     const float* to, float time);
  int32_t HitNearest(int32_t* slots, int32_t* characters, uint8_t* tags, float (*points)[2], const float* point,
                     float range, float time);
  struct Pick {
    int32_t slot = -1, character = -1;
    uint8_t tag = 0;
  };
  bool PickAt(const float* point, float time, Pick* out);
  int32_t ListWeakSpots(int32_t* slots, float (*positions)[2]) const;
  int32_t ListLineCentres(int32_t* slots, float (*positions)[2]) const;

  // For the statements.
  DebateStatementSprites& Sprites() const { return sprites_; }
  DebateBoardHost& Host() const { return host_; }
  // Another present, unfinished statement than `self` with its statementId and camera.
  bool HasLiveCopy(const DebateStatement& self) const;
  void AddEndValue(int32_t value) { endSum += value; }
  int32_t GetStarted() const { return started; }
  int32_t GetEndSum() const { return endSum; }

  // Fields, in the game's order.
  std::unique_ptr<DebateStatement> slots[kSlots];
  int32_t started = 0;
  int32_t endSum = 0;
  StatementPlates plates;

 private:
  template <typename Action>
  void _ForEachCopy(int32_t slot, Action action);
  void _StepPlates();
  bool _SameStatement(const DebateStatement& a, const DebateStatement& b) const {
    return a.statementId == b.statementId && a.camera == b.camera;
  }
  // The first free slot with a fresh statement in it, or -1.
  int32_t _TakeSlot();

  DebateStatementSprites& sprites_;
  DebateBoardHost& host_;
};
