#include "script/wrd_key_item_story.h"

#include "script/wrd_script_manager.h"
#include "tables/stx_table.h"

namespace {

constexpr int32_t kMaxKeys = AdvKeyItemScreen::kMaxItems;

}  // namespace

// Every adventure scene may use its key items.
int32_t WrdKeyItemStory::GetMode() const { return manager_.GetWorkingState() != nullptr ? 1 : 0; }

int32_t WrdKeyItemStory::GetChapter() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr ? state->GetWork(0) : 0;
}

int32_t WrdKeyItemStory::GetCount() const {
  const WrdScriptState* state = manager_.GetWorkingState();
  if (state == nullptr) return 0;
  return state->key_entry_count < kMaxKeys ? state->key_entry_count : kMaxKeys;
}

int32_t WrdKeyItemStory::GetItem(int32_t index) const {
  const WrdScriptState* state = manager_.GetWorkingState();
  return state != nullptr && index >= 0 && index < GetCount() ? state->key_entries[index] : 0;
}

void WrdKeyItemStory::RemoveItem(int32_t item) {
  WrdScriptState* state = manager_.GetWorkingState();
  const int32_t count = GetCount();
  for (int32_t at = 0; state != nullptr && at < count; ++at) {
    if (state->key_entries[at] != item) continue;
    for (int32_t i = at; i + 1 < count; ++i) state->key_entries[i] = state->key_entries[i + 1];
    state->key_entry_count = static_cast<uint8_t>(count - 1);
    return;
  }
}

void WrdKeyItemStory::ClearWait() {
  if (WrdScriptState* state = manager_.GetWorkingState()) state->interpreter_hold = 0;
}

bool WrdKeyItemStory::IsMenuOpen() const {
  return manager_.Story().backlog_open != 0 || manager_.Story().handbook_open != 0;
}

const char16_t* WrdKeyItemStory::GetGuideText(int32_t item) const {
  const StxTableSet* set = StxTableSet::GetInstance();
  const StxTable* table = set != nullptr ? set->GetTable(FindStxTableIndex("KeyItem")) : nullptr;
  return table != nullptr && item >= 0 ? table->GetText(static_cast<uint32_t>(item)) : nullptr;
}

void WrdKeyItemStory::FailStory(const char* text) { manager_.FailStoryAtNextStep(text); }
