#!/usr/bin/env bash
# A key held down in a real terminal: 10,000 PgDn and then 10,000 PgUp sent
# as fast as tmux takes them through a chapter of a million lines. The reader
# stays alive and answers, the page it settles on is 24 consecutive chapter
# lines, and its peak resident memory is reported.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"
E2E_TIMEOUT=60

make_book 1000000
e2e_start 80 25 "$(shell_words "$READER" "$BOOK")"
wait_for_menu
send Enter
wait_for_page 1
pid=$(reader_pid)
[ -n "$pid" ] || fail "no reader process found"
started=$SECONDS

# settled: two looks at the screen a moment apart see the same page.
settled() {
  local a b
  a=$(screen_text)
  sleep 0.3
  b=$(screen_text)
  [ "$a" = "$b" ] && page_is_a_run
}

for key in NPage PPage; do
  note "10,000 x $key"
  for _ in $(seq 10); do send -N 1000 "$key"; done
  wait_until "the page to settle after the $key burst" settled
  [ -d "/proc/$pid" ] || fail "the reader died during the $key burst"
  note "settled on: $(screen_row 1) .. $(screen_row 24)"
done

note "it still answers: End and Home"
send End
wait_for_page 999977
send Home
wait_for_page 1
hwm=$(sed -n 's/^VmHWM: *//p' "/proc/$pid/status")
note "peak resident memory of the reader (VmHWM): $hwm; bursts took $((SECONDS - started)) s"
send Escape
wait_for_menu
send Escape
wait_for_exit
pass
