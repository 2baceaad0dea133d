#include "trial_minigames/dig_game_image_arrange.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "kernel/random.h"
#include "trial_minigames/imagination_table.h"

namespace {

constexpr const char* kGrimNames[3] = {"grimwald", "grimvale", "grimpetta"};
constexpr float kPi = 3.14159265358979323846f;
constexpr int32_t kCentre = kDigImageMask / 2;

float Angle(int32_t rotation) { return float(rotation - 4) * (kPi / 4.0f); }

// Each "%s" of `name` replaced by the language word.
std::string WithLanguage(const char* name, const char* language) {
  std::string out;
  for (const char* p = name; *p != '\0'; ++p) {
    if (p[0] == '%' && p[1] == 's') {
      out += language != nullptr ? language : "";
      ++p;
    } else {
      out += *p;
    }
  }
  return out;
}

// The search over occupancy layers of cols x rows bytes, one per depth, so
// that backtracking needs no undo.
class Placer {
 public:
  Placer(int32_t cols, int32_t rows, int32_t count, const DigImageRotation (*rotations)[kDigImageRotations],
         int64_t budget)
      : cols_(cols), rows_(rows), count_(count), rotations_(rotations), budget_(budget),
        layers_(size_t(count + 1) * size_t(cols * rows), 0), cores_(size_t(count) * kDigImageRotations) {
    // The core cells of each mask as offsets from the anchor: a fit test
    // looks at those few cells, not at the whole 20 x 20 mask.
    for (int32_t a = 0; a < count; ++a) {
      for (int32_t t = 0; t < kDigImageRotations; ++t) {
        std::vector<Offset>& cells = cores_[size_t(a) * kDigImageRotations + t];
        for (int32_t y = 0; y < kDigImageMask; ++y) {
          for (int32_t x = 0; x < kDigImageMask; ++x) {
            if (rotations[a][t].mask[y][x] == 1) cells.push_back({x - kCentre, y - kCentre});
          }
        }
      }
    }
  }

  uint8_t* Layer(int32_t a) { return layers_.data() + size_t(a) * size_t(cols_ * rows_); }

  bool Fits(const uint8_t* layer, int32_t a, int32_t t, int32_t k, int32_t j) const {
    for (const Offset& o : cores_[size_t(a) * kDigImageRotations + t]) {
      const int32_t c = k + o.x, w = j + o.y;
      if (c < 0 || c >= cols_ || w < 0 || w >= rows_ || layer[c + w * cols_] != 0) return false;
    }
    return true;
  }
  // `to` = `from` with the placement's core and border marked.
  void Stamp(const uint8_t* from, uint8_t* to, const DigImageRotation& r, int32_t k, int32_t j) const {
    if (from != to) std::memcpy(to, from, size_t(cols_ * rows_));
    for (int32_t y = 0; y < kDigImageMask; ++y) {
      for (int32_t x = 0; x < kDigImageMask; ++x) {
        if (r.mask[y][x] == 0) continue;
        const int32_t c = k + x - kCentre, w = j + y - kCentre;
        if (c >= 0 && c < cols_ && w >= 0 && w < rows_) to[c + w * cols_] = 1;
      }
    }
  }
  // The anchors that keep every core cell inside the grid.
  void Range(const DigImageRotation& r, int32_t* k0, int32_t* k1, int32_t* j0, int32_t* j1) const {
    *k0 = kCentre - r.bounds[0];
    *k1 = cols_ - 11 + r.bounds[1];
    *j0 = kCentre - r.bounds[2];
    *j1 = rows_ - 11 + r.bounds[3];
  }
  // Whether picture b has any fitting placement on `layer`.
  bool AnyFit(const uint8_t* layer, int32_t b) const {
    for (int32_t t = 0; t < kDigImageRotations; ++t) {
      const DigImageRotation& r = rotations_[b][t];
      int32_t k0, k1, j0, j1;
      Range(r, &k0, &k1, &j0, &j1);
      for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t k = k0; k <= k1; ++k) {
          if (Fits(layer, b, t, k, j)) return true;
        }
      }
    }
    return false;
  }
  // Every picture from b on still has somewhere to go on `layer` (a dead end
  // found before the search walks into it).
  bool RestHasRoom(const uint8_t* layer, int32_t b) const {
    for (int32_t c = b; c < count_; ++c) {
      if (!AnyFit(layer, c)) return false;
    }
    return true;
  }
  // Whether pictures b .. count - 1 can all be placed on layer b, first fit in
  // order; false too once the budget is spent.
  bool PlaceRest(int32_t b) {
    if (b >= count_) return true;
    for (int32_t t = 0; t < kDigImageRotations; ++t) {
      const DigImageRotation& r = rotations_[b][t];
      int32_t k0, k1, j0, j1;
      Range(r, &k0, &k1, &j0, &j1);
      for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t k = k0; k <= k1; ++k) {
          if (!Fits(Layer(b), b, t, k, j)) continue;
          if (--nodes_ < 0) return false;
          Stamp(Layer(b), Layer(b + 1), r, k, j);
          if (!RestHasRoom(Layer(b + 1), b + 1)) continue;
          if (PlaceRest(b + 1)) return true;
          if (nodes_ < 0) return false;
        }
      }
    }
    return false;
  }
  void ResetBudget() { nodes_ = budget_; }
  bool BudgetSpent() const { return nodes_ < 0; }

 private:
  int32_t cols_, rows_, count_;
  const DigImageRotation (*rotations_)[kDigImageRotations];
  int64_t budget_;
  int64_t nodes_ = 0;
  std::vector<uint8_t> layers_;
  struct Offset {
    int32_t x, y;
  };
  std::vector<std::vector<Offset>> cores_;
};

}  // namespace

