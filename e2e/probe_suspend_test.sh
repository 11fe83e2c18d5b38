#!/usr/bin/env bash
# Ctrl-Z suspends the program as in any terminal program: the shell's prompt
# comes back on the normal screen with the terminal modes the shell had; `fg`
# takes the terminal again and redraws the screen as it was, keys working.
set -euo pipefail
source "$(dirname "$0")/probe_lib.sh"

e2e_start_shell 80 25
shell_modes=$(tty_state)
run_in_shell "$(shell_words "$PROBE")"
wait_for_probe
expect_key "97" a

for round in 1 2; do
  note "Ctrl-Z, round $round"
  send C-z
  wait_until "the normal screen" on_normal_screen
  wait_for_text "Stopped"
  wait_until "the prompt" screen_has_line 'e2e$'
  screen_lacks "KEY PROBE" || fail "the probe's screen is still shown while suspended"
  expect_eq "the modes while suspended" "$shell_modes" "$(tty_state)"

  note "fg, round $round"
  run_in_shell "fg"
  wait_for_probe
  expect_eq "alternate screen after fg" 1 "$(alternate_on)"
  wait_for_line "#1 97"
  screen_has "║ KEY PROBE ☺ café" || fail "the screen was not redrawn as it was"
  expect_key "0 71" Home
  expect_key "0 72" Up
done

note "SIGTSTP from outside stops and resumes it the same way"
kill -TSTP "$(probe_pid)"
wait_until "the normal screen" on_normal_screen
wait_until "the prompt" screen_has_line 'e2e$'
expect_eq "the modes while stopped" "$shell_modes" "$(tty_state)"
run_in_shell "fg"
wait_for_probe
wait_for_line "#1 97"
expect_key "0 80" Down

note "suspended, resized, resumed: drawn for the new size"
send C-z
wait_until "the prompt" screen_has_line 'e2e$'
resize 100 30
run_in_shell "fg"
wait_for_probe
wait_for_row 4 "^ {20}╔═"
expect_key "98" b
resize 80 25
wait_for_row 2 "^ {10}╔═"

send q q
wait_for_line "key_probe ended"
expect_eq "the modes after the end" "$shell_modes" "$(tty_state)"
pass
