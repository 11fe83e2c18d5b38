#!/usr/bin/env bash
# The reader killed by any signal whose default action ends a process (the
# terminating ones, the crash ones, the user, timer, limit and I/O ones, the
# real-time ones), in the menu, and by the commonest ones in the viewer and
# while it scrolls on its own, gives the terminal back as it found it: the
# same `stty -a`, the normal screen, none of its text; and it ends by that
# signal (exit status 128 + its number).
#
# The reader runs under a plain `sh -c` that records `stty -a` just before
# and after it: an interactive bash would put the modes back itself.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 1000
e2e_start_shell 80 25
run_in_shell "ulimit -c 0"
outside_before=$(tty_state)

# kill_reader NAME SIGNAL STATUS WHERE: runs the reader, brings it to WHERE
# (menu, viewer, autoscroll), sends SIGNAL, checks the terminal.
kill_reader() {
  local name=$1 signal=$2 status=$3 where=$4 pid
  note "$name: SIG$signal in the $where"
  start_watched_reader "$name"
  wait_for_menu
  if [ "$where" != menu ]; then
    send Enter
    wait_for_page 1
  fi
  if [ "$where" = autoscroll ]; then
    send 9
    wait_until "the page to scroll" row_matches 1 '^line ([2-9]|[1-9][0-9]+)!'
  fi
  expect_eq "alternate screen while running" 1 "$(alternate_on)"
  pid=$(reader_pid)
  [ -n "$pid" ] || fail "no reader process found"
  kill -"$signal" "$pid"
  expect_watched_reader_ended "$name" "$status"
}

# Every signal whose default action ends the process (SIGKILL aside, which
# no program can catch), by its name for kill.
FATAL_SIGNALS="HUP INT QUIT ILL TRAP ABRT BUS FPE USR1 SEGV USR2 PIPE ALRM TERM STKFLT
  XCPU XFSZ VTALRM PROF IO PWR SYS RTMIN RTMIN+1 RTMAX-1 RTMAX"
COMMON_SIGNALS="TERM HUP INT QUIT SEGV"

# kill_reader_by SIGNAL WHERE: kill_reader with the name and status of SIGNAL.
kill_reader_by() {
  local signal=$1 where=$2 number name
  number=$(kill -l "$signal") || fail "the shell knows no signal $signal"
  name=$(echo "$signal" | tr 'A-Z+' 'a-z_')
  kill_reader "${name}_$where" "$signal" $((128 + number)) "$where"
}

for signal in $FATAL_SIGNALS; do kill_reader_by "$signal" menu; done
for where in viewer autoscroll; do
  for signal in $COMMON_SIGNALS; do kill_reader_by "$signal" "$where"; done
done

note "the modes a shell sees from outside are unchanged as well"
expect_eq "stty -a of the pane's tty" "$outside_before" "$(tty_state)"
pass
