// GameFontItem's hand-over of a batch's texts to a pass node (the text queues).
#include "text/game_font_item.h"
#include "text/text_print.h"

void GameFontItem::FlushBatch(KtPassNode* node, float sort_key) {
  KtTextFlushTo(node, sort_key, 7);  // depth test always: items are 2D overlays
}

void GameFontItem::DrawImmediate(KtPassNode* node) {
  BeginBatch();
  Draw();
  FlushBatch(node, 0.0f);
  EndBatch();
}
