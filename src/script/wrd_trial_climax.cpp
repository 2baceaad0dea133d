// The closing-argument comic in a trial scene: once the trial wants it, its
// links are made over the game's flash, package and sound managers and
// handed to the trial controller, which steps it with the frame's input. The
// story jumps to the replay's scenes, and a scene that has run into its
// block's next marker (which holds the story again) is reported back as ended;
// a comic that could not go on ends the story with its error line.
#include <memory>

#include "files/package_manager.h"
#include "flash/game_flash_manager.h"
#include "media/game_sound_manager.h"
#include "media/pad_input_manager.h"
#include "script/wrd_script_manager.h"
#include "script/wrd_story_run.h"
#include "trial/climax_comic_game_links.h"
#include "trial/trial_controller.h"

void WrdStoryRun::_UpdateTrialClimax() {
  TrialController* trial = manager_.Scene().GetTrialController();
  if (trial == nullptr || _Working() == nullptr) return;
  if (trial->IsClimaxWanted()) {
    GameFlashManager* flash = GameFlashManager::GetInstance();
    PackageManager* packages = PackageManager::GetInstance();
    GameSoundManager* sound = GameSoundManager::GetInstance();
    if (flash != nullptr && packages != nullptr && sound != nullptr) {
      trial->StartClimax(
          std::make_unique<GameClimaxComicFlash>(*flash, std::make_unique<GameClimaxComicPictures>(*flash, *packages)),
          std::make_unique<GameClimaxComicHost>(*sound, *packages, *flash, trial->GetClimaxStory(),
                                                manager_.GetTextLanguage()));
    } else {
      // Without the managers the comic has nothing to load and ends with its error line.
      trial->StartClimax(std::make_unique<ClimaxComicFlash>(), std::make_unique<ClimaxComicHost>());
    }
  }
  const PadInputManager* pad = PadInputManager::GetInstance();
  trial->StepClimax(pad != nullptr ? ReadClimaxComicInput(*pad) : ClimaxComicInput{});
  char line[160];
  if (trial->TakeClimaxError(line, sizeof(line))) FailStoryAtNextStep(line);
  int32_t number = 0;
  if (trial->TakeClimaxJump(&number)) manager_.JumpToNumberLabel(number);
  // A scene's branch that runs into the block's next marker goes back to the
  // mode command and holds there: the scene has ended.
  const WrdScriptState& state = *_Working();
  if (trial->IsClimaxSceneRunning() && state.interpreter_hold != 0 && state.message_waiting == 0) {
    trial->EndClimaxScene();
  }
}