int32_t BuildDigImageList(DataTableRow row, bool allow_grimbaul, KtRandom* random,
                          DigImageEntry (&list)[kDigImageMax], int32_t* dropped) {
  int32_t count = 0, left_over = 0;
  for (; row.IsValid(); row.Next()) {
    const char* parameter = DigGameImageTable::GetParameter(row);
    if (parameter != nullptr && std::strstr(parameter, "grimbaul") != nullptr && !allow_grimbaul) continue;
    if (count == kDigImageMax) {
      ++left_over;
      continue;
    }
    DigImageEntry& e = list[count++];
    e.name = DigGameImageTable::GetName(row);
    if (e.name != nullptr && std::strcmp(e.name, "grimsel") == 0) {
      e.name = kGrimNames[uint32_t(random != nullptr ? RandomRaw31(random) : RandomRaw31()) % 3u];
    }
    e.size = DigGameImageTable::GetSize(row);
    e.score = DigGameImageTable::GetScore(row);
    e.parameter = parameter;
  }
  if (dropped != nullptr) *dropped = left_over;
  return count;
}

bool MakeDigImagePackageName(const char* folder, const char* name, const char* language, char* out, size_t size) {
  const int n = std::snprintf(out, size, "minigame/%s/%s.KTC", folder != nullptr ? folder : "",
                              WithLanguage(name != nullptr ? name : "", language).c_str());
  return n >= 0 && size_t(n) < size;
}

bool MakeDigImageResourceName(const char* name, const char* language, char* out, size_t size) {
  const int n = std::snprintf(out, size, "%s.srd", WithLanguage(name != nullptr ? name : "", language).c_str());
  return n >= 0 && size_t(n) < size;
}

