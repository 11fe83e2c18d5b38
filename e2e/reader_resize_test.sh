#!/usr/bin/env bash
# The reader with --classic in a terminal that changes size: enlarged while
# reading, the 80 x 25 page is drawn again in full, centred; shrunk below
# 80 x 25 it shows the notice and drops typed keys; enlarged again it shows
# the page it was on. (reader_fit_test.sh follows the terminal's size.)
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 1000
e2e_start 80 25 "$(shell_words "$READER" --classic "$BOOK")"
wait_for_menu
send Enter
wait_for_page 1
send PPage PPage NPage
wait_for_page 24

note "enlarged while reading"
resize 100 30
wait_until "the page drawn again" screen_has "line 47!"
screen_has "line 24!" || fail "the page lost its top row"
screen_has "Press <F1> for Help" || fail "no status line after enlarging"

note "too small"
resize 79 25
wait_for_line "this one is 79 x 25."
screen_lacks "line 30!" || fail "the page shows in a terminal too small for it"
send NPage NPage
resize 80 24
wait_for_line "this one is 80 x 24."

note "large enough again: the same page, the keys typed meanwhile dropped"
resize 80 25
wait_for_page 24
screen_has_line "line 47!" || fail "the page changed while the terminal was too small"
send NPage
wait_for_page 47
send Escape
wait_for_menu
send Escape
wait_for_exit
pass
