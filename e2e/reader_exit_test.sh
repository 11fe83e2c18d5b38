#!/usr/bin/env bash
# How the reader ends when its book cannot be read: the two screens of a
# missing book.cfg stay as they are, then exit status 1 and one stderr line
# naming the directory once the terminal is back; a book.cfg that the user
# may not read gives its real reason the same way.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"
E2E_TIMEOUT=20

# run_until_exit DIR USER...: runs the reader on DIR (as USER when given),
# answers the failure screen and waits for the end.
run_until_exit() {
  local dir=$1
  shift
  e2e_stop
  e2e_start 80 25 "$* $READER $dir 2>$E2E_DIR/stderr; echo \$? >$E2E_DIR/status"
  wait_for_text "Cannot find file BOOK.CFG, which is essential."
  wait_for_text "Press any key to return to DOS"
  send x
  wait_for_exit
}

mkdir -p "$E2E_DIR/empty"
note "no book.cfg"
run_until_exit "$E2E_DIR/empty"
expect_eq "exit status" 1 "$(cat "$E2E_DIR/status")"
expect_eq "stderr" "reader: no book.cfg in '$E2E_DIR/empty'" "$(cat "$E2E_DIR/stderr")"

as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null && "${as_user[@]}" "$READER" --version >/dev/null 2>&1; then
  note "a book.cfg without read permission, as an ordinary user"
  make_book 30
  chmod 000 "$BOOK/book.cfg"
  chmod 755 "$E2E_DIR"  # the user reaches the book; the shell writes status and stderr
  run_until_exit "$BOOK" "${as_user[@]}"
  expect_eq "exit status" 1 "$(cat "$E2E_DIR/status")"
  expect_eq "stderr" "reader: cannot open book.cfg in '$BOOK': Permission denied" "$(cat "$E2E_DIR/stderr")"
else
  note "no ordinary user can run the reader here: the unreadable book.cfg is not tried"
fi
pass
