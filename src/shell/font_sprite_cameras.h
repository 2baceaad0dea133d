#pragma once
// The font sprites' window onto the game's views (text/game_font_sprite_cameras.h):
// field of view and clips from the game server's views, the view matrices
// captured this frame (view_matrix_sets.h). Installed once at start-up.
void InstallFontSpriteCameras();
