#pragma once
// The trial status display's, the bullet cylinder's and the conversation window's pictures, for
// make_flash_textures: the texture lists of their flash packages
// (content/flash/trial/t_status_*.txt, t_time*.txt, t_gun*.txt, t_ktdm_*.txt,
// t_speaker_US.txt, t_kaiwa_*.txt, t_next_US.txt). The display gives most children their pictures by
// name, so each list holds its pictures under the names it asks for; the
// movies' own texture slots take the first ones.
//   t_status_base.srd    the panels "t_status_base_both.png" / "_one.png",
//                        the gauge tracks "t_status_base_heart5.png" /
//                        "t_status_base_star5.png", the caption "t_status_tx_US.png",
//                        the tracks of 7 and 10 ("t_status_base_heart7.png" ...)
//   t_status_heart5.srd  the heart, also t_status_heart7.srd and _heart10.srd;
//   t_status_star5.srd   the star, also t_status_star7.srd and _star10.srd
//   t_status_damage.srd  the flash "t_status_damage_org.png" and its lie look
//   t_time.srd           "t_time_num_000.png" ... "_009.png", the speed icons
//                        "t_time_ico_play.png" / "_slow" / "_ff", the panels
//                        "t_time_base_s_000.png" and "t_time_base_l_000.png"
//   t_time_plus.srd      the plus mark
//   t_speaker.srd        the plate "t_speaker_base_000.png", the marks, and
//                        the speakers' names "t_speaker_tx_NNN_US.png" (their
//                        numbers: the sample has no lettering of its own)
//   t_gun_cylinder.srd   the cylinder's disc and chamber ring
//   t_gun.srd            the gun: body, icon, arrow, stripe, particle,
//                        button, down arrow, spares, the stock icons at entries 18
//                        (chambered) and 19, the stripes by name
//                        "t_gun_stripe_nonstop.png" / "_uso" / "_panic" / "_scram"
//   t_ktdm_*.srd, t_kettei.srd, t_bullet_in_*.srd  a panel each
//   t_kaiwa_fl.srd, t_kaiwa_pl*.srd, t_next.srd, t_kaiwa_chara.srd  the
//                        conversation window's frame, plates, next mark and
//                        character panel
#include <string>
#include <utility>
#include <vector>

#include "sdf_canvas.h"

struct TrialHudContainer {
  std::string file;
  std::vector<std::pair<std::string, sdf::Canvas>> pictures;
};

std::vector<TrialHudContainer> TrialHudContainers();
