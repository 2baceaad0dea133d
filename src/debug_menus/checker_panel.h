#pragma once
// A panel of the sound checkers: a task under the task root whose fields the
// logic thread changes only through posted render commands, drawn by its
// phase-3 hook on the window thread with the engine's debug text (the
// overlay queue, 1920 x 1080 virtual screen). What a panel shows is a list of
// text lines, so the drawing and the tests read the same thing.
#include <cstdint>
#include <vector>

#include "kernel/task.h"

// Packed colours, bytes R, G, B, A from the low byte.
constexpr uint32_t kCheckerWhite = 0xffffffffu;
constexpr uint32_t kCheckerGrey = 0xff808080u;
constexpr uint32_t kCheckerMagenta = 0xffff80ffu;  // a bank's value whose resident set is ready
constexpr uint32_t kCheckerCyan = 0xffffff80u;     // a bank's value whose resident set loads

struct CheckerLine {
  float x = 0.0f;
  float y = 0.0f;
  uint32_t color = kCheckerWhite;
  const char* narrow = nullptr;     // 8-bit text, or
  const char16_t* wide = nullptr;   // UTF-16 text
};

class CheckerPanel : public KtTask {
 public:
  // A null parent leaves the panel outside every task tree (tests).
  CheckerPanel(KtTask* parent, const char* name) : KtTask(parent, name) {}

  int32_t visible = 0;

  // The lines the panel shows now (none while hidden).
  std::vector<CheckerLine> Lines() const;

  using KtTask::PrePhase3;
  void PrePhase3() override;

 protected:
  virtual void _AddLines(std::vector<CheckerLine>* lines) const = 0;
};

// The rows of a ten-row list from `top`: y 240 + 40 a row, the cursor's row
// white and the others grey, each name at x 360 (the caller adds more columns
// through `extra`, called with the entry index and the row's line).
template <typename Name, typename Extra>
void AddCheckerListRows(std::vector<CheckerLine>* lines, int32_t top, int32_t cursor, int32_t count, Name name,
                        Extra extra) {
  for (int32_t row = 0; row < 10; ++row) {
    const int32_t entry = top + row;
    if (entry < 0 || entry >= count) continue;
    CheckerLine line;
    line.x = 360.0f;
    line.y = 240.0f + 40.0f * static_cast<float>(row);
    line.color = entry == cursor ? kCheckerWhite : kCheckerGrey;
    line.narrow = name(entry);
    lines->push_back(line);
    extra(entry, line);
  }
}
