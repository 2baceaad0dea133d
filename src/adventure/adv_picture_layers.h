#pragma once
// AdvPictureLayers: the story's picture layers, layers 0-6 of its flash
// layers: two backgrounds, two cut-ins (the second an instance of the
// first's flash), the truth bullet, the two-buffer album and the change
// effect. Each layer is a flash player; the picture it shows comes from a
// package of its own, loaded beside it and put into one of the player's
// textures. What it draws with, loads and reads of the story is passed in.
//
// A package or flash that can never load leaves its layer failed: the layer
// counts as busy and GetFailed names it, so the story ends with its error
// line rather than wait for ever. A picture without its label row shows
// nothing and holds nothing.
#include <cstdint>

class AdvPictures;
class AdvProgramStory;
class FlashSlots;

class AdvPictureLayers {
 public:
  enum Layer : int32_t {
    kBackground0 = 0,
    kBackground1 = 1,
    kCutIn0 = 2,
    kCutIn1 = 3,
    kKotodama = 4,
    kAlbum = 5,
    kChange = 6,
    kLayerCount = 7,
  };
  enum LayerState : int32_t {
    kNone = 0,
    kLoad = 1,
    kLoading = 2,
    kCopy = 3,  // the second cut-in waits for the first's flash
    kCopyLoading = 4,
    kReady = 5,  // waits for its picture
    kIn = 6,     // playing its in-label
    kShown = 7,
    kChanging = 8,  // the album's "fl_change"
    kOut = 9,       // its out-label, then released
    kFailed = 10,
  };
  enum PackageState : int32_t {
    kPackageNone = 0,
    kPackageRequest = 1,
    kPackageLoading = 2,
    kPackageLoaded = 3,
    kPackageRelease = 4,
    kPackageCapture = 6,  // background 1000: waits for view 0's capture
    kPackageEmpty = 7,    // background 1001: no picture at all
    kPackageFailed = 8,
  };
  static constexpr int32_t kCaptureBackground = 1000;
  static constexpr int32_t kEmptyBackground = 1001;
  static constexpr int32_t kLabelCapacity = 100;
  static constexpr int32_t kPathCapacity = 256;

  struct Picture {
    int32_t id = -1;
    int32_t state = kPackageNone;
    int32_t handle = -1;  // the picture package's
    int32_t entry = 0;    // cut-ins: 0 plain, 1 from the right, 2 from below
    char path[kPathCapacity] = {};
  };
  struct LayerData {
    int32_t slot = -1;
    int32_t state = kNone;
    int32_t priority = 0;
    int32_t layer = -1;  // display layer, -1 none
    char label[kLabelCapacity] = {};
  };

  AdvPictureLayers(FlashSlots& flash, AdvPictures& pictures, AdvProgramStory& story);
  ~AdvPictureLayers() { ReleaseAll(); }
  AdvPictureLayers(const AdvPictureLayers&) = delete;
  AdvPictureLayers& operator=(const AdvPictureLayers&) = delete;

  // Background layer 0 or 1: "fl_out" plays out what it shows; any other
  // label shows background `id` (1000 view 0's capture, 1001 nothing) at
  // the draw priority and display layer.
  void SetBackground(int32_t index, const char* label, int32_t id, int32_t priority, int32_t layer);
  // Cut-in 0 or 1 / the truth bullet: "fl_destroy" and "fl_load" are done
  // at once; a new id loads and comes in ("fl_in_r" from the right,
  // "fl_in_up" from below); the id shown plays an out-label once its flash
  // is in (0 until then); any other label on it changes nothing. 1 done.
  int32_t SetCutIn(int32_t index, int32_t id, const char* label);
  int32_t SetKotodama(int32_t id, const char* label);
  // 0 loads the change effect, 1 plays it in (with its sound), 2 out.
  void SetChangeEffect(int32_t mode);
  void Update();
  void ReleaseAll();

  // Both backgrounds in use are shown and still.
  bool AreBackgroundsDone() const;
  // No background, cut-in or truth bullet is loading, coming in or failed.
  bool IsIdle() const;
  // The layer holding the flash slot is shown (or past it).
  bool IsLayerShowing(int32_t slot) const;
  // A layer in use whose flash or picture can never load ("background 7",
  // "cut-in 3", "truth bullet 30", "album picture 2", "change effect"), else null.
  const char* GetFailed() const;

  const LayerData& GetLayer(int32_t i) const { return layers_[i]; }
  const Picture& GetBackground(int32_t i) const { return backgrounds_[i]; }
  const Picture& GetCutIn(int32_t i) const { return cutins_[i]; }
  const Picture& GetKotodama() const { return kotodama_; }
  const Picture& GetAlbumPicture(int32_t buffer) const { return album_[buffer]; }
  int32_t GetAlbumBuffer() const { return album_buffer_; }

 private:
  Picture* _PictureOf(int32_t layer);
  void _StepPicture(Picture& p, int32_t kind);
  void _StepLayer(int32_t i);
  void _StepReady(int32_t i);
  void _StepOut(int32_t i);
  void _StepAlbum();
  void _FillAlbum(int32_t buffer, int32_t number);
  void _Drop(Picture& p);
  void _ReleaseFlash(int32_t i);
  void _Start(int32_t i, const char* label);
  bool _PlayOut(int32_t i, const char* label);

  FlashSlots& flash_;
  AdvPictures& pictures_;
  AdvProgramStory& story_;
  LayerData layers_[kLayerCount];
  Picture backgrounds_[2];
  Picture cutins_[2];
  Picture kotodama_;
  Picture album_[2];
  int32_t album_buffer_ = 0;
  bool album_change_ = false;
  mutable char failed_text_[64] = {};
};
