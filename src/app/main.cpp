// The game binary: drives the application object through StartUp, Start and
// Frame until it is finished, then ShutDown.
//
// Besides the game's own options ("-dir", "--override_host_root=") it takes the
// following; anything else is refused with exit status 2 (app/command_line.h):
//   --headless          no window on screen and no dialogs (the default without a display)
//   --frames N          quit after N frames
//   --screenshot PATH   write the last presented frame as PNG when quitting
//   --screenshot-on TEXT  take that picture once the screen shows the logic frame of a reported event containing TEXT, and quit
//   --screenshot-after N  with --screenshot-on: the picture N logic frames after the event
//   --audio-out PATH    write the mixed sound as WAV while it plays
//   --gpu null|vulkan   the GPU backend (default vulkan; null records calls on the CPU)
//   --verbose           informational messages on standard error (warnings and errors are always written)
//   --debug-tree        print the engine's local and remote debug-menu trees and quit
//   --play-cue SHEET CUE  play a cue of a cue sheet in the data directory, then quit
//   --acf FILE          the settings file registered before --play-cue loads its sheet
//   --play-seconds N    with --play-cue: stop the cue after N seconds
//   --language NAME     the storefront's game language (english, japanese, french, schinese, tchinese)
//   --script REF        start the story at script REF ("group/name") with a new game in auto mode after the boot
//   --trace-script      print one line per executed story command on standard output
//   --mode N            start the mode dispatcher in mode N (0-18) instead of the logo
//   --debug-menu-level N  the level the debug menus read (default 0)
//   --minigame-skip       the help button skips a trial minigame
//   --no-light-pass       the 3D stages drawn unlit (no light pass, no shadows)
//   --show-collision      the stage collision's cells and triangles drawn over the 3D stages
//   --still-stages        the 3D stages' characters, tracks, plants and sea held still
//   --trace-world         print one line per stage load state, collision build and lens flare start
//   --input FILE        play the timed pad and key presses of FILE (shell/input_script.h)
//   --unpaced           headless, as fast as the machine goes, in lock step (same frames every run)
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/command_line.h"
#include "app/cue_player.h"
#include "app/game.h"
#include "app/screenshot_trigger.h"
#include "graphics/graphic_server.h"
#include "kernel/debug/debug_menu_trees.h"
#include "kernel/log.h"
#include "media/media_install.h"
#include "media/pad_motor_manager.h"
#include "platform/input_device.h"
#include "platform/message_box.h"
#include "platform/pad_motor.h"
#include "platform/process.h"
#include "shell/game_server.h"
#include "shell/logic_frame_pacer.h"
#include "shell/render_command_queue.h"

