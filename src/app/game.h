#pragma once
// The application object: `Game` starts the program in the game's order
// (single instance, storefront, the game server with its partition archives
// and "config.txt", the task root, the game's singletons), asks for the
// resident data, finishes the start once it has loaded, watches the few window
// messages the game itself handles and shuts down.
//
// The start-up in order (game_start_up.cpp):
//   StartUp: single instance, storefront, CreateGameServer (modules hard,
//   parameters, game server, "config.txt" read and handed to its owners by
//   ApplyConfig, modules soft, render size), the data checks, the task root,
//   CreateGameSingletons, the top resource manager, the logic thread.
//   Start (game_frame.cpp): resident packages and mode resident set 1; boot state 1.
//   Frame: boot state 1 -> 2 once the resident data has loaded, 2 -> 3 with
//   InitAfterResidentLoad (game_singletons.cpp), then the engine's frame and the
//   storefront's callbacks.
//
// A start-up that cannot go on (no data directory, a damaged archive, a resident
// package that cannot be loaded) shows a message box naming the file and the
// fault (standard error when headless), and the game ends with StartUpFailed().
#include <cstdint>
#include <memory>
#include <string>

#include "kernel/game.h"
#include "kernel/game_server.h"
#include "platform/gpu/gpu_descs.h"

class GameServer;
class LogicFrameGate;
class KtTaskRoot;
class KtThread;
struct GamePartitions;
struct PartitionDescriptor;
struct PartitionArchiveRecord;
namespace platform {
class InstanceLock;
struct WindowMessage;
}  // namespace platform

struct GameOptions {
  platform::GpuBackendKind gpu = platform::GpuBackendKind::kVulkan;
  int32_t sync_mode = 1;  // the present interval (0: unpaced, for tools and benchmarks)
  // The storefront's game language ("english", "japanese", ...); empty: the locale's.
  std::string language;
  // Archives to bind instead of the game's partition table (tools and tests).
  const PartitionDescriptor* partitions = nullptr;
  int32_t partition_count = 0;
  // The data directory must exist (tools that only list the engine turn it off).
  bool require_data = true;
  // Start asks for the resident data and the boot runs to state 3; tools that
  // only run the engine's frame (cue player, benchmarks) turn it off.
  bool boot = true;
  // "config.txt" in the working directory is read at start and written at the end.
  bool use_config = true;
  // With use_config, whether the end writes it: a run made for tests (scripted
  // input, a frame limit, unpaced, a picture on an event) only reads the
  // player's file and leaves it as it was.
  bool write_config = true;
  // The logic thread "MainThread" runs the modes; tests that step the boot by
  // hand turn it off (the window thread then steps the resident loading).
  bool logic_thread = true;
  // "--script REF": after the boot the story starts at this script reference
  // ("group/name") with a new game instead of the title; empty: the title.
  std::string start_script;
  // "--audio-out PATH": the mix is also written to this WAV file (16-bit
  // stereo, 48 kHz) as the output plays it; empty: not written.
  std::string audio_out;
  // "--trace-script": one line per executed story command on standard output.
  bool trace_script = false;
  // "--mode N": the dispatcher starts in mode N (0-18) instead of the logo; -2: the logo.
  int32_t start_mode = -2;
  // "--debug-menu-level N": the level the debug menus read (GameServer::debugMenuLevel).
  int32_t debug_menu_level = 0;
  // --minigame-skip: the help button skips a minigame (as won, with its time left).
  bool minigame_skip = false;
  // Scripted input ("--input"): the random generator starts from a fixed seed
  // instead of the clock, so a scripted run meets the same shuffles each time.
  bool fixed_random_seed = false;
  // Somebody answers the story's own questions (a save point's): a shown
  // window's player or scripted input. main sets it; a game made without one
  // (headless, no --input, the tests' own runs) has its save points go on unasked.
  bool player_present = false;
  // "--unpaced" (headless): the logic thread does not wait for the wall clock
  // but moves the frame clock one period a frame, in lock step with the window
  // thread, and the sound is mixed one logic frame at a time; a run decides
  // the same way at the same frame on any machine.
  bool unpaced = false;
  // "--no-light-pass": the 3D stages drawn without their lights and shadows
  // (the unlit picture, to compare a lit one with).
  bool no_light_pass = false;
  // "--show-collision": the stage collision's cells and triangles drawn over
  // the 3D stages as lines.
  bool show_collision = false;
  // "--still-stages": the 3D stages' characters hold their idle's first frame,
  // the stages' own tracks and plants stand where their first step left them
  // and the sea's ripples stand still, and the courtroom's cameras hold the
  // first pose of what they play, so that a picture of a scene is the same
  // whenever its packages finished loading (the picture tests' runs).
  bool still_stages = false;
  // "--trace-world": a line per stage load state, collision build and lens
  // flare start on standard output (app/world_trace_output.h).
  bool trace_world = false;
  // ShutDown tears down what StartUp made (the game's singletons, the game
  // server with its servers, window and video thread, the file server), so
  // that another game can start in the same process (tests run several). The
  // game itself ends the process with them alive.
  bool tear_down = false;
};

// The story options of the command line at argv[i]: "--script REF" and
// "--trace-script". Returns how many arguments it took (0: not a story
// option), or -1 with the reason in `error` for a missing or malformed REF
// (it must be "group/name", each part 1-99 characters, 127 in all).
int ParseStoryOption(int argc, char** argv, int i, GameOptions* options, std::string* error);

// The game server's boot state (0 before it exists): 0 created, 1 resident
// packages requested, 2 resident packages loaded and tables parsed, 3
// initialised. Every change is logged at info level ("boot state 1 -> 2").
int32_t GetBootState();
void SetBootState(int32_t state);

