#!/usr/bin/env bash
# A book's place that cannot be written as the reader ends, because another
# reader holds the places file's lock all the while: quitting gives one line
# on stderr once the terminal is back, status 0 and no places file.
#
# usage: reader_busy_places_test.sh READER
set -euo pipefail
source "$(dirname "$0")/file_book_lib.sh"

READER=${1:?usage: $0 READER}
command -v flock >/dev/null || { echo "SKIP ($E2E_NAME): no flock command"; exit 77; }

BOOK=$E2E_DIR/three.txt
for c in 1 2 3; do
  printf 'CHAPTER %d.\n\n' "$c"
  for n in $(seq 1 100); do printf 'Chapter %d, line %03d.\n' "$c" "$n"; done
  printf '\nThe end of chapter %d.\n\n' "$c"
done > "$BOOK"

STATE=$XDG_STATE_HOME/reader
mkdir -p -m 0700 "$XDG_STATE_HOME" "$STATE"
# Another reader's write, held for the whole test.
# The sleep itself holds the lock, so that killing it lets the lock go.
(exec 9>"$STATE/places.lock" && flock 9 && exec sleep 600) >/dev/null 2>&1 &
HOLDER=$!
trap 'kill "$HOLDER" 2>/dev/null || true; e2e_cleanup' EXIT
wait_until "the lock to be held" sh -c "! flock -n '$STATE/places.lock' true"

NOTE="reader: your place was not kept: another reader held the places file"

note "quitting while the lock is held"
e2e_start 80 25 "SDL_AUDIODRIVER=dummy '$READER' '$BOOK' 2>'$E2E_DIR/stderr'; echo \$? > '$READER_STATUS'"
wait_for_text "CHAPTER 1."
send Enter
wait_for_text "Press <F1> for Help"
send NPage
wait_for_text "Chapter 1, line 040."
leave_to_the_shell "CHAPTER 1."
expect_eq "stderr" "$NOTE" "$(cat "$E2E_DIR/stderr")"
[ -e "$STATE/places" ] && fail "a places file was written under another reader's lock"

pass
