#pragma once
// BulletCylinderRows: the rows a cylinder turns over, as BulletCylinderTurn
// drives them: the debate's bullets in their rows, how many show, the row
// under the cursor and how far the rows stand open. The debates' wheel
// (TruthBulletList) and the rebuttal's swords (BulletPlateList) are the two.
#include <cstdint>

class BulletCylinderRows {
 public:
  virtual ~BulletCylinderRows() = default;
  virtual void SetRow(int32_t /*row*/, int32_t /*bullet*/, int32_t /*order*/) {}
  virtual void SetVisibleCount(int32_t /*n*/) {}
  virtual void SetCursor(int32_t /*cursor*/) {}
  virtual void SetOpenPercent(int32_t /*percent*/) {}
};
