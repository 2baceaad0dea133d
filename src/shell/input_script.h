#pragma once
// Scripted input: a small text file of timed presses that drives the game
// without a player (headless runs, end-to-end tests). One press a line:
//
//   FRAME NAME[:FRAMES] [NAME[:FRAMES] ...]    # comment
//
// FRAME is the logic frame (0 = the logic thread's first frame) the press
// begins on; each NAME is held for FRAMES logic frames (default 1), so a long
// hold repeats as a held pad button does. Names: the pad's "decide" and
// "cancel" (whatever buttons mean them), "up", "down", "left", "right", "a",
// "b", "x", "y", "lb", "rb", "stick_up", "stick_down", "rstick_left",
// "rstick_right", "start", "back", "touchpad"; the keyboard's key words
// of "config.txt" ("return", "escape", "space", "key_z", "up_arrow", ...);
// the mouse buttons "click_left", "click_right", "click_middle". Names with
// values, NAME:VALUES[:FRAMES]: the sticks "lstick:X,Y" and "rstick:X,Y"
// (-1 to 1, y grows downwards), the triggers "ltrigger:V" and "rtrigger:V"
// (0 to 1), held like pad buttons; the mouse's motion "mouse:DX,DY" (pixels),
// the cursor pointed at a place "point:X,Y" (render pixels of the 1920 x 1080
// screen) and the wheel's "wheel:N" (notches, positive away from the player),
// made on each frame of the press. Keys and mouse input reach the game at their
// logic frame, as pad buttons do, however fast or slowly the window thread
// draws.
// Blank lines and text after '#' are ignored.
//
// A line can wait for the game's state instead of a frame:
//
//   after "TEXT" FRAME[/EVERY] NAME[:FRAMES] ...
//
// The presses begin FRAME logic frames after the game reports an event whose
// line contains TEXT (the events: "mode 0 (logo) -> 1 (title)" when a mode begins, and
// each story command as "--trace-script" prints it). The keyed lines take
// their events in order, each a later event than the line before it. With
// "/EVERY" the presses come again every EVERY frames until the game reports
// an event after the first of them was made (pad buttons, axes, keys and
// clicks; not the mouse's motion, pointing or wheel): a press that
// lands while the game cannot take it yet is simply made again, and the
// commands that run on right after TEXT's, before any press, do not stop it.
#include <string>
#include <string_view>
#include <vector>

#include "platform/input_device.h"

// The presses of a script, in line order; false and "LINE: what is wrong"
// (the first fault) when the text is not a script.
bool ParseInputScript(std::string_view text, std::vector<platform::ScriptedPress>* presses, std::string* error);

// Reads and parses the file; the error names the file ("PATH:LINE: ...").
bool LoadInputScript(const char* path, std::vector<platform::ScriptedPress>* presses, std::string* error);
