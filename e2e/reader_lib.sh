#!/usr/bin/env bash
# Verbs for end-to-end tests of the reader program itself, on top of lib.sh:
# a book written into the test's directory, and the reader's process id.

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"  # and its strict mode

READER=${1:?usage: $0 path/to/reader}
BOOK="$E2E_DIR/book"

# make_book LINES: a book of one chapter of LINES lines "line 1!" ...,
# with the sound off.
make_book() {
  mkdir -p "$BOOK"
  {
    printf '\nE2E BOOK\n\n\n\nno sound\n\nThe chapter\n'
    for _ in $(seq 19); do printf '\n'; done
    printf 'chap1.txt\n'
  } > "$BOOK/book.cfg"
  seq -f 'line %.0f!' 1 "$1" > "$BOOK/chap1.txt"
}

# The reader's process id: the youngest process of that name among the
# pane's descendants.
reader_pid() {
  local pid
  for pid in $(e2e_tmux list-panes -t e2e -F '#{pane_pid}'); do
    pgrep -n -x reader -s "$(ps -o sid= -p "$pid" | tr -d ' ')" 2>/dev/null
  done | sed -n 1p
}

wait_for_menu() { wait_for_text "QUIT"; }
wait_for_page() { wait_for_row 1 "^line $1!"; wait_for_text "Press <F1> for Help"; }

# The pane's rows 1-24 hold 24 consecutive chapter lines.
page_is_a_run() {
  screen_text | sed -n '1,24p' | awk '
    { if (!match($0, /^line [0-9]+!/)) exit 1; n = substr($0, 6, RLENGTH - 6) + 0
      if (NR > 1 && n != last + 1) exit 1; last = n }
    END { exit NR != 24 }'
}
