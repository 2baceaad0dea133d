#!/usr/bin/env python3
"""Writes shader_list.txt, the list of the engine's built-in shaders, from their
names: a shader's name says what it computes, so the switches its source is
compiled with and its input and output elements follow from the name.

  src/resource/builtin_shaders/make_shader_list.py

Run it after changing the naming rules below; the build reads the list it
writes (one shader a line, see the header of shader_list.txt)."""

import os
import sys

sys.dont_write_bytecode = True

VERTEX = """n_n_p_p n_n_pc_pc n_n_pt_pt n_n_pct_pct n_c_p_pc n_c_pt_pct n_z_pc_pc n_z_pt_pt n_z_pct_pct
n_cz_p_pc n_cz_pt_pct l_l_pc_pc l_l_pt_pt l_l_pct_pct l_lc_p_pc l_lc_pt_pct l_lz_pc_pc l_lz_pt_pt
l_lz_pct_pct l_lcz_p_pc l_lcz_pt_pct v2n_n_p_p v2n_n_pc_pc v2n_n_pt_pt v2n_n_pct_pct v2n_c_p_pc
v2n_c_pt_pct v2n_z_pc_pc v2n_z_pt_pt v2n_z_pct_pct v2n_cz_p_pc v2n_cz_pt_pct n_mm_ps_ps n_mm_pcs_pcs
n_cmm_ps_pcs n_zmm_pcs_pcs n_czmm_ps_pcs l_lmm_pcs_pcs l_lcmm_ps_pcs l_lzmm_pcs_pcs l_lczmm_ps_pcs
v2n_mm_ps_ps v2n_mm_pcs_pcs v2n_cmm_ps_pcs v2n_zmm_pcs_pcs v2n_czmm_ps_pcs l_l_p_p l_l_pn_pn l_l_ptt_ptt
l_l_ptn_ptn l_l_ptnt_ptnt l_l_ptnt_pttnt l_l_pctnt_pcttnt l_l_pttn_pttn l_l_pttnt_pttnt l_l_pcttnt_pcttnt
light_full light_volume debug_model_sc debug_model_uc font font_one font_frame font_frame_lite movie
cubemap_n_pn_pn""".split()

PIXEL = """n_n_c_1 n_n_t_1 n_n_h_1 n_n_ct_1 n_n_ch_1 n_n_st_1 n_n_sh_1 n_n_cst_1 n_n_csh_1 n_c_n_1 n_c_t_1
n_c_h_1 n_c_st_1 n_c_sh_1 h_n_c_1 h_n_t_1 h_n_h_1 h_n_ct_1 h_n_ch_1 h_n_st_1 h_n_sh_1 h_n_cst_1 h_n_csh_1
h_c_n_1 h_c_t_1 h_c_h_1 h_c_st_1 h_c_sh_1 n_n_n_1 b_d1_ttnt_1 b_d1_cttnt_1 d_n_t_1 nc_n_n_1 debug_print
font_x8 font_one_x8 font_frame_x8 font_frame_lite_x8 font_bc1 font_one_bc1 font_frame_bc1
font_frame_lite_bc1 font_bc4 font_one_bc4 font_frame_bc4 font_frame_lite_bc4 movie n_n_tr_1 n_n_tg_1
n_n_tb_1 n_n_ta_1 cubemap_n_n_1 cubemap_n_n_r cubemap_n_n_g cubemap_n_n_b cubemap_n_n_a""".split()

# Components of the interface elements by semantic (without index).
COMPONENTS = {"POSITION": 4, "COLOR": 4, "TEXCOORD": 2, "NORMAL": 3, "TANGENT": 3, "PSIZE": 1,
              "KT_S_POINT_SIZE": 1, "KT_S_POINT_COORD": 2, "SV_Position": 4, "SV_Target": 4}

TEXTURE0 = "_samp0/TEXTURE0/0/2"


def letters(part):
    """Element letters of an input or output part; a t after n is the tangent."""
    out, seen_n = [], False
    for ch in part:
        if ch == "n":
            seen_n = True
            out.append("n")
        elif ch == "t" and seen_n:
            out.append("tan")
        else:
            out.append(ch)
    return out


