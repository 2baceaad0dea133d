#pragma once
// What the vote screen reads of the game besides its flash players: the
// chapter's row of the vote table, the chapter table's save numbers, who is
// alive, the player's keys, sounds and the refusal voice, the jitter of the
// time display, the text language, the portrait packages and the progress
// line scripted input waits on. The base has no rows (the screen's
// defaults), everyone alive, no keys and no jitter; tests derive from it.
// GameVoteScreenHost is the game's.
#include <cstdint>

// The chapter's vote: the winner's character number, the time in seconds and
// the votes of characters 0-15.
struct VoteRow {
  int32_t winner = -1;
  int32_t seconds = 50;
  int32_t votes[16] = {};
};

// The keys of one frame. The repeats fire while held; the triggers only on
// the press (a held key stops at the grid's edge, a fresh press wraps).
struct VoteInput {
  int32_t up = 0, down = 0, left = 0, right = 0;
  int32_t up_trigger = 0, down_trigger = 0, left_trigger = 0, right_trigger = 0;
  int32_t wheel_up = 0, wheel_down = 0;
  int32_t decide = 0;
  int32_t any = 0;
};

class VoteScreenHost {
 public:
  virtual ~VoteScreenHost() = default;
  // The row "CHAPTER<chapter>_VOTE"; false when the table has none.
  virtual bool FindVoteRow(int32_t /*chapter*/, VoteRow* /*out*/) { return false; }
  // The chapter table's save number of a row label, 0 when none.
  virtual int32_t ChapterSaveNumber(const char* /*label*/) { return 0; }
  // The person table's label ("char015") is alive in the save.
  virtual bool IsCharaAlive(const char* /*label*/) { return true; }
  virtual VoteInput ReadInput() { return {}; }
  virtual void PlaySe(const char* /*cue*/) {}
  // A voice of the vote (the refusal); a voice still playing is stopped first.
  virtual void PlayVoice(const char* /*cue*/) {}
  // A random integer from `low` to `high`, both included.
  virtual int32_t RandomIntRange(int32_t /*low*/, int32_t /*high*/) { return 0; }
  // 0-6: "OTHER", "JP", "US", "FR", "CN", "ZH", "KR".
  virtual int32_t TextLanguage() { return 2; }
  virtual void RequestPackage(const char* /*path*/) {}
  virtual bool IsPackageLoaded(const char* /*path*/) { return false; }
  // The package can never load (the page goes on without its picture).
  virtual bool IsPackageFailed(const char* /*path*/) { return false; }
  virtual void ReleasePackage(const char* /*path*/) {}
  virtual void Report(const char* /*line*/) {}
  // Places a page's player in the 3D scene: its own position, rotation
  // (degrees) and scale vectors, the ones its 3D drawing turns into the world
  // matrix (not the extra 3D transform of the flash's 3D animation).
  virtual void PlacePlayer(int32_t /*slot*/, const float* /*position*/, const float* /*rotation*/,
                           const float* /*scale*/) {}
  // The pages stand in the courtroom and are seen through its camera: the
  // screen holds the courtroom camera (game camera 0) on view 0 from its
  // making to its end (on: true), whether or not the courtroom has a stage
  // model of its own to hand it over.
  virtual void HoldCourtCamera(bool /*on*/) {}
};

class GameVoteScreenHost final : public VoteScreenHost {
 public:
  bool FindVoteRow(int32_t chapter, VoteRow* out) override;
  int32_t ChapterSaveNumber(const char* label) override;
  bool IsCharaAlive(const char* label) override;
  VoteInput ReadInput() override;
  void PlaySe(const char* cue) override;
  void PlayVoice(const char* cue) override;
  int32_t RandomIntRange(int32_t low, int32_t high) override;
  int32_t TextLanguage() override;
  void RequestPackage(const char* path) override;
  bool IsPackageLoaded(const char* path) override;
  bool IsPackageFailed(const char* path) override;
  void ReleasePackage(const char* path) override;
  void Report(const char* line) override;
  void PlacePlayer(int32_t slot, const float* position, const float* rotation, const float* scale) override;
  void HoldCourtCamera(bool on) override;

 private:
  int32_t voice_ = -1;
};
