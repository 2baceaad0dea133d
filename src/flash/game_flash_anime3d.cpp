#include "flash/game_flash_anime3d.h"

namespace {
const DataColumnBinding kColumns[] = {{"", 0}};
const TableClassInfo kInfo = {"GameFlashAnime3DDataTable", GameFlashAnime3DDataTable::kFileName, kColumns, nullptr};
}  // namespace

GameFlashAnime3DDataTable::GameFlashAnime3DDataTable() : TableClass(kInfo) {}
bool GameFlashAnime3DDataTable::LoadChecked(const void*, size_t) { return false; }

GameFlashAnime3D::GameFlashAnime3D(GxFlashPlayer* player) : player_(player) {}
GameFlashAnime3D::~GameFlashAnime3D() = default;
bool GameFlashAnime3D::Load(const void*, size_t) { return false; }
int32_t GameFlashAnime3D::Play(const char*) { return 0; }
void GameFlashAnime3D::Step() {}
bool GameFlashAnime3D::_ReadKey(int32_t, GameFlashAnime3DKey*) const { return false; }
int32_t GameFlashAnime3D::_FindLabel(const char*) const { return -1; }
void GameFlashAnime3D::_Apply(const GameFlashAnime3DKey&) {}
