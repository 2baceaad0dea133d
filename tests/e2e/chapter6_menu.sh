#!/usr/bin/env bash
# Chapter 6's special menu on the sample game's data, headless:
# "--script chap6/menu_00" asks for pages 0 to 12 in turn, and scripted input
# (chapter6_menu_input.txt) walks the title list to its eighth title, decides
# the menus' closing entries and answers yes; every page reports 1 and the
# scene ends. The log holds each page's end in order.
q7="$1"
data_dir="$2"
here="$(cd "$(dirname "$0")" && pwd)"
. "$here/script_common.sh"
use_sample_game

run_sample_game 600 --gpu null --frames 9000 --script chap6/menu_00 \
  --input "$here/chapter6_menu_input.txt" >"$work/out" 2>"$work/err" || fail "exit $?: $(cat "$work/err")"
grep -q "error: story\|error: chapter-6 menu" "$work/err" && fail "the story reported an error: $(cat "$work/err")"
grep -o 'info: chapter-6 menu: page .*' "$work/err" >"$work/pages"
for page in 0 1 2 3 4 5 6 7 8 9 10 11 12; do echo "info: chapter-6 menu: page $page gives 1"; done >"$work/expected"
diff -u "$work/expected" "$work/pages" >"$work/diff" || fail "the pages: $(cat "$work/diff") $(cat "$work/err")"
grep -qF 'info: story: run of "chap6/menu_00" ended' "$work/err" || fail "the scene did not end: $(cat "$work/err")"
echo "chapter 6's menu, pages 0 to 12: ok"
