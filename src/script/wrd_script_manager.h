#pragma once
// The story-script runtime's one object. Made once on the window thread after
// the resident data has loaded (while the logic thread already steps, so the
// instance is published atomically) and never deleted; everything else runs
// on the logic thread.
//
// So far the manager has no scripts to run: RunStory is a placeholder that
// returns at once with the title (game mode 1) as the next mode, and no scene
// has an adventure UI, so no message window takes a view's shape slot.
#include <cstdint>

// How the story chooses the next game mode: the shell's mode dispatcher
// installs it at start-up (the runtime comes before the dispatcher's folder
// can be reached from here). Null: the story chooses nothing.
using StoryGameModeHook = void (*)(int32_t mode);
void SetStoryGameModeHook(StoryGameModeHook hook);

class WrdScriptManager {
 public:
  // The game mode a story run hands back to when it ends normally.
  static constexpr int32_t kGameModeTitle = 1;

  // Makes the manager unless it exists.
  static WrdScriptManager* Create();
  // Null before Create.
  static WrdScriptManager* GetInstance();
  // Deletes it (the game never does; tests do between cases).
  static void Destroy();

  // The flash slot of the message window for view 0-2, which the logic
  // thread's end of frame hands to the views; -1 without a manager, without an
  // adventure UI or for another view.
  static int32_t GetMessageWindowSlot(int32_t view);

  // One whole story run on the logic thread; returns with the next game mode
  // chosen. Placeholder until the runtime comes: the next mode is the title.
  void RunStory();

 private:
  WrdScriptManager() = default;
};