def vertex_elements(part, output):
    items = letters(part)
    elements = ["SV_Position" if output else "POSITION0"]
    uv = items.count("t")
    if "c" in items:
        elements.append("COLOR0")
    for i in range(uv):
        elements.append(f"TEXCOORD{i}")
    if "n" in items:
        elements.append("TEXCOORD6" if output else "NORMAL0")
    if "tan" in items:
        elements.append("TEXCOORD7" if output else "TANGENT0")
    if "s" in items:
        elements.append("KT_S_POINT_SIZE0" if output else "PSIZE0")
    return elements


def vertex_shader(n, rest):
    """(source, switches, inputs, outputs, semantic overrides) of vertex shader n."""
    special = {
        "light_full": ("LIGHT_FULL", ["POSITION0"], ["SV_Position", "TEXCOORD0", "TEXCOORD1"]),
        "light_volume": ("LIGHT_VOLUME", ["POSITION0"], ["SV_Position", "TEXCOORD0", "TEXCOORD1"]),
        "debug_model_sc": ("DEBUG_MODEL,SHADE_INPUT_COLOR", ["POSITION0", "COLOR0", "NORMAL0"],
                           ["SV_Position", "COLOR0"]),
        "debug_model_uc": ("DEBUG_MODEL", ["POSITION0", "NORMAL0"], ["SV_Position", "COLOR0"]),
        "font": ("FONT", ["POSITION0", "COLOR0", "TEXCOORD0"], ["SV_Position", "COLOR0", "TEXCOORD0"]),
        "font_one": ("FONT_ONE", ["POSITION0", "TEXCOORD0"], ["SV_Position", "TEXCOORD1"]),
        "font_frame": ("FONT_FRAME", ["POSITION0", "TEXCOORD0"],
                       ["SV_Position"] + [f"TEXCOORD{i}:2" for i in range(1, 9)]),
        "font_frame_lite": ("FONT_FRAME_LITE", ["POSITION0", "TEXCOORD0"],
                            ["SV_Position"] + [f"TEXCOORD{i}:2" for i in range(1, 5)]),
        "movie": ("MOVIE", ["POSITION0", "TEXCOORD0"], ["SV_Position", "TEXCOORD0"]),
        "cubemap_n_pn_pn": ("CUBEMAP", ["POSITION0", "NORMAL0:4"], ["SV_Position", "TEXCOORD6:4"]),
    }
    if rest in special:
        switches, inputs, outputs = special[rest]
        semantics = []
        if rest.startswith("font"):
            semantics.append("_kt_position_z=POSITION_Z")
        if rest == "light_volume":
            semantics.append("_kt_world_view_projection_matrix=WORLD_VIEW_PROJECTION")
        return "kt_vertex_shader_special.hlsl", switches.split(","), inputs, outputs, semantics
    position, extra, inputs, outputs = rest.split("_")
    switches = ["POS_" + position.upper()]
    if position == "l":
        extra = extra[1:]  # the l part repeats its letter
        if 47 <= n <= 55:
            switches.append("LOCAL_MATRIX")
        if n == 47:
            switches.append("WORLD_MATRIX_4X4")
    if "c" in extra:
        switches.append("EXTRA_C")
    if "z" in extra:
        switches.append("EXTRA_Z")
    if "mm" in extra:
        switches.append("EXTRA_MM")
    in_items, out_items = letters(inputs), letters(outputs)
    for prefix, items in (("IN", in_items), ("OUT", out_items)):
        if "c" in items:
            switches.append(prefix + "_C")
        uv = items.count("t")
        if uv:
            switches.append(prefix + ("_TT" if uv == 2 else "_T"))
        if "n" in items:
            switches.append(prefix + "_N")
        if "tan" in items:
            switches.append(prefix + "_TAN")
        if "s" in items:
            switches.append(prefix + "_S")
    return ("kt_vertex_shader.hlsl", switches, vertex_elements(inputs, False), vertex_elements(outputs, True), [])


