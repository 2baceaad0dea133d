#include "trial/saiban_statement_board.h"

void SaibanStatementBoard::Start(const DebateStatementText* text_block) {
  if (board == nullptr) board = std::make_unique<StatementBoard>(sprites_, host_);
  state = kRunning;
  textBlock = text_block;
}

int32_t SaibanStatementBoard::Play(const DebateStatementText* text, const DebateStatementRecord* record) {
  lastText = text;
  lastRecord = record;
  if (board != nullptr) board->Add(0, text, record);
  return 1;
}

void SaibanStatementBoard::Stop() {
  state = kStopping;
  stopStep = 1;
}

void SaibanStatementBoard::Update(float speed) {
  if (state == kIdle) return;
  if (board == nullptr) {
    state = kIdle;
    return;
  }
  board->SetSpeed(speed);
  board->Update();
  if (state != kStopping) return;
  if (stopStep == 1) {
    board->StopAll();
    stopStep = 2;
  }
  if (stopStep == 2 && board->NoneExiting()) {
    board.reset();
    state = kIdle;
  }
}

void SaibanStatementBoard::Destroy() {
  if (state == kIdle) return;
  state = kIdle;
  board.reset();
}
