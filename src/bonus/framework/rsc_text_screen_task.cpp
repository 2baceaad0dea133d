#include "bonus/framework/rsc_text_screen_task.h"

#include <cstring>

#include "media/pad_input_manager.h"
#include "text/text_print.h"

namespace {

constexpr uint32_t kWhite = 0xffffffffu;
constexpr uint32_t kGrey = 0xffc0c0c0u;

}  // namespace

bool RscIsDecideOrCancelTriggered() {
  const PadInputManager* input = PadInputManager::GetInstance();
  return input != nullptr && (input->IsDecideTrigger(1) != 0 || input->IsCancelTrigger() != 0);
}

void RscTextScreenTask::SetLine(int32_t i, const char* text) {
  if (i < 0 || i >= kMaxLines) return;
  char* line = lines_[i];
  line[0] = '\0';
  if (text != nullptr) {
    std::strncpy(line, text, kLineBytes - 1);
    line[kLineBytes - 1] = '\0';
  }
}

std::vector<RscTextScreenTask::Line> RscTextScreenTask::Lines() const {
  std::vector<Line> lines;
  if (title_ != nullptr && title_[0] != '\0') lines.push_back(Line{title_, kTitleY, kTitleHeight, kWhite});
  for (int32_t i = 0; i < kMaxLines; ++i) {
    if (lines_[i][0] != '\0') lines.push_back(Line{lines_[i], kLineY + kLinePitch * float(i), kLineHeight, kGrey});
  }
  return lines;
}

void RscTextScreenTask::Update() {
  if (!finished_ && RscIsDecideOrCancelTriggered()) finished_ = true;
}

void RscTextScreenTask::Draw() {
  KtTextPushState();
  KtTextSetUserQueue(0);  // the overlay queue: over the frame, no depth test
  KtTextSetAlign(1);
  KtTextSetSingleLine(1);
  for (const Line& line : Lines()) {
    KtTextSetColor(line.color);
    KtTextSetCharHeight(line.size);
    KtTextPrintNarrow(960.0f, line.y, line.text);
  }
  KtTextPopState();
}
