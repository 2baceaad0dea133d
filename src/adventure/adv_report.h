#pragma once
// AdvReport: a line the adventure screens log for the player's scripted
// input to wait on ("after" lines of an input script): logged at info level
// and handed to the input device, as the story's own commands are.
void AdvReport(const char* event);