void BuildDigImageRotations(const uint8_t* rgba, uint32_t w, uint32_t h, int32_t size,
                            DigImageRotation (&out)[kDigImageRotations]) {
  for (int32_t t = 0; t < kDigImageRotations; ++t) {
    DigImageRotation& r = out[t];
    std::memset(r.mask, 0, sizeof(r.mask));
    std::memset(r.weight, 0, sizeof(r.weight));
    int32_t counts[kDigImageMask][kDigImageMask] = {};
    // Without pixels there is nothing to divide by: an empty picture.
    if (rgba != nullptr && w > 0 && h > 0) {
      const float s = float(size) / float(w > h ? w : h);
      const float cs = std::cos(Angle(t)), sn = std::sin(Angle(t));
      for (uint32_t py = 0; py < h; ++py) {
        for (uint32_t px = 0; px < w; ++px) {
          const uint8_t* p = rgba + (size_t(py) * w + px) * 4;
          if (p[3] < 128) continue;
          const float dx = float(px) - float(w) / 2.0f, dy = float(py) - float(h) / 2.0f;
          const int32_t mx = int32_t(s * (cs * dx - sn * dy) + float(kCentre));
          const int32_t my = int32_t(s * (sn * dx + cs * dy) + float(kCentre));
          // Over 14 cells a picture reaches past the mask: those pixels are dropped.
          if (mx < 0 || mx >= kDigImageMask || my < 0 || my >= kDigImageMask) continue;
          r.mask[my][mx] = 1;
          if (p[0] >= 40 || p[1] >= 40 || p[2] >= 40) ++counts[my][mx];
        }
      }
      for (int32_t y = 0; y < kDigImageMask; ++y) {
        for (int32_t x = 0; x < kDigImageMask; ++x) r.weight[y][x] = int32_t(float(counts[y][x]) * s * s * 16384.0f);
      }
    }
    for (int32_t y = 0; y < kDigImageMask; ++y) {
      for (int32_t x = 0; x < kDigImageMask; ++x) {
        if (r.mask[y][x] != 0) continue;
        const bool beside = (x > 0 && r.mask[y][x - 1] == 1) || (x < kDigImageMask - 1 && r.mask[y][x + 1] == 1) ||
                            (y > 0 && r.mask[y - 1][x] == 1) || (y < kDigImageMask - 1 && r.mask[y + 1][x] == 1);
        if (beside) r.mask[y][x] = 2;
      }
    }
    r.bounds[0] = 10;
    r.bounds[1] = 9;
    r.bounds[2] = 10;
    r.bounds[3] = 9;
    for (int32_t y = 0; y < kDigImageMask; ++y) {
      for (int32_t x = 0; x < kDigImageMask; ++x) {
        if (r.mask[y][x] != 1) continue;
        if (x < r.bounds[0]) r.bounds[0] = x;
        if (kDigImageMask - 1 - x < r.bounds[1]) r.bounds[1] = kDigImageMask - 1 - x;
        if (y < r.bounds[2]) r.bounds[2] = y;
        if (kDigImageMask - 1 - y < r.bounds[3]) r.bounds[3] = kDigImageMask - 1 - y;
      }
    }
  }
}