def pixel_shader(rest):
    """(source, switches, inputs, outputs, textures) of a pixel shader."""
    output = ["SV_Target0"]
    fonts = {"x8": "FONT_ALPHA", "bc1": "FONT_GREEN", "bc4": "FONT_RED"}
    if rest == "debug_print" or rest.startswith("font"):
        if rest == "debug_print":
            kind, channel = "font", "FONT_GREEN"
        else:
            kind, fmt = rest.rsplit("_", 1)
            channel = fonts[fmt]
        uv = {"font": ["COLOR0", "TEXCOORD0"], "font_one": ["TEXCOORD1"],
              "font_frame": [f"TEXCOORD{i}:2" for i in range(1, 9)],
              "font_frame_lite": [f"TEXCOORD{i}:2" for i in range(1, 5)]}[kind]
        switches = [kind.upper(), channel]
        return "kt_pixel_shader_special.hlsl", switches, uv, output, [TEXTURE0]
    if rest.startswith("cubemap"):
        channel = rest.rsplit("_", 1)[1]
        switches = ["CUBEMAP"] + ([] if channel == "1" else ["CHANNEL_" + channel.upper()])
        return "kt_pixel_shader_special.hlsl", switches, ["TEXCOORD6"], output, ["_samp0/TEXTURE0/0/5"]
    special = {
        "b_d1_ttnt_1": (["BUMP_D1"], ["TEXCOORD0", "TEXCOORD1", "TEXCOORD6", "TEXCOORD7"],
                        ["samp/TEXUNIT0/0/2", "bump/TEXUNIT1/1/2"]),
        "b_d1_cttnt_1": (["BUMP_D1", "BUMP_COLOR"], ["COLOR0", "TEXCOORD0", "TEXCOORD1", "TEXCOORD6", "TEXCOORD7"],
                         ["samp/TEXUNIT0/0/2", "bump/TEXUNIT1/1/2"]),
        "d_n_t_1": (["RED_TO_ALL"], ["TEXCOORD0"], [TEXTURE0]),
        "nc_n_n_1": (["NORMAL_COLOR"], ["TEXCOORD6"], []),
        "movie": (["MOVIE"], ["TEXCOORD0"], [TEXTURE0]),
    }
    if rest in special:
        switches, inputs, textures = special[rest]
        return "kt_pixel_shader_special.hlsl", switches, inputs, output, textures
    encoding, modulation, source, channel = rest.split("_")
    switches = []
    if encoding == "h":
        switches.append("ENC_H")
    if modulation == "c":
        switches.append("MOD_C")
    inputs, textures = [], []
    if source.startswith("c"):
        switches.append("SRC_COLOR")
        inputs.append("COLOR0")
        source = source[1:]
    if source.startswith("s"):
        switches.append("SRC_POINT")
        source = source[1:]
    if source in ("t", "h", "tr", "tg", "tb", "ta"):
        switches.append("SRC_TEX")
        inputs.append("KT_S_POINT_COORD0" if "SRC_POINT" in switches else "TEXCOORD0")
        textures.append(TEXTURE0)
        if source == "h":
            switches.append("SRC_DIV_ALPHA")
        if len(source) == 2:
            switches.append("CHANNEL_" + source[1].upper())
    elif source not in ("", "n"):
        raise ValueError(rest)
    assert channel == "1", rest
    return "kt_pixel_shader.hlsl", switches, inputs, output, textures


def with_components(elements):
    out = []
    for e in elements:
        if ":" in e:
            out.append(e)
            continue
        base = e.rstrip("0123456789")
        count = COMPONENTS[base]
        if e in ("TEXCOORD6", "TEXCOORD7"):
            count = 3
        out.append(f"{e}:{count}")
    return out


def join(items):
    return ",".join(items) if items else "-"


def main():
    lines = [
        "# The engine's built-in shaders, written by make_shader_list.py (do not edit by hand).",
        "# stage number name source switches inputs outputs textures constant-sources",
        "#   switches: preprocessor symbols the source is compiled with",
        "#   inputs, outputs: SEMANTIC:components in element order",
        "#   textures: name/binding name/slot/kind",
        "#   constant-sources: constant=source-variable name where it differs from the usual one",
    ]
    for n, rest in enumerate(VERTEX):
        source, switches, inputs, outputs, semantics = vertex_shader(n, rest)
        lines.append(" ".join(["vs", str(n), f"kt_vertex_shader_{rest}.vcg", source, join(switches),
                               join(with_components(inputs)), join(with_components(outputs)), "-",
                               join(semantics)]))
    for n, rest in enumerate(PIXEL):
        source, switches, inputs, outputs, textures = pixel_shader(rest)
        lines.append(" ".join(["ps", str(n), f"kt_pixel_shader_{rest}.pcg", source, join(switches),
                               join(with_components(inputs)), join(with_components(outputs)), join(textures), "-"]))
    assert len(VERTEX) == 66 and len(PIXEL) == 56
    path = os.path.join(os.path.dirname(os.path.abspath(__file__)), "shader_list.txt")
    with open(path, "w", encoding="ascii") as f:
        f.write("\n".join(lines) + "\n")


if __name__ == "__main__":
    main()
