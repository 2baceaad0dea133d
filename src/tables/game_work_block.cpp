#include "tables/game_work_block.h"

namespace {
GameWorkBlock* g_block = nullptr;
}

GameWorkBlock* GameWorkBlock::Create() {
  if (g_block == nullptr) g_block = new GameWorkBlock();
  return g_block;
}

GameWorkBlock* GameWorkBlock::GetInstance() { return g_block; }
