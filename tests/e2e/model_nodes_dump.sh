#!/usr/bin/env bash
# q7tool model build writes the game's node and material attributes; model
# dump --nodes sets the model up with the game's items and prints each node's
# draw bits and game record, each material's game attributes and the scene's
# version.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/model_nodes_dump.desc"

"$q7tool" model build "$desc" "$work/figure.srd" || fail "model build"
"$q7tool" model dump "$work/figure.srd" --nodes >"$work/nodes.txt" || fail "model dump --nodes: $(cat "$work/nodes.txt")"
has() {  # LINE
  grep -qxF -- "$1" "$work/nodes.txt" || fail "dump lacks \"$1\": $(cat "$work/nodes.txt")"
}
has "tree figure"
has "node 0 root draw=0x30000783 record=0x0000 blend=0 caster=0 edge=0 sea=0 screen=0 lightmap=0x00000000 alpha=127 edgechange=-1 silhouette=0"
has "node 1 body draw=0x30000683 record=0x0003 blend=2 caster=0 edge=0 sea=0 screen=0 lightmap=0x5EA5107E alpha=200 edgechange=-1 silhouette=0"
has "node 3 sleeve_r draw=0x300007E3 record=0x0000 blend=0 caster=0 edge=0 sea=0 screen=2 lightmap=0x00000000 alpha=127 edgechange=-1 silhouette=3"
has "node 4 shadow draw=0x30000204 record=0x0400 blend=0 caster=2 edge=0 sea=0 screen=0 lightmap=0x00000000 alpha=127 edgechange=-1 silhouette=0"
has "node 5 water draw=0x300007F0 record=0x0000 blend=0 caster=0 edge=0 sea=2 screen=0 lightmap=0x00000000 alpha=127 edgechange=-1 silhouette=0"
has "node 6 outline draw=0x3000068B record=0x0000 blend=0 caster=0 edge=1 sea=0 screen=0 lightmap=0x00000000 alpha=127 edgechange=5 silhouette=0"
has "material coat flags=0x0000101C pointlights=4 enable3=8 influence=0x00000002 shaderpairs=3"
has "material lamp flags=0x00000040 pointlights=2 enable3=3 influence=0x00000000 shaderpairs=0"
has "scene version=2"

printf 'tree t\nnode root\nnode-attribute nobody OpbbShadowCaster 1\n' >"$work/bad.desc"
"$q7tool" model build "$work/bad.desc" "$work/bad.srd" 2>"$work/err.txt" && fail "an attribute of an unknown node was taken"
grep -qF 'unknown node "nobody"' "$work/err.txt" || fail "refusal: $(cat "$work/err.txt")"
echo "model nodes dump passed"