namespace {

void PrintUsage() {
  std::printf(
      "Usage: q7 [options]\n"
      "  -dir PATH                    host root holding the data directory data/WIN (default \".\")\n"
      "  --override_host_root=\"PATH\"  replaces the host root\n"
      "  --headless                   no window on screen, no dialogs (default without a display)\n"
      "  --frames N                   quit after N frames\n"
      "  --screenshot PATH            write the last presented frame as PNG when quitting\n"
      "  --screenshot-on TEXT         take the --screenshot picture once the screen shows the frame of a\n"
      "                               reported event containing TEXT (the events --input's 'after'\n"
      "                               lines wait on), then quit; exit status 1 when none came\n"
      "  --screenshot-after N         with --screenshot-on: the picture N logic frames after the event\n"
      "  --audio-out PATH             write the mixed sound as WAV while it plays (also headless)\n"
      "  --gpu null|vulkan            GPU backend (default vulkan)\n"
      "  --verbose                    informational messages on standard error (warnings and\n"
      "                               errors are written without it)\n"
      "  --debug-tree                 print the local and remote debug-menu trees and quit\n"
      "  --play-cue SHEET CUE         play cue CUE (name or id) of cue sheet SHEET (with SHEET's .awb\n"
      "                               beside it when there is one; names as the game gives them, in\n"
      "                               the data directory) to the audio output, report underruns, quit\n"
      "  --acf FILE                   settings file to register before --play-cue\n"
      "  --play-seconds N             with --play-cue: stop the cue after N seconds (1-3600; default\n"
      "                               the cue's length plus 5 s, 30 s for a cue without end)\n"
      "  --language NAME              the storefront's game language (english, japanese, french,\n"
      "                               schinese, tchinese; default: from the locale)\n"
      "  --script REF                 after the boot, start the story at script REF (\"group/name\")\n"
      "                               with a new game instead of the title; the message window\n"
      "                               advances by itself (auto mode)\n"
      "  --trace-script               print one line per executed story command on standard output:\n"
      "                               script, code position (hex), command and its arguments\n"
      "  --mode N                     start in game mode N (0-18; 15 the debug title) instead of the logo\n"
      "  --debug-menu-level N         the level the debug menus read (default 0; 1 or 999 show more)\n"
      "  --minigame-skip              the help button (BACK) skips a trial minigame as if it was won\n"
      "  --no-light-pass              draw the 3D stages without their lights and shadows\n"
      "  --show-collision             draw the stage collision's cells (grey) and triangles (a colour a kind)\n"
      "                               over the 3D stages\n"
      "  --still-stages               hold the 3D stages still (the characters' idle on its first frame,\n"
      "                               the stages' own tracks, plants and sea, the courtroom's cameras\n"
      "                               on their first pose): pictures of a scene\n"
      "                               then match however fast its packages loaded\n"
      "  --trace-world                print one line per stage load state (\"stage: model/bg/X.KTC state 7\"),\n"
      "                               stage collision build and lens flare start on standard output\n"
      "  --input FILE                 play scripted input: one press a line, \"FRAME NAME[:FRAMES] ...\"\n"
      "                               (FRAME the logic frame from 0; NAME a pad button: decide, cancel,\n"
      "                               up, down, left, right, a, b, x, y, lb, rb, start, back, ...; or a\n"
      "                               key word of config.txt: return, escape, key_z, ...; a mouse button:\n"
      "                               click_left, click_right, click_middle; FRAMES held frames, default 1;\n"
      "                               with values: lstick:X,Y rstick:X,Y ltrigger:V rtrigger:V mouse:DX,DY\n"
      "                               wheel:N, as in lstick:0.8,0:20; '#' starts a comment); a line\n"
      "                               'after \"TEXT\" FRAME[/EVERY] NAME...' waits for the next reported\n"
      "                               event containing TEXT (a mode change, a story command as\n"
      "                               --trace-script prints it), repeating every EVERY frames until\n"
      "                               the event after it\n"
      "  --unpaced                    headless (implies --headless): the game runs as fast as the machine\n"
      "                               goes, the logic frames in lock step with the drawn ones, the game's\n"
      "                               clock one 60 Hz period a logic frame and the sound mixed a logic\n"
      "                               frame at a time; a run decides the same at the same frame anywhere\n"
      "  --help                       this text\n");
}

}  // namespace

namespace {

// The pads' motors of a run nobody holds a pad in: "pad motors: 0.90 0.70".
class LoggedPadMotorOutput final : public platform::PadMotorOutput {
 public:
  void SetSpeeds(float left, float right) override {
    record_.SetSpeeds(left, right);
    const platform::PadMotorSpeeds asked = record_.GetLast();
    KtLog(KtLogLevel::kInfo, "pad motors: %.2f %.2f", asked.left, asked.right);
  }

 private:
  platform::RecordingPadMotorOutput record_;
};

// The logic frame a report comes in: the program's render command queue counts them.
class QueueLogicFrames final : public ScreenshotTrigger::FrameSource {
 public:
  uint64_t CurrentLogicFrame() const override { return RenderCommandQueue::Instance().logic_frame_counter(); }
};

}  // namespace