bool ArrangeDigImages(int32_t cols, int32_t rows, int32_t count, const DigImageRotation (*rotations)[kDigImageRotations],
                      KtRandom* random, DigImageArrangeResult* out, int64_t node_budget) {
  std::memset(out->cell_picture, -1, sizeof(out->cell_picture));
  std::memset(out->cell_weight, 0, sizeof(out->cell_weight));
  out->forced = 0;
  for (DigImagePlacement& p : out->placements) p = DigImagePlacement{};
  if (cols <= 0 || rows <= 0 || cols * rows > kDigImageCells) return false;
  if (count > kDigImageMax) count = kDigImageMax;
  if (count <= 0) return true;
  Placer placer(cols, rows, count, rotations, node_budget);
  struct Candidate {
    int32_t t, k, j, weight;
  };
  std::vector<Candidate> candidates;
  for (int32_t a = 0; a < count; ++a) {
    candidates.clear();
    int64_t total = 0;
    for (int32_t t = 0; t < kDigImageRotations; ++t) {
      const DigImageRotation& r = rotations[a][t];
      int32_t k0, k1, j0, j1;
      placer.Range(r, &k0, &k1, &j0, &j1);
      for (int32_t j = j0; j <= j1; ++j) {
        for (int32_t k = k0; k <= k1; ++k) {
          if (!placer.Fits(placer.Layer(a), a, t, k, j)) continue;
          const int32_t weight = (t & 1) != 0 ? 2 : 1;
          candidates.push_back({t, k, j, weight});
          total += weight;
        }
      }
    }
    DigImagePlacement chosen;
    // One budget for the look-ahead of this picture, whatever the candidates.
    placer.ResetBudget();
    if (total == 0) {
      ++out->forced;  // nothing fits: rotation 0 on cell (0, 0)
    } else {
      for (;;) {
        int64_t d = int64_t(uint32_t(RandomRaw31(random))) % total;
        Candidate* pick = nullptr;
        for (Candidate& c : candidates) {
          if (d < c.weight) {
            pick = &c;
            break;
          }
          d -= c.weight;
        }
        chosen = {pick->t, pick->k, pick->j};
        if (a == count - 1) break;
        placer.Stamp(placer.Layer(a), placer.Layer(a + 1), rotations[a][pick->t], pick->k, pick->j);
        if (placer.RestHasRoom(placer.Layer(a + 1), a + 1) && placer.PlaceRest(a + 1)) break;
        total -= pick->weight;
        pick->weight = 0;
        if (total <= 0 || placer.BudgetSpent()) {
          ++out->forced;  // every candidate failed the look-ahead, or its budget is spent: the last one tried
          break;
        }
      }
    }
    out->placements[a] = chosen;
    const DigImageRotation& r = rotations[a][chosen.rotation];
    placer.Stamp(placer.Layer(a), placer.Layer(a + 1), r, chosen.column, chosen.row);
    for (int32_t y = 0; y < kDigImageMask; ++y) {
      for (int32_t x = 0; x < kDigImageMask; ++x) {
        if (r.mask[y][x] != 1) continue;
        const int32_t c = chosen.column + x - kCentre, w = chosen.row + y - kCentre;
        if (c < 0 || c >= cols || w < 0 || w >= rows) continue;
        out->cell_picture[c + w * cols] = int8_t(a);
        out->cell_weight[c + w * cols] = r.weight[y][x];
      }
    }
  }
  return true;
}

void DigImageCentre(int32_t cols, int32_t rows, int32_t column, int32_t row, float* x, float* y) {
  *x = float(-cols * 40 + kDigImageCellPixels * column);
  *y = float(-20 - rows * 40 + kDigImageCellPixels * row);
}

bool DigImageHitTest(const uint8_t* rgba, uint32_t w, uint32_t h, int32_t size, int32_t rotation, float cx, float cy,
                     float x, float y) {
  if (rgba == nullptr || w == 0 || h == 0 || size <= 0) return false;
  const float s = float(size) / float(w > h ? w : h);
  const float cs = std::cos(Angle(rotation)), sn = std::sin(Angle(rotation));
  const float dx = x - cx, dy = y - cy;
  const float u = (dx * cs + dy * sn) / (float(w) * s * kDigImageCellPixels) + 0.5f;
  const float v = (dy * cs - dx * sn) / (float(h) * s * kDigImageCellPixels) + 0.5f;
  if (!(u >= 0.0f) || !(v >= 0.0f)) return false;
  const float fc = u * float(w), fr = v * float(h);
  if (fc >= float(w) || fr >= float(h)) return false;
  const uint32_t column = uint32_t(fc), row = uint32_t(fr);
  return rgba[(size_t(row) * w + column) * 4 + 3] >= 128;
}

void StepDigImageFade(int32_t state, int32_t* counter, float* fade) {
  constexpr int32_t kEnd = 60;
  const int32_t n = *counter;
  switch (state) {
    case kDigImagePulse:
      if (n >= kEnd) {
        *counter = 0;
        *fade = 0.0f;
        return;
      }
      *fade = n < 30 ? float(n + 1) / 30.0f * 0.5f : 0.5f - float(n - 29) / 30.0f * 0.5f;
      break;
    case kDigImageDark:
      *fade = n < kEnd ? float(n + 1) / 60.0f * 0.5f : 0.5f;
      break;
    case kDigImageFlash:
      *fade = n < 20 ? float(n + 1) / 20.0f : n < 40 ? 1.0f : n < kEnd ? 1.0f - float(n - 39) / 20.0f : 0.0f;
      break;
    default:
      break;
  }
  if (*counter < kEnd) ++*counter;
}
