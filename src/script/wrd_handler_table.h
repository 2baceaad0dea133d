#pragma once
// The story commands' handler table: 76 entries indexed by the opcode's low
// byte. Each command file supplies the entries of its own commands as a list;
// the table applies the lists in the order of kWrdCommandFiles
// (wrd_handler_table.cpp), a later entry replacing an earlier one. The first
// list gives every command a do-nothing handler (wrd_pending_commands.cpp), so
// a command file that takes over commands only adds its list there.
#include <cstddef>
#include <cstdint>

#include "script/wrd_interpreter.h"

struct WrdHandlerEntry {
  uint8_t op;  // opcode low byte
  WrdHandler handler;
};

struct WrdHandlerList {
  const WrdHandlerEntry* entries = nullptr;
  size_t count = 0;
};

// The lists of the command files.
// Commands that later work takes over: consume their arguments and go on or
// end by the command table's run column; IFF and IFW skip their condition lists.
WrdHandlerList WrdPendingCommandHandlers();
// The markers the interpreter runs itself (CAS, CLR, RET, LAB, MSC, LOG, ENT,
// CED; 0x43-0x45 have no handler).
WrdHandlerList WrdInterpreterCommandHandlers();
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

// The table every interpreter starts with (built once).
WrdHandler WrdGetDefaultHandler(uint32_t op);
