#pragma once
// SaibanStatementBoard: the trial manager's own statement board, with which
// the trial controller shows statements outside the debates. Idle until
// started; Play puts statements on it one after another; Stop lets every
// statement stop its animation, waits until none is in a waiting exit and
// then deletes the board. The owner steps it once per logic frame.
#include <cstdint>
#include <memory>

#include "trial/saiban_court_part.h"
#include "trial/statement_board.h"

class SaibanStatementBoard final : public SaibanCourtPart {
 public:
  enum State : int32_t { kIdle = 0, kRunning = 1, kStopping = 2 };

  explicit SaibanStatementBoard(DebateStatementSprites& sprites = NoDebateStatementSprites(),
                                DebateBoardHost& host = DefaultDebateBoardHost())
      : sprites_(sprites), host_(host) {}

  void Start(const DebateStatementText* text_block);
  // Puts a statement on the board (kind 0); 1.
  int32_t Play(const DebateStatementText* text, const DebateStatementRecord* record);
  void Stop();
  bool IsIdle() const { return state == kIdle; }
  // The debate speed factor goes to every statement before the step; the
  // manager steps its own board at speed 1.
  void Update(float speed);
  void Update() override { Update(1.0f); }
  void Destroy();
  StatementBoard* GetBoard() const { return board.get(); }

  // Fields, in the game's order.
  int32_t state = kIdle;
  int32_t stopStep = 0;
  const DebateStatementText* textBlock = nullptr;
  const DebateStatementText* lastText = nullptr;
  const DebateStatementRecord* lastRecord = nullptr;
  std::unique_ptr<StatementBoard> board;

 private:
  DebateStatementSprites& sprites_;
  DebateBoardHost& host_;
};
