#pragma once
// The game's handler table: the machine's own lists (script_vm/
// wrd_machine_handlers.h: every command's stand-in, then the markers the
// interpreter runs itself), then the entries of each command file, applied in
// the order of kWrdCommandFiles (wrd_handler_table.cpp), a later entry
// replacing an earlier one. A command file that takes over commands only adds
// its list there.
#include "script_vm/wrd_machine_handlers.h"

// The lists of the command files.
// FLG, IFF, WRK, IFW, SWI, JMP, JMN, LBN, SUB, RTS, END, KEY (wrd_flow_commands.cpp).
WrdHandlerList WrdFlowCommandHandlers();
// CHR, POS, EAI, ICO, ADF, SZM, SPT, SPW, HUM (wrd_chara_*.cpp).
WrdHandlerList WrdCharaCommandHandlers();
// CHN, LOC, BTN, WIN, FON (wrd_message_commands.cpp).
WrdHandlerList WrdMessageCommandHandlers();
// Chk (wrd_choice_commands.cpp).
WrdHandlerList WrdChoiceCommandHandlers();
// MOD, the mode-switch command (wrd_mode_commands.cpp).
WrdHandlerList WrdModeCommandHandlers();

// BGM, SE, JIN, VOI, VIB (wrd_sound_commands.cpp).
WrdHandlerList WrdSoundCommandHandlers();
// MAP, ARE, MPF (wrd_map_commands.cpp).
WrdHandlerList WrdMapCommandHandlers();
// BGD, BGO, OBJ, MVP, COL, PAL (wrd_stage_commands.cpp).
WrdHandlerList WrdStageCommandHandlers();
// MOV, FIL, PVI, EXP, MTA (wrd_movie_commands.cpp).
WrdHandlerList WrdMovieCommandHandlers();
// FDS, CRF, PST, CAP, FLS, FLM, CUT, FLA (wrd_screen_commands.cpp).
WrdHandlerList WrdScreenCommandHandlers();
// Camera and light commands (wrd_camera_commands.cpp); kinema and truth-bullet
// commands (wrd_kinema_commands.cpp).
WrdHandlerList WrdCameraCommandHandlers();
WrdHandlerList WrdKinemaCommandHandlers();

// The table the story's interpreter runs (built once).
const WrdHandlerTable& WrdGameHandlerTable();
