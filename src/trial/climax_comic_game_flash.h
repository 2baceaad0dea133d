#pragma once
// The closing-argument comic's 27 slots on the game's flash slots: a table
// from the comic's slot numbers to the players it asked for; the pictures
// that come from no slot's own texture list go through ClimaxComicPictures
// (the font manager's button glyphs, the piece package and its pictures). A page point is
// projected through the page player's placement as the window thread last
// published it and view 0's camera.
#include <cstdint>
#include <memory>

#include "trial/climax_comic_links.h"

class FlashSlots;
class GameFlashManager;
class PackageManager;

// Pictures put on a player's part by the flash slot number (the manager's),
// and the package they come from. The base has none: no package loads.
class ClimaxComicPictures {
 public:
  virtual ~ClimaxComicPictures() = default;
  // A package of pictures: requested (false: refused), loaded or failed, released.
  virtual bool RequestPackage(const char* /*package*/) { return false; }
  virtual bool IsPackageLoaded(const char* /*package*/) { return false; }
  virtual bool IsPackageFailed(const char* /*package*/) { return true; }
  virtual void ReleasePackage(const char* /*package*/) {}
  // The font manager's button glyph picture.
  virtual void SetGlyph(int32_t /*slot*/, const char* /*part*/, int32_t /*glyph*/) {}
  // Texture 0 of resource file `file` of the loaded package `package`
  // (nothing when either is missing).
  virtual void SetPackagePicture(int32_t /*slot*/, const char* /*part*/, const char* /*package*/,
                                 const char* /*file*/) {}
};

// The game's pictures: the font manager's and the package manager's, put on
// the flash manager's players.
class GameClimaxComicPictures final : public ClimaxComicPictures {
 public:
  GameClimaxComicPictures(GameFlashManager& flash, PackageManager& packages) : flash_(flash), packages_(packages) {}
  bool RequestPackage(const char* package) override;
  bool IsPackageLoaded(const char* package) override;
  bool IsPackageFailed(const char* package) override;
  void ReleasePackage(const char* package) override;
  void SetGlyph(int32_t slot, const char* part, int32_t glyph) override;
  void SetPackagePicture(int32_t slot, const char* part, const char* package, const char* file) override;

 private:
  GameFlashManager& flash_;
  PackageManager& packages_;
};

class GameClimaxComicFlash final : public ClimaxComicFlash {
 public:
  GameClimaxComicFlash(FlashSlots& flash, std::unique_ptr<ClimaxComicPictures> pictures);
  ~GameClimaxComicFlash() override;

  void Load(int32_t slot, const char* package) override;
  void CreateCopy(int32_t slot, int32_t source, const char* name) override;
  int32_t IsLoaded(int32_t slot) override;
  int32_t IsFailed(int32_t slot) override;
  void SetUp(int32_t slot, int32_t priority, int32_t in_3d, int32_t clip) override;
  void Release(int32_t slot) override;
  void LoadPieces(const char* package, int32_t chapter, int32_t count) override;
  int32_t ArePiecesLoaded() override;
  int32_t ArePiecesFailed() override;
  void ReleasePieces() override;
  void Play(int32_t slot, const char* label) override;
  int32_t IsPlayEnd(int32_t slot) override;
  void Play3D(int32_t slot, const char* label) override;
  int32_t Is3DEnd(int32_t slot) override;
  void SetPosition(int32_t slot, float x, float y) override;
  void SetScale(int32_t slot, float x, float y) override;
  void SetRotation(int32_t slot, float degrees) override;
  void SetPriority(int32_t slot, int32_t priority) override;
  void SetLayer(int32_t slot, int32_t layer) override;
  void TextureRemap(int32_t slot, int32_t index, int32_t kind, int32_t source) override;
  void ShowPart(int32_t slot, const char* part, int32_t visible) override;
  void SetPartPosition(int32_t slot, const char* part, float x, float y) override;
  void SetPartPicture(int32_t slot, const char* part, const char* picture) override;
  void SetPartGlyph(int32_t slot, const char* part, int32_t glyph) override;
  void SetPartPiece(int32_t slot, const char* part, int32_t piece) override;
  void SetText(int32_t slot, const char* key, const char16_t* text) override;
  bool Project(int32_t slot, float x, float y, float out[2]) override;

  // The flash slot of comic slot `slot` once loaded, else -1.
  int32_t GetLiveSlot(int32_t slot) const;

 private:
  static constexpr int32_t kSlots = 27;

  FlashSlots& flash_;
  std::unique_ptr<ClimaxComicPictures> pictures_;
  int32_t ids_[kSlots] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                          -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
  char pieces_[96] = {};
  int32_t chapter_ = 0;
};