// Sets the quit request (the title menu's end-game item); any thread.
void RequestQuit();
bool IsQuitRequested();
// The quit request for a run that cannot do what its command line asked:
// the process ends with `status` (2, as for a refused command line).
void RequestQuitWithStatus(int status);
// The status RequestQuitWithStatus gave (0 without one).
int GetRequestedExitStatus();
// A game started again in the same process begins without the last one's
// quit request and with its render commands posted again.
void ClearQuitRequest();
// The game server's window-active flag: set only when the window was
// activated and is not minimised.
bool IsGameWindowActive();

// The parts of the start-up that are not member functions, each called once.
void CreateGameSingletons();
void InitAfterResidentLoad();
// The end of a game that is followed by another in the same process
// (Game::ShutDown, once the logic thread has stopped and the window thread
// draws no more). First the courtroom and the world, while the task tree is
// still there: they end the tasks and lights they made in it, which the
// tree's tear-down would otherwise free under them. Then, once the tree has
// gone, the singletons of both, the newest first.
void DestroyGameWorld();
void DestroyGameSingletons();
// A game whose logic thread did not end could not be taken apart: no other
// game may start in this process on top of its servers.
bool IsEarlierGameStillUp();
// The game's per-frame services in their slots of WaitNextFrame
// (game_frame_services.cpp); CreateGameSingletons installs them.
void InstallLogicFrameServices();
// The resident loading's slot (boot state 1 -> 2), installed with the others.
void InstallResidentLoadingService();
// "TaskRoot", the parent of every game task (null before the start-up made it).
KtTaskRoot* GetTaskRoot();

// The host root of the command line: the argument after "-dir" (exact
// comparison); the argument taken is not itself tested, a later pair replaces
// an earlier one, and a "-dir" that is the last argument gives none and ends
// the scan. Null without "-dir". The pointer is into argv.
const char* ParseHostRoot(int argc, char** argv);

// The partition archive table for the data directory: the table file beside
// the archives ("partition_table.txt") when there is one, else the built-in
// table. Null, with the reason in `error`, when the file is there but broken.
// `from_file` (when given): whether the records are the file's.
const PartitionArchiveRecord* SelectPartitionTable(const char* data_path, int32_t* count, std::string* error,
                                                   bool* from_file = nullptr);

class Game : public KtGame {
 public:
  explicit Game(const GameOptions& options);
  ~Game() override;

  void StartUp(const KtGameStartUpRecord& record) override;
  void Start() override;
  void Frame() override;
  void ShutDown() override;
  int32_t IsFinished() override;

  GameServer* server() const { return server_; }
  // What may hold the logic thread after each frame (the screenshot hold;
  // null: nothing). Unpaced, it goes after the lock step. Before StartUp;
  // it must outlive the game.
  void SetLogicFrameGate(LogicFrameGate* gate) { gate_ = gate; }
  // Unpaced runs: window frames drawn without a logic frame because the logic
  // thread was busy a long time (0 otherwise).
  uint64_t LockStepWatchdogFrames() const;
  // False when the start-up ended the game (another instance, no window, a start-up error).
  bool started() const { return server_ != nullptr && !start_up_failed_; }
  // A start-up error was reported: the process ends with status 1.
  bool StartUpFailed() const { return start_up_failed_; }
  // The storefront did not start: its callbacks are never pumped.
  bool StorefrontOff() const { return storefront_off_; }
  // The game's part of the window procedure, after the game server's handler:
  // the settings are saved and the quit request set when the window is
  // destroyed; activation sets the window-active flag.
  void OnWindowMessage(const platform::WindowMessage& message);

 private:
  bool CreateGameServer(const KtGameStartUpRecord& record);
  void FillServerParameters(const KtGameStartUpRecord& record);
  // Reads "config.txt" and hands its keys to their owners (ApplyConfig).
  void LoadConfig();
  bool CheckDataDirectory();
  bool CheckPartitions();
  void StartStorefront();
  void HookWindowMessages();
  void SaveConfig();
  void StepResidentLoading();
  void StartMainThread();
  // --unpaced: the frame clock, the lock step and the frame-driven sound
  // output set up once the server exists (game_unpaced.cpp).
  void SetUpPacing();
  void StartUnpacedSound();
  void ReleaseLockStep();
  void TearDownPacing();
  struct Unpaced;
  void FinishBoot();
  // Shows the start-up error box and ends the game.
  void FailStartUp(const std::string& text);
  // ShutDown's last step once the logic thread has stopped: what StartUp made goes.
  void TearDown();
  // How long ShutDown waits for the logic thread: the game's own end, and a
  // game that is to be taken apart for another one.
  static constexpr int32_t kLogicWaitMilliseconds = 2000;
  static constexpr int32_t kTearDownLogicWaitMilliseconds = 120000;

  GameOptions options_;
  std::unique_ptr<platform::InstanceLock> lock_;
  GameServer* server_ = nullptr;
  KtTaskRoot* task_root_ = nullptr;
  bool finished_ = false;
  bool start_up_failed_ = false;
  bool storefront_off_ = false;
  bool config_saved_ = false;
  bool main_thread_runs_ = false;
  bool initialised_ = false;
  int64_t frames_ = 0;
  // What the parameter block points at; it must live as long as the server.
  KtGameServerParameters parameters_;
  std::string command_line_;
  std::unique_ptr<GamePartitions> partitions_;
  // The archives bound are those the data directory's own partition table
  // lists: each must be there (the built-in table's may be loose files).
  bool partitions_listed_ = false;
  LogicFrameGate* gate_ = nullptr;
  std::unique_ptr<Unpaced> unpaced_;
};
