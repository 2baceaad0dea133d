#!/usr/bin/env bash
# Chapter 6's special menu on the sample game's data, headless:
# "--script chap6/menu_00" asks for pages 0, 1, 13 and 2 to 12 in turn, in
# its archive hall, and scripted input
# (chapter6_menu_input.txt) walks the title list to its eighth title, decides
# the menus' closing entries and answers yes; every page reports 1 and the
# scene ends. The log holds each page's end in order.
q7="$1"
data_dir="$2"
png_compare="$3"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 9000 --script chap6/menu_00 \
  --input "$here/chapter6_menu_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -q "error: story\|error: chapter-6 menu" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
grep -q "warning: " "$work/err" && fail "a warning: $(grep "warning: " "$work/err")"
grep -o 'info: chapter-6 menu: page .*' "$work/err" >"$work/pages"
for page in 0 1 13 2 3 4 5 6 7 8 9 10 11 12; do echo "info: chapter-6 menu: page $page gives 1"; done >"$work/expected"
diff -u "$work/expected" "$work/pages" >"$work/diff" || fail "the pages: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap6/menu_00" ended' "$work/err" || fail "the scene did not end: $(cat "$work/err")"
echo "chapter 6's menu, pages 0 to 13: ok"

# On the GPU, as the title list first takes input: the main panel with its
# four titles and the cursor's bar on the first, the scroll bar, the four
# small panels each showing another record, all in the hall, read the right
# way round; held to the golden.
run_sample_game 600 --gpu vulkan --frames 3000 --script chap6/menu_00 --input "$here/chapter6_menu_input.txt" \
  --screenshot-on "chapter-6 menu: takes input on page 2" --screenshot-after 10 --screenshot "$work/titles.png" \
  >"$work/out" 2>"$work/err" || fail "titles: exit $?: $(tail -20 "$work/err")"
"$png_compare" "$work/titles.png" "$here/expected/chapter6_menu_titles.png" 12 0 0 1920 1080 >"$work/check" 2>&1 ||
  fail "the title list's picture differs from the golden: $(cat "$work/check")"
echo "chapter 6's menu, the title list's picture: ok"
