#!/usr/bin/env bash
# Started in a terminal smaller than 80 x 24, the reader shows the size it
# needs, the size it has and the keys that quit; Esc and q end it with status
# 0, Ctrl-C as SIGINT would (status 130), each with the terminal given back
# as it was found. Other keys stay dropped.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 100
e2e_start_shell 80 23
run_in_shell "ulimit -c 0"

# quit_from_notice NAME STATUS KEY...: starts the reader, checks the notice,
# types KEY (tmux names), checks how it ended.
quit_from_notice() {
  local name=$1 status=$2
  shift 2
  note "$name: $* on the size notice"
  start_watched_reader "$name"
  wait_for_line "This reader needs a terminal of at least 80 x 24;"
  wait_for_line "this one is 80 x 23."
  wait_for_line "Press Esc or q to quit."
  expect_eq "alternate screen while running" 1 "$(alternate_on)"
  send "$@"
  expect_watched_reader_ended "$name" "$status"
  screen_lacks "Press Esc or q to quit." || fail "the notice is still shown after $name"
}

quit_from_notice escape 0 Escape
quit_from_notice q 0 q
quit_from_notice capital_q 0 Q
# Enter and PgDn are dropped: the reader would otherwise have opened the
# chapter unseen, and q still quits from the notice.
quit_from_notice dropped_then_q 0 Enter NPage q
quit_from_notice ctrl_c 130 C-c
pass
