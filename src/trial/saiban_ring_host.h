#pragma once
// What the courtroom ring asks of the engine: the text language, whether the
// stage is shown, the ring's package, and the hand-over of its commands to
// the window thread. The base answers as a game without packages would (a
// request is refused, so the ring gives up at once and never holds the
// trial) and runs the commands at once without a task; tests derive from it.
// GameSaibanRingHost is the game's: the resident language, the stage model,
// the package manager and the render command queue.
#include <cstdint>

class BgModel;
class BgStageModel;
class Kt2ResourceFile;
class KtTask;
class PackageManager;
class SaibanRing;
class SaibanRingModelTask;

// The two resource files of the ring model in its package (the shader may be missing).
struct SaibanRingFiles {
  Kt2ResourceFile* model = nullptr;
  Kt2ResourceFile* shader = nullptr;
};

// What the model task applies every frame.
struct SaibanRingParams {
  int32_t visible = 0;
  float height = 0.0f;
  float angle = 0.0f;  // degrees
  float scale = 0.0f;
  float colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
};

// One command of the ring for the window thread, run in posting order.
struct SaibanRingCommand {
  enum Kind : int32_t {
    kCreateTask = 0,  // makes the model task and hands it to the ring
    kSetModel = 1,    // builds the model from `files`
    kParams = 2,      // copies `params` into the task
    kRelease = 3,     // drops the model and kills the task
  };
  Kind kind = kCreateTask;
  SaibanRing* ring = nullptr;
  SaibanRingFiles files;
  SaibanRingParams params;
};

// Window thread: runs one command under `root` (the parent of the model task;
// without one the command makes no task); `stage` draws the model (null: nothing does).
void RunSaibanRingCommand(const SaibanRingCommand& command, KtTask* root, BgStageModel* stage = nullptr);

class SaibanRingHost {
 public:
  virtual ~SaibanRingHost() = default;
  // The game server's text-language index, 0-6.
  virtual int32_t TextLanguage() { return 0; }
  virtual bool IsStageVisible() { return true; }
  // False when the request was refused.
  virtual bool RequestPackage(const char* /*name*/, int32_t /*category*/) { return false; }
  virtual bool IsPackageRequested(const char* /*name*/) { return false; }
  virtual bool IsPackageLoaded(const char* /*name*/) { return false; }
  // The package can never load (a missing file or a broken image).
  virtual bool IsPackageFailed(const char* /*name*/) { return false; }
  virtual void ReleasePackage(const char* /*name*/) {}
  // The ring's resource files in the loaded package.
  virtual SaibanRingFiles FindRingFiles(const char* /*name*/) { return {}; }
  // Runs the command on the window thread at the start of its next frame;
  // the base runs it at once with no task root (nothing is drawn).
  virtual void Post(const SaibanRingCommand& command) { RunSaibanRingCommand(command, nullptr); }
};

class GameSaibanRingHost final : public SaibanRingHost {
 public:
  // `root`: the parent of the model task ("TaskRoot"); `stage` may be null
  // (the ring then counts the stage as shown).
  GameSaibanRingHost(PackageManager& packages, BgModel* stage, KtTask& root)
      : packages_(packages), stage_(stage), root_(root) {}

  int32_t TextLanguage() override;
  bool IsStageVisible() override;
  bool RequestPackage(const char* name, int32_t category) override;
  bool IsPackageRequested(const char* name) override;
  bool IsPackageLoaded(const char* name) override;
  bool IsPackageFailed(const char* name) override;
  void ReleasePackage(const char* name) override;
  SaibanRingFiles FindRingFiles(const char* name) override;
  void Post(const SaibanRingCommand& command) override;

 private:
  PackageManager& packages_;
  BgModel* stage_;
  KtTask& root_;
};
