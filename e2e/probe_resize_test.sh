#!/usr/bin/env bash
# A terminal smaller than 80 x 25 shows a notice instead of the screen and
# drops typed keys; once it is large enough the screen comes back as it was.
set -euo pipefail
source "$(dirname "$0")/probe_lib.sh"

e2e_start 70 20 "$(shell_words "$PROBE")"
note "too small from the start"
wait_for_line "This reader needs a terminal of at least 80 x 25;"
wait_for_line "this one is 70 x 20."
wait_for_line "Please enlarge it."
expect_eq "alternate screen" 1 "$(alternate_on)"
screen_lacks "KEY PROBE" || fail "the probe's screen shows in a terminal too small for it"
send x

note "enlarged to 80 x 25"
resize 80 25
wait_for_probe
screen_lacks "Please enlarge" || fail "the notice stayed"
expect_key "97" a  # the x typed while too small was dropped

note "shrunk while running, and enlarged again"
resize 80 24
wait_for_line "this one is 80 x 24."
screen_lacks "KEY PROBE" || fail "the probe's screen shows in 80 x 24"
resize 60 25
wait_for_line "this one is 60 x 25."
resize 90 27
wait_for_probe
wait_for_line "#1 97"
wait_for_row 3 "^ {15}╔═"
expect_key "98" b

note "a very narrow terminal still gets the whole notice"
resize 20 10
wait_for_line "terminal of at least"
wait_for_line "80 x 25;"
wait_for_line "this one is 20 x 10."
wait_for_line "Please enlarge it."
resize 80 25
wait_for_probe
expect_key "99" c

send q q
wait_for_exit
pass
