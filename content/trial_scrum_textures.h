#pragma once
// The scrum debate's pictures, for make_flash_textures
// (content/flash/trial/t_scm_*.txt, t_scrum_*.txt and content/flash/event/t_scrum_*.txt):
//   t_scm_chara_pl_l.srd, _r.srd     a statement's plate, its portrait's stand-in, its lit glow
//   t_scm_topic.srd, t_scm_topic_fl.srd  the topic's panel and the topic frame's band
//   t_scm_team_pl_l.srd, _r.srd      the sides' name plates
//   t_scm_jet_ef_l.srd, _r.srd       the sides' glows at the screen's edges
//   t_scm_chara_cursor_r.srd, t_scm_chara_speak_l.srd, _r.srd  the cursor and speaker marks
//   t_scm_voice_num.srd              a light's base and its light
//   t_scrum_start.srd, t_scrum_push_cutin.srd  the start and climax bands
//   t_scrum_push.srd                 the push ring, then the 34 buttons of the push table
//   t_scrum_push_ok.srd, t_scrum_push_miss.srd, t_scrum_check.srd  the marks
// and the picture packages the screen loads by the chapter and the speakers,
// one texture.srd a folder under scm_program/ that the build packs as
// flash/trial/program/<folder>/<name>.ktc:
//   t_scm_topic/t_scm_topic_tx_000_US, t_scm_topic_a/t_scm_topic_tx_grw_000_US_DXT1,
//   t_scm_topic_a/t_scm_topic_loop_tx_000_US_DXT1, t_scm_topic_a/t_scm_topic_loop_tx_grw_000_US_DXT1
//                                    chapter 1's topic words, their glow, the frame's loop and its glow
//   t_scm_chara_pl_l/t_scm_chara_pl_l_NNN, t_scm_chara_pl_r/t_scm_chara_pl_r_NNN
//                                    the portraits of characters 0-16 facing right and left
#include <vector>

#include "trial_hud_textures.h"

std::vector<TrialHudContainer> TrialScrumContainers();
