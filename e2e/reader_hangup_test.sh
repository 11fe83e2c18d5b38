#!/usr/bin/env bash
# The terminal goes away under the reader (its window closed) while the
# reader does not hear SIGHUP, as under nohup: the reader must notice that
# its terminal is gone and end, in the menu and in the viewer, instead of
# reading an empty terminal for ever.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 1000
# A reader that failed to end is not left running after the test.
left_pid=""
trap '[ -z "$left_pid" ] || kill -9 "$left_pid" 2>/dev/null; e2e_cleanup' EXIT

# hang_up WHERE: the reader, started with SIGHUP ignored, loses its terminal
# in WHERE (menu or viewer) and must be gone soon after.
hang_up() {
  local where=$1 pid
  note "terminal closed in the $where"
  e2e_start 80 25 "$(shell_words sh -c 'trap "" HUP; exec "$0" "$1"' "$READER" "$BOOK")"
  wait_for_menu
  if [ "$where" = viewer ]; then
    send Enter
    wait_for_page 1
  fi
  pid=$(reader_pid)
  [ -n "$pid" ] || fail "no reader process found"
  left_pid=$pid
  e2e_tmux kill-session -t e2e
  E2E_STARTED=0
  wait_until "the reader (pid $pid) to end without its terminal" sh -c '! kill -0 "$1" 2>/dev/null' _ "$pid"
  left_pid=""
}

hang_up menu
hang_up viewer
pass
