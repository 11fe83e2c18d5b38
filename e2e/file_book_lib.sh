# Sourced, not run: verbs for end-to-end tests of books opened from a file,
# on top of lib.sh: the reader started on a file with a stand-in for lp on
# its PATH.
#
#   READER=... ; start_reader_on FILE     # then LP_JOB names the printed job

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"

LP_JOB=$E2E_DIR/lp.job  # what the stand-in lp was given, once it has run
READER_STATUS=$E2E_DIR/reader.status  # the reader's exit status, once it has ended

# start_reader_on FILE: a session running $READER on FILE, 80 x 25, silent.
start_reader_on() {
  local fakebin=$E2E_DIR/fakebin
  mkdir -p "$fakebin"
  cat > "$fakebin/lp" <<LP
#!/bin/sh
cat > "$LP_JOB.part"
mv "$LP_JOB.part" "$LP_JOB"
LP
  chmod +x "$fakebin/lp"
  e2e_start 80 25 "PATH='$fakebin':\$PATH SDL_AUDIODRIVER=dummy '$READER' '$1'; echo \$? > '$READER_STATUS'"
}

# print_entry: P, Y, and the job at lp.
print_entry() {
  send P
  wait_for_text "Do you want a paper copy?"
  send y
  wait_until "lp to have the job" test -s "$LP_JOB"
}

# leave_to_the_shell MENU_TEXT: Esc to the menu (which shows MENU_TEXT), Esc
# out; the reader ends with status 0.
leave_to_the_shell() {
  wait_for_text "Press <F1> for Help"
  leave_to_the_shell_from_the_menu "$1"
}

# leave_to_the_shell_from_the_menu MENU_TEXT: the same from a part's menu:
# Esc to the book's menu (which shows MENU_TEXT), Esc out.
leave_to_the_shell_from_the_menu() {
  send Escape
  wait_for_text "$1"
  send Escape
  wait_until "the reader to end" test -s "$READER_STATUS"
  expect_eq "the exit status" 0 "$(cat "$READER_STATUS")"
}
