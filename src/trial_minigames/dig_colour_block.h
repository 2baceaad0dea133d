#pragma once
// The dig grid's colouring, one block at a time: a block of at most 6 x 6
// cells gets nearly equal numbers of each colour and no three equal colours
// in a line of the block. The grid is cut into blocks of colour count x
// colour count cells (the last ones of a row or band narrower or lower);
// runs across block borders are not looked at.
#include <cstdint>

struct KtRandom;

struct PannelColourBlock {
  static constexpr int32_t kMaxEdge = 6;
  static constexpr int32_t kMaxCells = kMaxEdge * kMaxEdge;
  static constexpr int32_t kMaxColours = 6;

  int32_t width = 0;
  int32_t height = 0;
  int32_t colour_count = 0;
  int32_t quota[kMaxColours] = {};
  int32_t cells[kMaxCells] = {};  // row-major, -1 for empty
};

// Quota of colour i: floor((i + 1) n / K) - floor(i n / K), so every colour
// occurs floor(n / K) or ceil(n / K) times (8 cells of 6 colours: 1 1 2 1 1 2).
void ComputeDigColourQuotas(PannelColourBlock* block);

// Fills the block colour by colour (0 first), each colour's cells in
// increasing order, every cell chosen at random among those that keep the
// block completable without three in a line. A step without any such cell
// takes the first empty cell at or after its position (the block then may
// hold a run). False for a block outside 1-6 x 1-6 or a colour count outside 1-6.
bool ArrangeDigColourBlock(PannelColourBlock* block, KtRandom* random);

// Colours a grid of cols x rows (row-major, `colours` of cols x rows entries)
// block by block. False, with nothing written, for a colour count outside 1-6
// or an empty grid.
bool ArrangeDigGridColours(int32_t cols, int32_t rows, int32_t colour_count, KtRandom* random, int32_t* colours);
