// The modes of MOD that change the save image: the chapter end (0) with the
// chapter select, the casino difficulties (63), the save point (65), the
// unlocks by name (66), and the rewards of the cleared story.
#include <cstdio>
#include <cstring>

#include "save/save_data.h"
#include "script/wrd_command_support.h"
#include "script/wrd_mode_commands.h"
#include "script/wrd_script_manager.h"
#include "script_vm/wrd_interpreter.h"
#include "shell/loading_screen.h"
#include "tables/gallery_tables.h"

namespace {

constexpr int32_t kLastChapter = 7;

using wrd_command::Contains;

// The event gallery's entries 254-259 are not the story's to give.
bool IsWithheldEvent(const char* label) {
  for (int32_t n = 254; n <= 259; ++n) {
    char withheld[32];
    std::snprintf(withheld, sizeof(withheld), "EventGallery%d", n);
    if (label != nullptr && std::strcmp(label, withheld) == 0) return true;
  }
  return false;
}

template <typename Table, typename Unlock>
void UnlockEvery(Unlock unlock) {
  for (DataTableRow row = Table::FirstRow(); row.IsValid(); row.Next()) {
    const char* label = Table::GetLabel(row);
    if (label != nullptr) unlock(label);
  }
}

}  // namespace

void WrdUnlockClearRewards() {
  UnlockEvery<EventGalleryTable>([](const char* label) {
    if (!IsWithheldEvent(label)) SaveData::UnlockEventGallery(label);
  });
  UnlockEvery<MovieGalleryTable>([](const char* label) { SaveData::UnlockMovieGallery(label); });
  UnlockEvery<SoundGalleryTable>([](const char* label) { SaveData::UnlockSoundGallery(label); });
  UnlockEvery<ArtworkTable>([](const char* label) { SaveData::UnlockArtwork(label); });
  SaveData::SetModeOpen("ModeArtworkGallery", 1);
  SaveData::SetModeOpen("ModeSuccess", 1);
  SaveData::SetModeOpen("ModeVodeza", 1);
  SaveData::SetStoryCleared(1);
}

int32_t WrdRunChapterEnd(WrdInterpreter* /*in*/, WrdScriptManager* manager, const WrdModeArgs& args) {
  LoadingScreen::Hide();
  WrdScriptState* state = manager->GetWorkingState();
  if (args.p[0] == 1) {
    const int32_t chapter = state->GetWork(WrdScriptManager::kWorkChapterFlow);
    if (chapter == kLastChapter) {
      // The last chapter's end goes back to the logo when the run ends.
      manager->Story().return_to_logo = 1;
      return 0;
    }
    char entry[32];
    std::snprintf(entry, sizeof(entry), "ModeChapter%01d00", chapter + 1);
    SaveData::SetModeChapterOpen(entry, 1);
    if (chapter == 1) {
      SaveData::SetModeOpen("ModeShinmitudoEvent", 1);
      SaveData::SetFirstChapterCleared();
    }
    manager->RefreshProgressFlags();
    if (chapter == 6) WrdUnlockClearRewards();
  }
  manager->Scene().OpenChapterEndDialog(args.p[0]);
  state->external_wait = 1;
  return 0;
}

void WrdRunUnlockMode(WrdScriptManager* manager, const WrdModeArgs& args) {
  const char* word = args.w[0];
  if (args.mode == 63) {
    SaveData::SetCasinoDifficultyOpen(word, args.w[1], args.p[2]);
  } else if (args.mode == 65) {
    if (word != nullptr) SaveData::SetSavePoint(word);
    // The save point offers to save; the story waits for the answer.
    WrdScriptState* state = manager->GetWorkingState();
    if (state != nullptr && state->state_number != kWrdStateTemporary && manager->Scene().OpenSavePointPrompt())
      state->external_wait = 1;
  } else if (Contains(word, "EventGallery")) {
    SaveData::UnlockEventGallery(word);
  } else if (Contains(word, "ModeChapter")) {
    SaveData::SetModeChapterOpen(word, 1);
    if (Contains(word, "ModeChapter2")) SaveData::SetModeOpen("ModeShinmitudoEvent", 1);
    if (Contains(word, "ModeChapter7")) WrdUnlockClearRewards();
    manager->RefreshProgressFlags();
  } else if (Contains(word, "ModeCasino")) {
    SaveData::SetModeOpen(word, 1);
    manager->RefreshProgressFlags();
  } else if (Contains(word, "nightevent") || Contains(word, "secretevent")) {
    SaveData::UnlockShinmitsuEvent(word);
  }
}