int main(int argc, char** argv) {
  CommandLine options;
  std::string refused;
  if (!ParseCommandLine(argc, argv, &options, &refused)) {
    std::fprintf(stderr, "q7: %s\n", refused.c_str());
    return 2;
  }
  if (options.help) {
    PrintUsage();
    return 0;
  }
  if (options.headless) platform::SetHeadless(true);
  KtLogSetLevel(RunLogLevel(options));

  if (options.debug_tree) {
    // The trees exist once the servers are made; nothing needs to be shown.
    platform::SetHeadless(true);
    options.frames = 1;
    options.game.require_data = false;
    options.game.boot = false;
    options.game.use_config = false;
  }
  // The cue player runs the engine's frame only, without the game's boot.
  if (options.cue_sheet != nullptr) options.game.boot = false;

  // The device lives to the end of the process, as the servers polling it do.
  if (options.scripted_input) {
    options.game.fixed_random_seed = true;
    KtMediaSetInputDevice(new platform::ScriptedInputDevice(std::move(options.input)));
  } else if (!platform::IsHeadless()) {
    // A player at the machine: pads, keyboard and mouse through SDL.
    std::string input_error;
    if (std::unique_ptr<platform::InputDevice> device = platform::CreateSdlInputDevice(&input_error)) {
      KtMediaSetInputDevice(device.release());
      PadMotorManager::InstallOutput(platform::CreateSdlPadMotorOutput().release());
    } else {
      KtLog(KtLogLevel::kError, "no pads, keys or mouse: %s", input_error.c_str());
    }
  }

  // --screenshot-on watches the reported events over whichever device reads the
  // input (a headless run without a script gets one that presses nothing).
  QueueLogicFrames logic_frames;
  ScreenshotTrigger* trigger = nullptr;
  if (!options.screenshot_on.empty()) {
    std::unique_ptr<platform::InputDevice> inner(KtMediaGetInputDevice());
    if (inner == nullptr) inner = std::make_unique<platform::ScriptedInputDevice>(std::vector<platform::ScriptedPress>{});
    trigger = new ScreenshotTrigger(options.screenshot_on, std::move(inner), logic_frames,
                                    static_cast<uint64_t>(options.screenshot_after));
    KtMediaSetInputDevice(trigger);
  }

  // Headless and scripted runs move no motor: what the pads were asked is kept, and logged.
  if (options.scripted_input || platform::IsHeadless()) PadMotorManager::InstallOutput(new LoggedPadMotorOutput());

  options.game.player_present = options.scripted_input || !platform::IsHeadless();
  auto* game = new Game(options.game);
  // The logic thread waits at the picture's frame until it is taken.
  game->SetLogicFrameGate(trigger);
  KtGameStartUpRecord record{argc, argv, nullptr, nullptr, 1};
  game->StartUp(record);
  game->Start();
  long frames = 0;
  if (options.cue_sheet != nullptr) {
    int status = 1;
    if (game->started() && !game->StartUpFailed()) {
      CuePlayRequest request;
      request.sheet = options.cue_sheet;
      request.cue = options.cue;
      request.settings = options.settings;
      request.max_seconds = static_cast<double>(options.play_seconds);
      request.headless = platform::IsHeadless();
      status = PlayCue(game, request);
    }
    if (trigger != nullptr) trigger->Release();
    game->ShutDown();
    platform::ExitProcess(status);
  }
  bool shot_due = false;
  while (!game->IsFinished() && (options.frames < 0 || frames < options.frames)) {
    game->Frame();
    ++frames;
    if (trigger != nullptr && game->server() != nullptr && trigger->IsDue(game->server()->presented_frame_marker())) {
      shot_due = true;
      KtLog(KtLogLevel::kInfo, "screenshot on \"%s\": taken at frame %ld", trigger->text().c_str(), frames);
      break;
    }
  }

  // A busy machine's note for whoever reads a test run's log (--verbose), not a
  // warning: the run itself went on.
  if (const uint64_t lapses = game->LockStepWatchdogFrames())
    KtLog(KtLogLevel::kInfo, "unpaced: %llu window frames were drawn without a logic frame (it was busy for long)",
          static_cast<unsigned long long>(lapses));
  // Said, so that what the run stood on is not read as its own end.
  if (!shot_due && !game->IsFinished() && options.frames >= 0 && frames >= options.frames)
    KtLog(KtLogLevel::kInfo, "the frame limit (%ld frames) ends the run", frames);
  int status = game->StartUpFailed() ? 1 : GetRequestedExitStatus();
  if (trigger != nullptr && !shot_due) {
    // A picture of whatever the run ended on would pass for the one asked for.
    std::fprintf(stderr, "q7: no reported event contained \"%s\"; no screenshot taken\n",
                 trigger->text().c_str());
    options.screenshot.clear();
    status = 1;
  }
  if (options.debug_tree) {
    if (!game->started()) {
      std::fprintf(stderr, "q7: the engine did not start; there are no debug-menu trees\n");
      status = 1;
    } else {
      KtDumpEngineDebugTrees(
          [](int32_t depth, const char* name, void*) { std::printf("%*s%s\n", depth * 2, "", name); }, nullptr);
      if (std::fflush(stdout) != 0) status = 1;
    }
  }
  if (!options.screenshot.empty() && game->started()) {
    std::string error;
    KtGraphicServer* graphics = KtGraphicServer::GetInstance();
    if (graphics == nullptr || !graphics->WriteScreenshot(options.screenshot, &error)) {
      std::fprintf(stderr, "q7: cannot write the screenshot %s: %s\n", options.screenshot.c_str(),
                   graphics ? error.c_str() : "no graphics");
      status = 1;
    }
  }
  // A held logic thread goes on to the shutdown.
  if (trigger != nullptr) trigger->Release();
  game->ShutDown();
  // The engine's threads and servers stay alive to the end, as in the game.
  platform::ExitProcess(status);
}
