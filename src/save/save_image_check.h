#pragma once
// The load check of a save image. A save file carries no checksum, so a
// loaded image is taken only when every value that the game later uses as an
// array index, a loop bound or a table choice lies in its range: the format
// version, the options and flags, the capped counters and currencies, the
// indexes into the image's own arrays, the two backlog rings (their headers
// and a walk of their records) and the two story-script states (state number,
// version, call depth, scene kind, package states, the counts they hold and
// their names, which must end inside their fields).
//
// What it cannot see, it leaves to its user: a program counter against its
// script's code length (the script runtime checks it when it rebuilds the
// readers), save numbers against the data tables, the bonus modes' block.
#include <string>

struct SaveImage;
struct SaveSlotHeader;

// True when the image may be used. Otherwise false, and `reason` (when not
// null) says in one line what is refused, for example
// "item count of save number 12 is 1000, above 999".
// The option values that have caps (the three volumes, cursor speed, text
// speed) are not checked here: ClampSaveOptions brings them into range.
bool CheckSaveImage(const SaveImage& image, std::string* reason);

// Clamps the volumes (0-10), the cursor speed (1-5) and the text speed (1-10)
// of a loaded image. Returns "" when all were in range, else one line of the
// changes ("BGM volume 11 -> 10, cursor speed 0 -> 1") for the caller's log.
std::string ClampSaveOptions(SaveImage* image);

// The slot header of a save file against its image (the file's only
// redundancy): the chapter, the save point, the medals and the play time are
// the image's, and the date and the play time's minutes and seconds lie in
// their ranges. A save damaged in either part shows so. The header's texts
// are only shown, by readers that stop at their fields' ends: how they end
// and what follows them is left alone.
// False with one line in `reason` ("the slot header's medals are 40, the save
// image's 12"), as CheckSaveImage.
bool CheckSaveSlotHeader(const SaveSlotHeader& header, const SaveImage& image, std::string* reason);
