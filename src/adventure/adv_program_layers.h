#pragma once
// AdvProgramLayers: the story's event flashes as flash players: up to ten at
// once (layers 7-16 of the story's flash layers), each loaded by path with a
// start label, a draw priority and a display layer, shown with its display
// modes (position, zoom, alpha, colour, rotation, shake), or pinned to one of
// the cut-in screen's three panels so that it follows the panel. Also the
// package names of the program pictures (backgrounds, cut-ins, truth
// bullets), and the picture layers below them (adv_picture_layers.h). What
// it draws with and what it asks of the story are passed in.
#include <cstddef>
#include <cstdint>
#include <memory>

class AdvPictureLayers;
class AdvPictures;
class FlashSlots;

// What the program layers ask of the story and the cut-in screen. The
// defaults: no panels (at 0, 0), normal speed, nothing hidden, no shake, no
// picture names (nothing shown), a capture always there, no album.
class AdvProgramStory {
 public:
  enum PictureKind : int32_t { kBackgroundName = 0, kCutInName = 1, kKotodamaName = 2 };
  virtual ~AdvProgramStory() = default;
  // The name in the story's label tables of background `id` (its "BG" row),
  // cut-in `id` ("CUT") or truth bullet `id` ("KTD", a name with at most one
  // "%s" for the language word); null without the row.
  virtual const char* PictureName(int32_t /*kind*/, int32_t /*id*/) const { return nullptr; }
  // The text language's word for the packages' "%s" ("US", "JP", ...).
  virtual const char* LanguageWord() const { return "US"; }
  // View 0 has a capture for background 1000 to show.
  virtual bool HasViewCapture() const { return true; }
  virtual void PlaySe(const char* /*cue*/, float /*volume*/) {}
  // The album's picture number (-1 none) and display layer, as the story sets them.
  virtual int32_t AlbumPicture() const { return -1; }
  virtual int32_t AlbumLayer() const { return -1; }
  virtual void GetCutInPanelPosition(int32_t /*panel*/, float* x, float* y) const { *x = *y = 0.0f; }
  virtual void RefreshCutInView(int32_t /*panel*/) {}
  // Holds the story for that many frames.
  virtual void SetWait(int32_t /*frames*/) {}
  virtual bool IsUiWait() const { return false; }
  virtual float SpeedFactor() const { return 1.0f; }
  virtual int32_t ScriptMode() const { return 1; }
  virtual bool IsUiHidden() const { return false; }
  // A random value in [0, limit).
  virtual float RandomFloat(float /*limit*/) { return 0.0f; }
  // The flash of event layer 0-9 has played "fl_out" and is gone: the story
  // forgets its records of it.
  virtual void OnEventFlashGone(int32_t /*layer*/) {}
};

class AdvProgramLayers {
 public:
  static constexpr int32_t kEventLayers = 10;
  static constexpr int32_t kPanels = 3;
  static constexpr int32_t kPathCapacity = 256;
  static constexpr int32_t kLabelCapacity = 100;
  enum State : int32_t { kNone = 0, kLoading = 2, kFirstFrame = 6, kShown = 7, kFailed = 10 };

  struct EventLayer {
    int32_t slot = -1;
    int32_t state = kNone;
    char path[kPathCapacity] = {};
    char label[kLabelCapacity] = {};
    int32_t priority = 0, layer = -1;
    float offset[2] = {}, pos[2] = {}, zoom[2] = {};
    float rotation = 0.0f, alpha = 0.0f, color[3] = {};
    int32_t shake = 0, shake_frames = 0;
    float shake_offset[2] = {};
    bool chara_effect = false;
    float busy = 0.0f, speed = -1.0f;
  };

  // Without picture packages (`pictures` none) the picture layers' pictures never load.
  AdvProgramLayers(FlashSlots& flash, AdvProgramStory& story);
  AdvProgramLayers(FlashSlots& flash, AdvProgramStory& story, AdvPictures& pictures);
  ~AdvProgramLayers();
  AdvProgramLayers(const AdvProgramLayers&) = delete;
  AdvProgramLayers& operator=(const AdvProgramLayers&) = delete;

  // Loads the event flash into the first free layer; its flash slot, or -1
  // (all ten in use, the path or label too long, the load refused). With
  // priority 1000 the camera value is a cut-in panel (0-2) to pin it to;
  // otherwise it is the display layer.
  int32_t LoadEventFlash(const char* path, const char* label, int32_t priority, int32_t camera);
  void PlayLabel(int32_t slot, const char* label);
  void ReleaseLayer(int32_t slot);
  // A display mode by name ("flmodePos", "flmodeZoom", "flmodeAlpha",
  // "flmodeColor", "flmodeRot", "flmodeVib", "flcamea", "flpriority",
  // "flcameapriority") with its values; panel numbers outside 0-2 are refused.
  void SetEventMode(int32_t slot, const char* mode, float x, float a, float b);
  // One frame of every layer: the pictures' and then the event flashes'.
  void Update();
  void ReleaseAll();
  // Layers 0-6: backgrounds, cut-ins, truth bullet, album, change effect.
  AdvPictureLayers& Pictures() { return *pictures_; }
  const AdvPictureLayers& Pictures() const { return *pictures_; }
  // The layer (0-16) holding the slot is shown.
  bool IsLayerShowing(int32_t slot) const;

  bool AreEventFlashesDone() const;
  bool AreEventFlashesShown() const;
  bool AreEventAnimationsEnded() const;
  // The layer (0-9) holding the slot, -1 none.
  int32_t FindLayer(int32_t slot) const;
  const EventLayer& GetEventLayer(int32_t layer) const { return events_[layer]; }
  // The panel (0-2) a layer is pinned to, -1 none.
  static int32_t PinnedPanel(const EventLayer& e);

  // Package names of the program pictures; false (and nothing written) when
  // the name does not fit or, for a truth bullet, its column-0 text is not a
  // name with at most one "%s" for the language word.
  static bool BackgroundPackage(const char* name, const char* word, char* out, size_t capacity);
  static bool CutInPackage(const char* name, const char* word, char* out, size_t capacity);
  static bool KotodamaPackage(const char* column0, const char* word, char* out, size_t capacity);

 private:
  void _Pin(EventLayer& e, int32_t panel);
  void _Place(EventLayer& e);
  void _StepEvent(int32_t i);
  EventLayer* _Find(int32_t slot);

  FlashSlots& flash_;
  AdvProgramStory& story_;
  std::unique_ptr<AdvPictureLayers> pictures_;
  EventLayer events_[kEventLayers];
};
