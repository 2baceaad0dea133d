#include "trial_minigames/dig_colour_block.h"

#include <cstddef>
#include <unordered_map>

#include "kernel/random.h"

namespace {

using Block = PannelColourBlock;

// Whether colour k at `cell` would make three or more equal colours in a row
// or column of the block; empty cells break runs.
bool MakesRun(const Block& b, int32_t cell, int32_t k) {
  const int32_t x = cell % b.width, y = cell / b.width;
  int32_t run = 1;
  for (int32_t i = x - 1; i >= 0 && b.cells[y * b.width + i] == k; --i) ++run;
  for (int32_t i = x + 1; i < b.width && b.cells[y * b.width + i] == k; ++i) ++run;
  if (run >= 3) return true;
  run = 1;
  for (int32_t j = y - 1; j >= 0 && b.cells[j * b.width + x] == k; --j) ++run;
  for (int32_t j = y + 1; j < b.height && b.cells[j * b.width + x] == k; ++j) ++run;
  return run >= 3;
}

// What the completion search remembers within one block: whether colours
// k.. can fill exactly a set of empty cells. Earlier colours only block
// cells, so that answer holds whatever they are; it keeps the search from
// exploring the same later colours again and again. (Remembering every
// state within a colour as well costs more in hashing than it saves.)
struct Search {
  Block& b;
  std::unordered_map<uint64_t, bool> filled;

  uint64_t EmptyMask() const {
    uint64_t mask = 0;
    for (int32_t cell = 0; cell < b.width * b.height; ++cell)
      if (b.cells[cell] == -1) mask |= uint64_t{1} << cell;
    return mask;
  }

  // Whether `left` more cells of colour k from `start` on, and then every
  // later colour's whole quota from cell 0, can still be placed under the run
  // rule. Depth first in increasing cell order; the block comes back unchanged.
  bool CanComplete(int32_t k, int32_t left, int32_t start) {
    if (left == 0) {
      if (k + 1 >= b.colour_count) return true;
      const uint64_t key = EmptyMask() | uint64_t(k + 1) << 40;
      if (const auto known = filled.find(key); known != filled.end()) return known->second;
      const bool done = CanComplete(k + 1, b.quota[k + 1], 0);
      filled.emplace(key, done);
      return done;
    }
    const int32_t n = b.width * b.height;
    int32_t room = 0;
    for (int32_t cell = start; cell < n; ++cell) room += b.cells[cell] == -1;
    for (int32_t cell = start; cell < n && room >= left; ++cell) {
      if (b.cells[cell] != -1) continue;
      --room;
      if (MakesRun(b, cell, k)) continue;
      b.cells[cell] = k;
      const bool done = CanComplete(k, left - 1, cell + 1);
      b.cells[cell] = -1;
      if (done) return true;
    }
    return false;
  }
};

}  // namespace

void ComputeDigColourQuotas(PannelColourBlock* block) {
  const int32_t n = block->width * block->height, k = block->colour_count;
  for (int32_t i = 0; i < Block::kMaxColours; ++i) block->quota[i] = i < k ? (i + 1) * n / k - i * n / k : 0;
}

bool ArrangeDigColourBlock(PannelColourBlock* block, KtRandom* random) {
  Block& b = *block;
  if (b.width < 1 || b.width > Block::kMaxEdge || b.height < 1 || b.height > Block::kMaxEdge || b.colour_count < 1 ||
      b.colour_count > Block::kMaxColours)
    return false;
  const int32_t n = b.width * b.height;
  for (int32_t i = 0; i < Block::kMaxCells; ++i) b.cells[i] = -1;
  ComputeDigColourQuotas(block);
  Search search{b, {}};
  for (int32_t k = 0; k < b.colour_count; ++k) {
    int32_t position = 0;
    for (int32_t placed = 0; placed < b.quota[k]; ++placed) {
      const int32_t left = b.quota[k] - placed - 1;
      int32_t candidates[Block::kMaxCells];
      int32_t count = 0;
      int32_t first_empty = -1;
      for (int32_t cell = position; cell < n; ++cell) {
        if (b.cells[cell] != -1) continue;
        if (first_empty < 0) first_empty = cell;
        if (MakesRun(b, cell, k)) continue;
        b.cells[cell] = k;
        if (search.CanComplete(k, left, cell + 1)) candidates[count++] = cell;
        b.cells[cell] = -1;
      }
      // No candidate: the modulo would divide by zero; the first empty cell keeps the quota.
      int32_t chosen = count > 0 ? candidates[RandomRaw31(random) % count] : first_empty;
      if (chosen < 0) {
        for (int32_t cell = 0; cell < n && chosen < 0; ++cell)
          if (b.cells[cell] == -1) chosen = cell;
        if (chosen < 0) return true;  // every cell is taken (cannot happen with exact quotas)
      }
      b.cells[chosen] = k;
      position = chosen + 1;
    }
  }
  return true;
}

bool ArrangeDigGridColours(int32_t cols, int32_t rows, int32_t colour_count, KtRandom* random, int32_t* colours) {
  if (cols < 1 || rows < 1 || colour_count < 1 || colour_count > Block::kMaxColours) return false;
  const int32_t edge = colour_count;
  for (int32_t band = 0; band < rows; band += edge) {
    for (int32_t column = 0; column < cols; column += edge) {
      Block block;
      block.width = cols - column < edge ? cols - column : edge;
      block.height = rows - band < edge ? rows - band : edge;
      block.colour_count = colour_count;
      ArrangeDigColourBlock(&block, random);
      for (int32_t y = 0; y < block.height; ++y)
        for (int32_t x = 0; x < block.width; ++x)
          colours[(band + y) * cols + column + x] = block.cells[y * block.width + x];
    }
  }
  return true;
}
