# Sourced, not run: verbs for end-to-end tests of the reader program
# itself, on top of lib.sh: a book written into the test's directory, and
# the reader's process id.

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

# start_watched_reader NAME [ENV...]: in the shell of e2e_start_shell, runs
# the reader on the book (with the environment settings ENV) under a plain
# `sh -c` that records `stty -a` just before and after it and the time it
# ended (date +%s%N), then prints "reader ended (NAME): STATUS". An
# interactive bash would put the terminal modes back itself after a job
# killed by a signal, which would hide a missing restore.
start_watched_reader() {
  local name=$1
  shift
  run_in_shell "clear; $* sh -c 'stty -a > \"\$2.before\"; \"\$0\" \"\$1\"; s=\$?; date +%s%N > \"\$2.end\"; echo \"reader ended ($name): \$s\"; stty -a > \"\$2.after\"' $(shell_words "$READER" "$BOOK" "$E2E_DIR/$name")"
}

# expect_watched_reader_ended NAME STATUS: the reader of start_watched_reader
# ended with STATUS and left the terminal as it found it: the same modes, the
# normal screen, none of its text, the shell's prompt back.
expect_watched_reader_ended() {
  local name=$1 status=$2
  wait_for_line "reader ended ($name): $status"
  wait_until "the shell to record the modes" test -s "$E2E_DIR/$name.after"
  expect_same_file "stty -a before and after $name" "$E2E_DIR/$name.before" "$E2E_DIR/$name.after"
  expect_eq "alternate screen after $name" 0 "$(alternate_on)"
  screen_lacks "line 1!" || fail "the reader's page is still shown after $name"
  screen_lacks "QUIT" || fail "the reader's menu is still shown after $name"
  wait_until "the prompt" screen_has_line 'e2e$'
}

# From the menu: opens the first chapter and asks for it to be printed (P,
# then Y in the print box).
print_first_chapter() {
  wait_for_menu
  send Enter
  wait_for_page 1
  send p
  wait_for_text "Do you want a paper copy?"
  send y
}
