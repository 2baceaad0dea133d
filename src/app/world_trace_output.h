#pragma once
// "--trace-world": the stage's load states, its collision builds and the
// lens flares' starts, one line each on standard output, e.g.
//   stage: model/bg/HARBOUR.KTC state 7
//   stage collision: 3 strip meshes
// flushed per line. With scripted input or --screenshot-on the same lines go
// to the input device (printed or not), so a press or a picture can wait
// for a stage to have loaded.

// Installs the sink when `print` is set or the input device takes reports;
// a second call changes only `print`.
void InstallWorldTrace(bool print);
// Takes the sink off (the game's shut-down).
void RemoveWorldTrace();
