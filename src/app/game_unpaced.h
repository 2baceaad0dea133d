#pragma once
// The parts of an unpaced run (--unpaced) that the game owns: the frame clock
// that game behaviour reads, the lock step of the logic and window threads,
// and the sound output pulled one logic frame at a time.
#include "app/game.h"
#include "kernel/time_source.h"
#include "platform/audio_output.h"
#include "shell/lock_step_frames.h"
#include "shell/logic_frame_services.h"

// Pulls one logic frame of sound after the lock step has let the logic
// thread go on, so that the mix follows the logic frames.
class FrameDrivenSoundService final : public LogicFrameService {
 public:
  explicit FrameDrivenSoundService(platform::FrameDrivenAudioOutput& output) : output_(output) {}
  void StepLogicFrame() override { output_.Advance(); }

 private:
  platform::FrameDrivenAudioOutput& output_;
};

// Loads are under way during the boot, while the file server has files
// queued or a chain pass in hand, and while a save file's call is in flight.
class FileServerLoadActivity final : public LoadActivity {
 public:
  bool LoadsInFlight() const override;
};

struct Game::Unpaced {
  Unpaced(const RenderCommandQueue& queue, const std::string& wav_path) : lock_step(queue), audio(wav_path) {}

  // Starts a second in, so that no reading is 0 (the pointer timing takes 0
  // for "never read").
  KtFrameStepClock clock{1000000};
  LockStepFrames lock_step;
  platform::FrameDrivenAudioOutput audio;
  FrameDrivenSoundService sound_pull{audio};
  FileServerLoadActivity loads;
};
