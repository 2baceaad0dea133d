#pragma once
// WeakSpotMarkers: points the trial HUD at up to three weak spots of a
// board (the nonstop debate's and the rebuttal showdown's). Each weak spot on
// the screen takes a free marker, which is shown, then moved with its
// statement each frame; when the spot leaves the screen or the statement
// goes, the marker is hidden and free again.
#include <cstdint>

#include "trial/statement_board.h"

class WeakSpotMarkers {
 public:
  static constexpr int32_t kMarkers = 3;
  // The HUD's effect types for a marker.
  static constexpr int32_t kShow = 8, kMove = 9, kHide = 10;

  struct Marker {
    int32_t index = 0;
    int32_t enabled = 0;
    int32_t slot = -1;
    int32_t shown = 0;
    int32_t camera = 0;
    float x = 0.0f, y = 0.0f;
    float reportedX = 0.0f, reportedY = 0.0f;
  };

  explicit WeakSpotMarkers(StatementBoard* board = nullptr);
  void SetBoard(StatementBoard* statements) { board = statements; }
  void SetEnabled(int32_t flag);
  // Once per logic frame, after the board's step; the HUD calls go to the board's host.
  void Update();

  // Fields, in the game's order.
  int32_t enabled = 0;
  Marker markers[kMarkers];
  StatementBoard* board = nullptr;

 private:
  bool _Held(int32_t slot) const;
  void _Report(Marker& marker, int32_t type);
};
