# Sourced by the e2e scripts: a scratch folder removed on exit, fail(), and
# helpers shared by the scripts that run the game or make its input.
set -u
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

fail() {
  echo "FAIL: $*"
  sanitizer_reports
  exit 1
}

# Prints the sanitizer reports found in the scratch folder's files whole: a
# failure message shows a run's last lines, and a report's stacks come before
# them.
sanitizer_reports() {
  local file
  for file in "$work"/*; do
    [ -f "$file" ] || continue
    grep -qaE "WARNING: ThreadSanitizer|ERROR: (Address|Leak)Sanitizer|runtime error:" "$file" || continue
    echo "--- sanitizer report in $(basename "$file"):"
    sed -n '/WARNING: ThreadSanitizer\|ERROR: AddressSanitizer\|ERROR: LeakSanitizer\|runtime error:/,/^SUMMARY:/p' "$file" |
      head -300
  done
}

# A script's own time limit, in seconds, for this build: sanitizer builds run
# several times slower, and their test runs say how much (Q7_E2E_TIME_FACTOR,
# set with the tests' time limits in CMakeLists.txt).
e2e_seconds() {
  echo $(($1 * ${Q7_E2E_TIME_FACTOR:-1}))
}

# A 16-bit PCM WAV file of noise. Arguments: path channels rate frames.
make_noise_wav() {
  local path="$1" channels="$2" rate="$3" frames="$4"
  local data=$((frames * channels * 2))
  le32() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))\\x$(printf %02x $((($1 >> 16) & 255)))\\x$(printf %02x $((($1 >> 24) & 255)))"; }
  le16() { printf "\\x$(printf %02x $(($1 & 255)))\\x$(printf %02x $((($1 >> 8) & 255)))"; }
  {
    printf 'RIFF'; le32 $((36 + data)); printf 'WAVEfmt '; le32 16; le16 1; le16 "$channels"; le32 "$rate"
    le32 $((rate * channels * 2)); le16 $((channels * 2)); le16 16; printf 'data'; le32 "$data"
    head -c "$data" /dev/urandom
  } >"$path"
}

# Runs "$q7" headless on HOST, whose start must fail: exit status 1, every
# further argument in the message, and no "config.txt" written in the working
# folder. A start that does not fail still ends (a frame limit; a time limit of
# $start_timeout seconds, 60 unless the script sets it). Arguments: what host text...
expect_start_failure() {
  local what="$1" host="$2"
  shift 2
  local status=0
  timeout "$(e2e_seconds "${start_timeout:-60}")" "$q7" --headless --gpu null --frames 120 --language english -dir "$host" \
    >"$work/out" 2>&1 || status=$?
  [ "$status" -eq 1 ] || fail "$what: exit status $status, expected 1: $(cat "$work/out")"
  for text in "$@"; do
    grep -qF -- "$text" "$work/out" || fail "$what: the message lacks \"$text\": $(cat "$work/out")"
  done
  [ ! -e config.txt ] || fail "$what: config.txt was written by a failed start"
  echo "$what: ok"
}

# The sample game's data ($data_dir) at the host folder "$work/good", with
# $work the working, runtime and user-data folder; "$q7" must be there. The
# data's files are hard links to the build's (a copy where the scratch folder
# is on another file system): the game only reads them, and a script that
# changes one must put a file of its own in its place (rm, then write) rather
# than write into it, which would change the build's data for every later run.
use_sample_game() {
  [ -x "$q7" ] || fail "no game binary at $q7"
  export XDG_RUNTIME_DIR="$work"
  # The player's own saves and settings stay out of the tests' runs.
  export XDG_DATA_HOME="$work/data_home"
  # Nor the shader caches: the game's is the run's own; the GPU driver's is
  # the test run's in the build folder (Q7_TEST_CACHE, set by CTest), whose
  # shaders compiled once serve every run, or the run's own without CTest.
  export XDG_CACHE_HOME="$work/cache"
  export MESA_SHADER_CACHE_DIR="${Q7_TEST_CACHE:-$work/cache}"
  cd "$work" || fail "no scratch folder"
  [ -f "$data_dir/partition_table.txt" ] || fail "no sample data in $data_dir"
  mkdir -p "$work/good/data" || fail "no host folder"
  cp -rl "$data_dir" "$work/good/data/WIN" 2>/dev/null ||
    { rm -rf "$work/good/data/WIN" && cp -r "$data_dir" "$work/good/data/WIN"; } || fail "copy"
}

# Runs "$q7" headless on the sample game's copy, in English, logging each step,
# for at most SECONDS. Unpaced (--unpaced: as fast as the machine goes, the
# logic and window frames in lock step, so the run decides the same at the
# same frame on any machine); a script about the pacing itself sets
# e2e_pacing="" for the game's own 60 Hz. Arguments: SECONDS further options...
run_sample_game() {
  local seconds="$1"
  shift
  # shellcheck disable=SC2086
  timeout "$(e2e_seconds "$seconds")" "$q7" --headless ${e2e_pacing---unpaced} --verbose --language english \
    -dir "$work/good" "$@"
}

# A player's own start of "$q7" on the sample game's copy, in English: no frame
# limit and no scripted input, so it writes config.txt back at its end. It is
# ended as a player may end it, by the system's stop request (which the window
# takes as its close), once the logic thread "MainThread" runs; a run that
# does not get that far in SECONDS is stopped all the same. Standard output
# and error go to "$work/out"; the status is the game's. Arguments: SECONDS
# further options...
player_run() {
  local seconds="$1"
  shift
  "$q7" --language english -dir "$work/good" "$@" >"$work/out" 2>&1 &
  local pid=$! tenths=0 limit=$(($(e2e_seconds "$seconds") * 10))
  until grep -qsx MainThread /proc/"$pid"/task/*/comm; do
    kill -0 "$pid" 2>/dev/null && [ "$tenths" -lt "$limit" ] || break
    sleep 0.1
    tenths=$((tenths + 1))
  done
  kill -TERM "$pid" 2>/dev/null
  wait "$pid"
}

