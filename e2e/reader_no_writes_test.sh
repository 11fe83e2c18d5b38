#!/usr/bin/env bash
# The reader, its libraries included, creates and changes no file or
# directory: started with a fresh HOME and TMPDIR and no sound server, walked
# into a chapter and out again, it makes no file-creating, write-opening,
# linking, renaming or removing system call (strace sees every thread and
# child) outside /dev, and leaves HOME and TMPDIR empty. The PulseAudio
# client, reached through SDL, would otherwise make ~/.config/pulse and a
# /tmp/pulse-* directory on every start.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

command -v strace >/dev/null || fail "strace is not installed"
make_book 100
# With the sound on, so that the speaker loads SDL and its audio back ends.
sed -i '6s/.*//' "$BOOK/book.cfg"
HOME_DIR="$E2E_DIR/home"
TEMP_DIR="$E2E_DIR/tmp"
TRACE="$E2E_DIR/trace"
mkdir -p "$HOME_DIR" "$TEMP_DIR"

e2e_start 80 25 "env -u XDG_RUNTIME_DIR -u PULSE_SERVER -u SDL_AUDIODRIVER HOME=$HOME_DIR TMPDIR=$TEMP_DIR \
  strace -f -qq -o $TRACE -e trace=file,desc $READER $BOOK"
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

[ -s "$TRACE" ] || fail "strace wrote no trace"
grep -q 'execve(' "$TRACE" || fail "the trace does not show the reader starting"
changes=$(grep -E '(^|[ (])(mkdir|mkdirat|symlink|symlinkat|link|linkat|rename|renameat|renameat2|unlink|unlinkat|rmdir|truncate|mknod|mknodat|chmod|fchmodat|chown|fchownat|lchown|utimensat|utimes|creat)\(' "$TRACE" || true)
write_opens=$(grep -E '(open|openat|openat2)\(' "$TRACE" | grep -E 'O_CREAT|O_WRONLY|O_RDWR|O_TRUNC|O_APPEND' |
  grep -vE '\("/dev/|, "/dev/' || true)
[ -z "$changes" ] || fail "file system changes: $changes"
[ -z "$write_opens" ] || fail "files opened for writing: $write_opens"
left=$(find "$HOME_DIR" "$TEMP_DIR" -mindepth 1)
[ -z "$left" ] || fail "left in HOME or TMPDIR: $left"
pass
