#include "trial_minigames/anagram_answer_table.h"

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
