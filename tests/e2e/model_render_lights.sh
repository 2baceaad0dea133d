#!/usr/bin/env bash
# q7tool model render --lights/--shadows/--probe, headless on Vulkan: a crate
# on a stone plate (seen from (3, 3.5, -5)) under a light array of a cool
# ambient light, a sun falling down, to the right and away from the camera,
# and a warm point light left of the crate, laid over the model by the
# stage's light pass; with --shadows the sun's cascades shadow the plate
# behind the crate, which only darkens the picture there; with --probe a
# crate whose materials are lit by the light probe takes the set's warm light.
# The lit, shadowed and probe-lit pictures are kept goldens
# (expected/model_render_*.png; Q7_UPDATE_GOLDEN=1 writes them anew, to be
# looked at before they are kept). Missing and damaged files, and options that
# do not go together, are refused with one line and no picture.
q7tool="$1"
png_compare="$2"
png_darker="$3"
here="$(dirname "$0")"
. "$here/script_common.sh"

cat >"$work/crate.desc" <<'DESC'
material wood color 0.75 0.55 0.35
material stone color 0.7 0.7 0.72
mesh crate box 1 1 1 material wood
mesh plate box 6 0.1 6 material stone
node root
node plate parent root translate 0 -0.05 0 mesh plate
node crate parent root translate 0 0.5 0 mesh crate
DESC
{
  cat "$work/crate.desc"
  echo "attribute wood OpEnableFlag 0x121C 4 8"
} >"$work/probed.desc"
cat >"$work/scene.lights" <<'DESC'
light ambient color=0.3,0.32,0.4,1
light directional color=1,0.95,0.85,1 direction=0.6,-1,0.4 intensity=1
light point color=1,0.8,0.5,1 position=-1.6,0.6,-0.8 intensity=2 range=3 attenuation=1,0,0.05,0.1 freeze=1
DESC
printf 'light ambient color=0.3,0.32,0.4,1\n' >"$work/ambient.lights"
sh() {  # R G B: only the constant coefficient of each channel
  local zeros="0,0,0,0,0,0,0,0,0,0,0,0,0,0,0"
  echo "[$1,$zeros,$2,$zeros,$3,$zeros]"
}
cat >"$work/probes.json" <<END
{"probes": [
  {"pos": [-3, 0, -3], "sh": $(sh 2.6 1.6 0.9)},
  {"pos": [3, 0, -3], "sh": $(sh 2.6 1.6 0.9)},
  {"pos": [-3, 0, 3], "sh": $(sh 2.6 1.6 0.9)},
  {"pos": [3, 0, 3], "sh": $(sh 2.6 1.6 0.9)},
  {"pos": [0, 3, 0], "sh": $(sh 2.6 1.6 0.9)}
]}
END
"$q7tool" model build "$work/crate.desc" "$work/crate.srd" || fail "model build"
"$q7tool" model build "$work/probed.desc" "$work/probed.srd" || fail "model build of the probe-lit crate"
"$q7tool" lights build "$work/scene.lights" "$work/scene.lar" || fail "lights build"
"$q7tool" lights build "$work/ambient.lights" "$work/ambient.lar" || fail "lights build of the ambient light"
"$q7tool" lightprobe build "$work/probes.json" "$work/set.lps" || fail "lightprobe build"

view=(--size 128x128 --camera 3,3.5,-5,0,0.3,0)
render() {  # NAME ARGS...
  local name="$1"
  shift
  "$q7tool" model render "$@" "$work/$name.png" "${view[@]}" 2>"$work/err" || fail "$name: $(cat "$work/err")"
  [ -s "$work/$name.png" ] || fail "$name: no picture"
}
render unlit "$work/crate.srd" --game
render lit "$work/crate.srd" --lights "$work/scene.lar"
render shadows "$work/crate.srd" --lights "$work/scene.lar" --shadows
render plain "$work/probed.srd" --game
render probe "$work/probed.srd" --probe "$work/set.lps"
render all "$work/probed.srd" --lights "$work/scene.lar" --shadows --probe "$work/set.lps"
cmp -s "$work/unlit.png" "$work/lit.png" && fail "the lights changed nothing"
cmp -s "$work/lit.png" "$work/shadows.png" && fail "--shadows changed nothing"
cmp -s "$work/plain.png" "$work/probe.png" && fail "the probe set changed nothing"
cmp -s "$work/probe.png" "$work/all.png" && fail "the lights changed nothing on the probe-lit crate"
# The shadow falls behind the crate, to the right: only darker there.
"$png_darker" "$work/shadows.png" "$work/lit.png" 64 40 64 60 30 >"$work/check" 2>&1 ||
  fail "no shadow behind the crate: $(cat "$work/check")"
for name in lit shadows probe; do
  "$png_compare" "$work/$name.png" "$here/expected/model_render_$name.png" 12 0 0 128 128 >"$work/check" 2>&1 ||
    fail "$name differs from the golden: $(cat "$work/check")"
done
echo "model render with lights, shadows and probes: ok"

head -c 100 "$work/scene.lar" >"$work/cut.lar"
head -c 10 "$work/scene.lar" >"$work/short.lar"
{ head -c 8 "$work/scene.lar"; printf '\377\377\377\377'; tail -c +13 "$work/scene.lar"; } >"$work/count.lar"
: >"$work/empty.lar"
head -c 300 "$work/set.lps" >"$work/cut.lps"
: >"$work/empty.lps"
srd="$work/crate.srd"
out="$work/out.png"
while IFS='|' read -r why expect args; do
  # shellcheck disable=SC2086
  expect="$expect" model_render_refused "$why" $args
done <<END
a missing light array|$work/none.lar|$srd $out --gpu null --lights $work/none.lar
a light array cut in its records|$work/cut.lar|$srd $out --gpu null --lights $work/cut.lar
a light array cut in its header|$work/short.lar|$srd $out --gpu null --lights $work/short.lar
a record count no file holds|$work/count.lar|$srd $out --gpu null --lights $work/count.lar
an empty light array|$work/empty.lar|$srd $out --gpu null --lights $work/empty.lar
shadows without a sun|no directional light|$srd $out --gpu null --lights $work/ambient.lar --shadows
shadows without lights|--shadows needs --lights|$srd $out --gpu null --shadows
lights with a component pass|light the colour pass|$srd $out --gpu null --lights $work/scene.lar --pass edge
a missing probe set|$work/none.lps|$srd $out --gpu null --probe $work/none.lps
a cut probe set|$work/cut.lps|$srd $out --gpu null --probe $work/cut.lps
an empty probe set|$work/empty.lps|$srd $out --gpu null --probe $work/empty.lps
a model no probe lights|no material|$srd $out --gpu null --probe $work/set.lps
lights without their file||$srd $out --gpu null --lights
END
echo "damaged files refused: ok"
