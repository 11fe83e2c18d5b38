#!/usr/bin/env bash
# The reader runs, silent, where no thread can be made for its speaker: with
# little address space (ulimit -v) and, as an ordinary user, with no further
# process allowed (ulimit -u 1). Its menu shows, Esc ends it with status 0
# and nothing on stderr.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 30
# The ordinary user must reach the book.
chmod 755 "$E2E_DIR"
chmod -R a+rX "$BOOK"
e2e_start_shell 80 25

# under_limit NAME COMMAND_PREFIX LIMIT: runs the reader through bash with
# `ulimit LIMIT`, prefixed by COMMAND_PREFIX, and checks it runs and ends.
under_limit() {
  local name=$1 prefix=$2 limit=$3
  note "$name: $prefix ulimit $limit"
  run_in_shell "clear; $prefix bash -c 'ulimit $limit && exec \"\$0\" \"\$1\"' '$READER' '$BOOK' 2> $E2E_DIR/$name.err; echo \"reader ended ($name): \$?\""
  wait_for_menu
  send Escape
  wait_for_line "reader ended ($name): 0"
  [ ! -s "$E2E_DIR/$name.err" ] || fail "$name: stderr: $(cat "$E2E_DIR/$name.err")"
}

# The least address space (KiB) in which the program starts at all, found
# by halving: the libraries it loads set it, so it is measured, not fixed.
least_address_space() {
  local low=1000 high=4000000 middle
  while [ $((high - low)) -gt 250 ]; do
    middle=$(((low + high) / 2))
    if bash -c 'ulimit -v "$1" && exec "$2" --version' _ "$middle" "$READER" >/dev/null 2>&1; then
      high=$middle
    else
      low=$middle
    fi
  done
  echo "$high"
}

# A little more than that: too little for the sound thread's stack (8 MiB)
# and the audio libraries on top of the program.
under_limit address_space "" "-v $(($(least_address_space) + ${LIMITS_MARGIN_KIB:-6000}))"
if command -v setpriv >/dev/null && [ "$(id -u)" = 0 ]; then
  under_limit one_process "setpriv --reuid=nobody --regid=nogroup --clear-groups" "-u 1"
else
  # Not root: this user's own processes already exceed one.
  under_limit one_process "" "-u 1"
fi
pass
