#!/usr/bin/env bash
# The reader killed by a terminating signal or a crash signal, in the menu,
# in the viewer and while it scrolls on its own, gives the terminal back as
# it found it: the same `stty -a`, the normal screen, none of its text.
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
  run_in_shell "clear; sh -c 'stty -a > \"\$2.before\"; \"\$0\" \"\$1\"; echo \"reader ended ($name): \$?\"; stty -a > \"\$2.after\"' $(shell_words "$READER" "$BOOK" "$E2E_DIR/$name")"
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
  wait_for_line "reader ended ($name): $status"
  wait_until "the shell to record the modes" test -s "$E2E_DIR/$name.after"
  expect_same_file "stty -a before and after $name" "$E2E_DIR/$name.before" "$E2E_DIR/$name.after"
  expect_eq "alternate screen after $name" 0 "$(alternate_on)"
  screen_lacks "line 1!" || fail "the reader's page is still shown after $name"
  screen_lacks "QUIT" || fail "the reader's menu is still shown after $name"
  wait_until "the prompt" screen_has_line 'e2e$'
}

for where in menu viewer autoscroll; do
  kill_reader "term_$where" TERM 143 "$where"
  kill_reader "hup_$where" HUP 129 "$where"
  kill_reader "int_$where" INT 130 "$where"
  kill_reader "quit_$where" QUIT 131 "$where"
  kill_reader "segv_$where" SEGV 139 "$where"
done

note "the modes a shell sees from outside are unchanged as well"
expect_eq "stty -a of the pane's tty" "$outside_before" "$(tty_state)"
pass
