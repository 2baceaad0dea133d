#include "trial_minigames/anagram_answer_table.h"

#include <cstdlib>
#include <cstring>

namespace {

constexpr DataColumnBinding kAnswerColumns[] = {
    {"文字", AnagramAnswerTable::kCharacterSlot},
    {"表示前", AnagramAnswerTable::kPreDisplaySlot},
    {"X_Offset", AnagramAnswerTable::kXOffsetSlot},
    {"パラメータ", AnagramAnswerTable::kParametersSlot},
    {"", 0},
};

}  // namespace

// Named by the stage row; read by row number, so no key column.
const TableClassInfo AnagramAnswerTable::kInfo = {"AnagramAnswerTable", nullptr, kAnswerColumns, nullptr};
AnagramAnswerTable::AnagramAnswerTable() : TableClass(kInfo) {}

AnagramAnswerCursor::AnagramAnswerCursor(const AnagramAnswerTable* table, uint32_t index)
    : DataTableRow(table, table != nullptr ? table->GetRow(index) : nullptr) {}

uint32_t AnagramAnswerCursor::IsPreDisplayEmpty() const {
  const char16_t* text = GetWideString(AnagramAnswerTable::kPreDisplaySlot);
  return text == nullptr || text[0] == u'\0' ? 1 : 0;
}

char16_t AnagramAnswerCursor::GetCharacter() const {
  const char16_t* text = GetWideString(AnagramAnswerTable::kCharacterSlot);
  return text != nullptr ? text[0] : u'\0';
}

const char* AnagramAnswerCursor::GetParameters() const {
  const char* text = GetString(AnagramAnswerTable::kParametersSlot);
  return text != nullptr ? text : "";
}

float AnagramAnswerCursor::GetMirrorX() const { return std::strstr(GetParameters(), "mirrorX") != nullptr ? -1.0f : 1.0f; }
float AnagramAnswerCursor::GetMirrorY() const { return std::strstr(GetParameters(), "mirrorY") != nullptr ? -1.0f : 1.0f; }

float AnagramAnswerCursor::GetAngle() const {
  static constexpr char kRotate[] = "rotate(";
  const char* found = std::strstr(GetParameters(), kRotate);
  if (found == nullptr) return 0.0f;
  // Decimal degrees; anything unreadable after the bracket reads as 0.
  const float degrees = std::strtof(found + sizeof(kRotate) - 1, nullptr);
  return degrees * 3.1415927f / 180.0f;
}

bool AnagramAnswerCursor::IsMascotRow() const { return std::strstr(GetParameters(), "grimbaul") != nullptr; }
