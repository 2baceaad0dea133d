#!/usr/bin/env bash
# q7tool model build writes two skeletons (one attached to a joint of the
# other) and a cloth piece; model dump counts them, and --skeleton prints each
# joint's model matrix after the skeleton job, in hierarchy order, at the
# animation's frame.
q7tool="$1"
. "$(dirname "$0")/script_common.sh"
desc="$(dirname "$0")/model_skeleton_dump.desc"

"$q7tool" model build "$desc" "$work/body.srd" || fail "model build"
"$q7tool" model dump "$work/body.srd" >"$work/model.txt" || fail "model dump: $(cat "$work/model.txt")"
grep -qxF "skeleton 2 body tail" "$work/model.txt" || fail "model dump: $(grep skeleton "$work/model.txt")"
grep -qxF "cloth 1 cape" "$work/model.txt" || fail "model dump: $(grep cloth "$work/model.txt")"

dump() {  # N: the skeleton at frame N
  "$q7tool" model dump "$work/body.srd" --skeleton --frame "$1" >"$work/skl$1.txt" || fail "dump --skeleton $1"
}
has() {  # N LINE
  grep -qxF -- "$2" "$work/skl$1.txt" || fail "frame $1 lacks \"$2\": $(cat "$work/skl$1.txt")"
}
dump 0
[ "$(cut -d' ' -f2 "$work/skl0.txt" | tr '\n' ' ')" = "hips tail0 tail1 arm hand " ] ||
  fail "joint order: $(cut -d' ' -f2 "$work/skl0.txt" | tr '\n' ' ')"
has 0 "joint hand 1 0 0 0 0 1 0 0 0 0 1 0 1 1.5 0 1"
has 0 "joint tail1 1 0 0 0 0 1 0 0 0 0 1 0 0 0.6 -0.3 1"
dump 30
has 30 "joint arm 0 1 0 0 -1 0 0 0 0 0 1 0 0 1.5 0 1"
has 30 "joint hand 0 1 0 0 -1 0 0 0 0 0 1 0 0 2.5 0 1"

printf 'joint a at 0 0 0\ncloth c 2 2 root nowhere\n' >"$work/bad.desc"
"$q7tool" model build "$work/bad.desc" "$work/bad.srd" 2>"$work/err.txt" && fail "a cloth on an unknown joint was taken"
grep -qF 'unknown joint "nowhere"' "$work/err.txt" || fail "refusal: $(cat "$work/err.txt")"
echo "model skeleton dump passed"
