#!/usr/bin/env bash
# What the reader, its libraries included, writes to disk: started with a
# fresh HOME and TMPDIR and no sound server, walked into a chapter and out
# again, with strace seeing every thread and child. A book directory, and a
# book made from a file with --no-remember or READER_NO_REMEMBER=1, make no
# file-creating, write-opening, linking, renaming or removing system call
# outside /dev and leave HOME and TMPDIR empty. A book made from a file
# writes its place and nothing else: the folders up to
# HOME/.local/state/reader, the places file in it, made through a
# temporary file renamed over it, mode 0600, and the lock file beside it
# (mode 0600) that writers hold while they replace the places file. The
# PulseAudio client, reached through SDL, would otherwise make
# ~/.config/pulse and a /tmp/pulse-* directory on every start.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

command -v strace >/dev/null || fail "strace is not installed"
make_book 100
# With the sound on, so that the speaker loads SDL and its audio back ends.
sed -i '6s/.*//' "$BOOK/book.cfg"
FILE_BOOK="$E2E_DIR/novel.txt"
seq -f 'line %.0f!' 1 100 > "$FILE_BOOK"

# traced_walk NAME WORD...: runs the reader under strace with the WORDs
# (VAR=VALUE settings, then the options and the book) in a fresh HOME and
# TMPDIR ($E2E_DIR/NAME.home, NAME.tmp) without XDG_STATE_HOME, opens the
# chapter, pages down, leaves it and quits; the trace is $E2E_DIR/NAME.trace.
traced_walk() {
  local name=$1 settings=() words=()
  shift
  for word in "$@"; do
    if [[ $word == *=* ]]; then settings+=("$word"); else words+=("$word"); fi
  done
  mkdir -p "$E2E_DIR/$name.home" "$E2E_DIR/$name.tmp"
  e2e_start 80 25 "env -u XDG_RUNTIME_DIR -u PULSE_SERVER -u SDL_AUDIODRIVER -u XDG_STATE_HOME \
    HOME=$(shell_words "$E2E_DIR/$name.home") TMPDIR=$(shell_words "$E2E_DIR/$name.tmp") ${settings[*]} \
    strace -f -qq -o $(shell_words "$E2E_DIR/$name.trace") -e trace=file,desc $(shell_words "$READER" "${words[@]}")"
  wait_for_menu
  send Enter
  wait_for_page 1
  send NPage
  wait_for_page 24
  send Escape
  wait_for_menu
  # The reader ends only once its audio device has been opened or given up,
  # so the trace holds the sound set-up whole.
  send Escape
  wait_for_exit
  e2e_stop
  local trace="$E2E_DIR/$name.trace"
  [ -s "$trace" ] || fail "$name: strace wrote no trace"
  grep -q 'execve(' "$trace" || fail "$name: the trace does not show the reader starting"
}

# changes NAME: the calls of NAME's trace that change the file system or
# open a file for writing, outside /dev.
changes() {
  local trace="$E2E_DIR/$1.trace"
  grep -E '(^|[ (])(mkdir|mkdirat|symlink|symlinkat|link|linkat|rename|renameat|renameat2|unlink|unlinkat|rmdir|truncate|mknod|mknodat|chmod|fchmodat|chown|fchownat|lchown|utimensat|utimes|creat)\(' "$trace" || true
  grep -E '(open|openat|openat2)\(' "$trace" | grep -E 'O_CREAT|O_WRONLY|O_RDWR|O_TRUNC|O_APPEND' |
    grep -vE '\("/dev/|, "/dev/' || true
}

# left NAME: what NAME's run left in its HOME and TMPDIR.
left() { (cd "$E2E_DIR" && find "$1.home" "$1.tmp" -mindepth 1 | sort); }

expect_no_writes() {
  local name=$1 made
  made=$(changes "$name")
  [ -z "$made" ] || fail "$name: file system changes: $made"
  made=$(left "$name")
  [ -z "$made" ] || fail "$name: left in HOME or TMPDIR: $made"
}

note "a book directory writes nothing"
traced_walk directory "$BOOK"
expect_no_writes directory

note "a book made from a file with --no-remember writes nothing"
traced_walk no_remember --sound --no-remember "$FILE_BOOK"
expect_no_writes no_remember

note "a book made from a file with READER_NO_REMEMBER=1 writes nothing"
traced_walk no_remember_variable READER_NO_REMEMBER=1 --sound "$FILE_BOOK"
expect_no_writes no_remember_variable

note "a book made from a file writes its places file and nothing else"
traced_walk remembering --sound "$FILE_BOOK"
state="$E2E_DIR/remembering.home/.local/state/reader"
# Each change names the folders on the way to the state folder, or, relative
# to that folder, the places file, its temporary file or its lock file.
others=$(changes remembering | grep -vE "\"$E2E_DIR/remembering\.home/\.local(/state(/reader)?)?\"|\"places(\.new-[0-9]+|\.lock)?\"" || true)
[ -z "$others" ] || fail "changes beside the places file: $others"
changes remembering | grep -qE 'rename(at2?)?\(.*"places\.new-[0-9]+".*"places"' ||
  fail "the places file was not renamed into place: $(changes remembering)"
expect_eq "what the run left" "$(printf '%s\n' remembering.home/.local remembering.home/.local/state \
  remembering.home/.local/state/reader remembering.home/.local/state/reader/places \
  remembering.home/.local/state/reader/places.lock)" "$(left remembering)"
expect_eq "the places file's mode" 600 "$(stat -c %a "$state/places")"
expect_eq "the lock file's mode" 600 "$(stat -c %a "$state/places.lock")"
expect_eq "the places file's first line" "reader places 1" "$(head -n 1 "$state/places")"
expect_eq "the places file's books" 1 "$(tail -n +2 "$state/places" | wc -l)"
pass
