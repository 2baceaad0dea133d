#pragma once
// The music gallery's side of PlayBgm: told of every cue PlayBgm plays, it
// marks the cues that have a row in the sound gallery table heard in the
// save. The save layer installs it in the sound manager; without one nothing
// is marked.
class BgmGalleryMarks {
 public:
  virtual ~BgmGalleryMarks() = default;
  virtual void MarkHeard(const char* /*cue*/) {}
};
