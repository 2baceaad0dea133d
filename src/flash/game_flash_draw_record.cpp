#include "flash/game_flash_draw_record.h"

#include "flash/game_flash_draw_params.h"

void CompleteDrawRecordCorners(GameFlashDrawRecord* record) {}

void ComposeDrawRecord(GameFlashDrawRecord* record, const GameFlashDrawParams& own, const GameFlashDrawParams* parent) {}