# Options that end a run once its story is over (the game leaves the story
# mode), for a run whose checks are all about the story: a paced run would
# otherwise idle on the screen after it up to its frame limit. The picture is
# only the means of ending the run (--screenshot-on quits once it is taken);
# a story that has not ended by the frame limit fails the run with exit
# status 1.
until_story_ends=(--screenshot "$work/story_end.png" --screenshot-on "mode -1 (story) -> ")

# A picture of a stage on Vulkan at "$work/NAME.png" (its log "$work/NAME.out"):
# the story starts at SCRIPT, the picture is taken AFTER logic frames after
# the event; the stage model must have loaded with MESHES meshes and no error
# be logged. Arguments: NAME SCRIPT EVENT AFTER MESHES further options...
shoot_stage() {
  local name="$1" script="$2" event="$3" after="$4" meshes="$5"
  shift 5
  run_sample_game 300 --gpu vulkan --frames 3000 --script "$script" --screenshot "$work/$name.png" \
    --screenshot-on "$event" --screenshot-after "$after" "$@" >"$work/$name.out" 2>&1 ||
    fail "$name: exit $?: $(cat "$work/$name.out")"
  grep -qF "info: stage model: $meshes meshes" "$work/$name.out" ||
    fail "$name: no stage model: $(grep -i stage "$work/$name.out")"
  grep -E 'error:' "$work/$name.out" >"$work/errors" && fail "$name: errors: $(cat "$work/errors")"
  [ -s "$work/$name.png" ] || fail "$name: no picture"
}

# Runs "$q7tool" model render with the arguments after WHY, which must be
# refused: a non-zero status, one line on standard error (saying "$expect"
# when the caller sets it) and no picture at "$work/out.png". Arguments: why
# args...
model_render_refused() {
  local why="$1"
  shift
  rm -f "$work/out.png"
  "$q7tool" model render "$@" 2>"$work/err" && fail "$why: taken"
  [ "$(wc -l <"$work/err")" -eq 1 ] || fail "$why: not one line: $(cat "$work/err")"
  [ -e "$work/out.png" ] && fail "$why: a picture was written"
  [ -n "${expect:-}" ] && ! grep -qF -- "$expect" "$work/err" && fail "$why: the line does not say \"$expect\": $(cat "$work/err")"
  return 0
}
