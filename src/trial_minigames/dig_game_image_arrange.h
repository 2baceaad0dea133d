#pragma once
// The dig kit's picture layer, its parts that need no task or job: the
// picture list from a picture table, the package names, the eight rotation
// masks of a picture, the placement search over the grid, the hit test on a
// picture's texels and the display states' animation. DigGameImage runs them
// on job workers and the logic thread.
//
// Geometry: cells of 80 x 80 pixels, cols x rows cells, the grid's top-left
// at (-cols x 40, -20 - rows x 40) from the screen centre; a picture anchored
// at cell (c, r) has its centre on that cell's top-left corner, turned by
// (rotation - 4) x 45 degrees.
#include <cstddef>
#include <cstdint>

#include "tables/data_table_row.h"

struct KtRandom;

inline constexpr int32_t kDigImageMax = 10;
inline constexpr int32_t kDigImageCells = 1024;
inline constexpr int32_t kDigImageMask = 20;
inline constexpr int32_t kDigImageRotations = 8;
inline constexpr int32_t kDigImageCellPixels = 80;

// One picture of the list, as the table gave it (the texts stay the table's).
struct DigImageEntry {
  const char* name = nullptr;       // "grimsel" already replaced
  int32_t size = 0;                 // longer side in cells
  int32_t score = 0;                // not 0: the answer
  const char* parameter = nullptr;  // may be null
};

// The list from `row` to the table's end: rows whose parameter contains
// "grimbaul" are left out unless `allow_grimbaul`; a name "grimsel" becomes
// one of "grimwald", "grimvale", "grimpetta" (RandomRaw31 mod 3 on `random`).
// At most ten are taken; the count of rows left over goes to `dropped`.
int32_t BuildDigImageList(DataTableRow row, bool allow_grimbaul, KtRandom* random,
                          DigImageEntry (&list)[kDigImageMax], int32_t* dropped);

// "minigame/FOLDER/NAME.KTC" and "NAME.srd", a "%s" of the name replaced by
// the language word. False when the result does not fit `size`.
bool MakeDigImagePackageName(const char* folder, const char* name, const char* language, char* out, size_t size);
bool MakeDigImageResourceName(const char* name, const char* language, char* out, size_t size);

// One rotation of a picture: 0 empty, 1 core (an opaque pixel), 2 border (an
// empty cell beside a core cell); the picture's centre on the top-left corner
// of cell (10, 10). Weights in 1/16384 of a cell, of the pixels that are not
// dark. Bounds: the smallest column, distance from the right (19 - column),
// row and distance from the bottom of a core cell (10, 9, 10, 9 when none).
struct DigImageRotation {
  uint8_t mask[kDigImageMask][kDigImageMask];
  int32_t weight[kDigImageMask][kDigImageMask];
  int32_t bounds[4];
};

// The eight rotations of an RGBA picture of w x h pixels whose longer side is
// `size` cells. Pixels landing outside the mask (a picture over 14 cells) are
// dropped; a picture without pixels (w or h 0) is empty in every rotation.
void BuildDigImageRotations(const uint8_t* rgba, uint32_t w, uint32_t h, int32_t size,
                            DigImageRotation (&out)[kDigImageRotations]);

struct DigImagePlacement {
  int32_t rotation = 0;
  int32_t column = 0;
  int32_t row = 0;
};

// The placement of `count` pictures on a grid of cols x rows: each at random
// among the placements whose core lands on free cells (odd rotations weigh 2,
// even 1), kept only when the pictures after it can still all be placed (a
// depth-first look-ahead of at most `node_budget` placements tried for the
// picture, over all its candidates); when every candidate fails or the
// budget is spent the last one tried is taken, and a picture with no fitting placement goes
// to rotation 0 on cell (0, 0). A stamped picture occupies its core and
// border, so two pictures never touch along a cell side unless forced.
// Fills `cell_picture` (-1 none) and `cell_weight` for cols x rows cells.
// False when the grid is empty or over 1024 cells (nothing placed).
struct DigImageArrangeResult {
  DigImagePlacement placements[kDigImageMax];
  int8_t cell_picture[kDigImageCells];
  int32_t cell_weight[kDigImageCells];
  int32_t forced = 0;  // pictures placed without a look-ahead that succeeded
};
inline constexpr int64_t kDigImageNodeBudget = 5000;
bool ArrangeDigImages(int32_t cols, int32_t rows, int32_t count, const DigImageRotation (*rotations)[kDigImageRotations],
                      KtRandom* random, DigImageArrangeResult* out, int64_t node_budget = kDigImageNodeBudget);

// The screen point of the picture's centre (anchor's top-left corner).
void DigImageCentre(int32_t cols, int32_t rows, int32_t column, int32_t row, float* x, float* y);

// Whether (x, y) (from the screen centre) lies on a texel of alpha 128 or
// more of a picture of w x h texels, `size` cells long, at that centre and
// rotation. False outside its rectangle and for an empty picture.
bool DigImageHitTest(const uint8_t* rgba, uint32_t w, uint32_t h, int32_t size, int32_t rotation, float cx, float cy,
                     float x, float y);

// The display states and their fade: 0 hidden, 1 normal, 2 second-image
// pulse, 3 darkened, 4 flash, 5 dug out. One frame: the fade of the state at
// frame `*counter`, then the counter moves on (the pulse wraps at 60).
enum DigImageDisplay : int32_t {
  kDigImageHidden = 0,
  kDigImageNormal = 1,
  kDigImagePulse = 2,
  kDigImageDark = 3,
  kDigImageFlash = 4,
  kDigImageDugOut = 5,
};
void StepDigImageFade(int32_t state, int32_t* counter, float* fade);
