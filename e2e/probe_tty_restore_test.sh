#!/usr/bin/env bash
# However the program ends (its own way out, a terminating signal, a crash),
# the terminal is given back as it was found: same `stty -a`, normal screen.
#
# The probe runs under a plain `sh -c` that records `stty -a` just before and
# just after it: an interactive bash would itself put the terminal modes back
# after a job killed by a signal, which would hide a missing restore.
set -euo pipefail
source "$(dirname "$0")/probe_lib.sh"

e2e_start_shell 80 25
run_in_shell "ulimit -c 0"
outside_before=$(tty_state)

# run_probe_and_end NAME EXPECTED_STATUS ENDING...: runs the probe, ends it
# with ENDING (a shell command; $pid is the probe), checks the terminal.
run_probe_and_end() {
  local name=$1 status=$2 pid
  shift 2
  note "$name"
  run_in_shell "clear; sh -c 'stty -a > \"\$1.before\"; \"\$0\"; echo \"probe ended ($name): \$?\"; stty -a > \"\$1.after\"' $(shell_words "$PROBE" "$E2E_DIR/$name")"
  wait_for_probe
  expect_eq "alternate screen while running" 1 "$(alternate_on)"
  pid=$(probe_pid)
  [ -n "$pid" ] || fail "no pid on the probe's screen"
  eval "$*"
  wait_for_line "probe ended ($name): $status"
  wait_until "the shell to record the modes" test -s "$E2E_DIR/$name.after"
  expect_same_file "stty -a before and after $name" "$E2E_DIR/$name.before" "$E2E_DIR/$name.after"
  expect_eq "alternate screen after $name" 0 "$(alternate_on)"
  screen_lacks "KEY PROBE" || fail "the probe's screen is still shown after $name"
  wait_until "the prompt" screen_has_line 'e2e$'
}

run_probe_and_end quit_keys 0 send q q
run_probe_and_end sigterm 143 kill -TERM '$pid'
run_probe_and_end sighup 129 kill -HUP '$pid'
run_probe_and_end sigint 130 kill -INT '$pid'
run_probe_and_end sigquit 131 kill -QUIT '$pid'
run_probe_and_end sigsegv 139 kill -SEGV '$pid'
run_probe_and_end sigabrt 134 kill -ABRT '$pid'
# The probe sleeps a minute after 'd'; the signal must end that sleep.
run_probe_and_end sigterm_in_delay 143 "send d; wait_for_text delaying; kill -TERM \$pid"

note "the modes a shell sees from outside are unchanged as well"
expect_eq "stty -a of the pane's tty" "$outside_before" "$(tty_state)"
pass
