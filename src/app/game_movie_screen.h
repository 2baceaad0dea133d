#pragma once
// Plugs the game's screen and the FFmpeg decoder into the movies (media/game_movie.h).
void InstallGameMovies();
