#pragma once
// "--trace-world": the stage's load states, its collision builds and the
// lens flares' starts, one line each on standard output, e.g.
//   stage: model/bg/HARBOUR.KTC state 7
//   stage collision: 3 strip meshes
// flushed per line. The loaded line ("state 7") is also reported to the
// input device, so a scripted press or --screenshot-on can wait for a stage
// to have loaded; the other lines are not (they come while the story waits
// on presses, and a report ends a repeated press).

// Installs the sink when `print` is set (nothing is traced otherwise).
void InstallWorldTrace(bool print);
// Takes the sink off (the game's shut-down).
void RemoveWorldTrace();
