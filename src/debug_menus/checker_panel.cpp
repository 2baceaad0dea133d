#include "debug_menus/checker_panel.h"

#include "text/text_print.h"

std::vector<CheckerLine> CheckerPanel::Lines() const {
  std::vector<CheckerLine> lines;
  if (visible != 0) _AddLines(&lines);
  return lines;
}

void CheckerPanel::PrePhase3() {
  if (visible == 0) return;
  KtTextPushState();
  KtTextSetUserQueue(0);  // the overlay queue: drawn over the frame without depth test
  KtTextSetAlign(0);
  for (const CheckerLine& line : Lines()) {
    KtTextSetColor(line.color);
    if (line.wide != nullptr) KtTextPrint(line.x, line.y, line.wide);
    if (line.narrow != nullptr) KtTextPrintNarrow(line.x, line.y, line.narrow);
  }
  KtTextPopState();
}
