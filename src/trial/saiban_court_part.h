#pragma once
// A standing part of the courtroom that the trial manager owns and steps once
// a logic frame (the stands, the ring, the debates, the statement board, the
// selections).
class SaibanCourtPart {
 public:
  virtual ~SaibanCourtPart() = default;
  virtual void Update() {}
};
