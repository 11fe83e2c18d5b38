#!/usr/bin/env bash
# SIGTERM, SIGHUP and SIGINT end the reader at once in the states where it
# does not wait for a key: streaming a chapter to an lp that has stopped
# reading, waiting for an lp that does not finish, and decoding a huge
# one-line chapter. Each time the terminal comes back as it was found, the
# reader ends by the signal, and a running lp is ended with it. The time from
# the signal to the reader's end is printed for each case.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 20000  # some 240 kB to print: more than a pipe and the printer's buffer hold
BIG_BOOK="$E2E_DIR/bigbook"
FAKEBIN="$E2E_DIR/bin"
mkdir -p "$FAKEBIN" "$BIG_BOOK"
cp "$BOOK/book.cfg" "$BIG_BOOK/"
# One line of 300 MiB of two-byte UTF-8 characters.
# yes and tr end by SIGPIPE once head has enough: not a failure here.
{ yes 'é' | tr -d '\n' || true; } | head -c $((300 << 20)) > "$BIG_BOOK/chap1.txt"

# An lp that takes nothing and never ends, and one that takes the whole job
# and then never ends; both leave their process id behind.
printf '#!/bin/sh\necho $$ > "%s/lp.pid"\nexec sleep 600\n' "$E2E_DIR" > "$FAKEBIN/lp.stalls"
printf '#!/bin/sh\necho $$ > "%s/lp.pid"\ncat > /dev/null\ntouch "%s/lp.read"\nexec sleep 600\n' \
  "$E2E_DIR" "$E2E_DIR" > "$FAKEBIN/lp.never_ends"
chmod +x "$FAKEBIN"/lp.*

e2e_start_shell 80 25
run_in_shell "ulimit -c 0"

# The reader's state letter (R running, S sleeping) and its CPU time in ticks.
process_state() { awk '{ print $3 }' "/proc/$1/stat" 2>/dev/null; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat" 2>/dev/null; }
is_sleeping() { [ "$(process_state "$1")" = S ]; }
has_worked() { [ "$(cpu_ticks "$1")" -ge "$2" ] 2>/dev/null; }

# print_with LP: the viewer on the page, P, Y with LP as the lp on the PATH.
print_with() {
  ln -sf "lp.$1" "$FAKEBIN/lp"
  print_first_chapter
  wait_until "lp to start" test -s "$E2E_DIR/lp.pid"
}

# signal_in STATE SIGNAL: brings the reader to STATE, sends SIGNAL, checks
# how it ended.
signal_in() {
  local state=$1 signal=$2 name pid lp="" sent ended number
  name=$(echo "${state}_$signal" | tr 'A-Z' 'a-z')
  note "$name: SIG$signal while $state"
  rm -f "$E2E_DIR/lp.pid" "$E2E_DIR/lp.read"
  if [ "$state" = decoding ]; then
    BOOK=$BIG_BOOK start_watched_reader "$name"
  else
    start_watched_reader "$name" "PATH=$FAKEBIN:\$PATH"
  fi
  wait_for_menu
  pid=$(reader_pid)
  [ -n "$pid" ] || fail "no reader process found"
  case $state in
    printing)  # lp reads nothing: the reader waits for room in the pipe
      print_with stalls
      wait_until "the reader to wait for lp" is_sleeping "$pid" ;;
    finishing)  # lp has the whole job: the reader waits for it to end
      print_with never_ends
      wait_until "lp to read the job" test -e "$E2E_DIR/lp.read"
      wait_until "the reader to wait for lp" is_sleeping "$pid" ;;
    decoding)  # the chapter opened: its one line is being decoded
      local start
      start=$(cpu_ticks "$pid")
      send Enter
      wait_until "the reader to decode the chapter" has_worked "$pid" $((start + 10)) ;;
  esac
  [ -s "$E2E_DIR/lp.pid" ] && lp=$(cat "$E2E_DIR/lp.pid")
  sent=$(date +%s%N)
  kill -"$signal" "$pid"
  number=$(kill -l "$signal")
  expect_watched_reader_ended "$name" $((128 + number))
  ended=$(cat "$E2E_DIR/$name.end")
  note "$name: the reader ended $(( (ended - sent) / 1000000 )) ms after the signal"
  if [ -n "$lp" ]; then
    ! kill -0 "$lp" 2>/dev/null || fail "lp ($lp) still runs after the reader ended ($name)"
  fi
}

for state in printing finishing decoding; do
  for signal in TERM HUP INT; do signal_in "$state" "$signal"; done
done
pass
