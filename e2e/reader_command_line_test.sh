#!/usr/bin/env bash
# The command line of the reader: --help and --version print and end, bad
# arguments and a standard input or output that is not a terminal give one
# line on stderr and exit code 2, and nothing is drawn on stdout.
set -euo pipefail
reader=$1
book=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A failed check is counted, not fatal, so that one run reports every
# failure; each check therefore ends in `|| fail`.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# run NAME ARGS...: runs the reader with stdin from /dev/null, keeping status,
# stdout and stderr.
run() {
  local name=$1
  shift
  local status=0
  "$reader" "$@" </dev/null >"$work/$name.out" 2>"$work/$name.err" || status=$?
  echo "$status" >"$work/$name.status"
}

expect_status() { [ "$(cat "$work/$1.status")" = "$2" ] || fail "$1: exit status $(cat "$work/$1.status"), wanted $2"; }
expect_lines() { [ "$(wc -l <"$work/$1.$2")" -eq "$3" ] || fail "$1: $(wc -l <"$work/$1.$2") lines on std$2, wanted $3"; }
expect_text() { grep -q -F -- "$3" "$work/$1.$2" || fail "$1: std$2 lacks '$3'"; }
expect_empty() { [ ! -s "$work/$1.$2" ] || fail "$1: std$2 is not empty: $(head -c 200 "$work/$1.$2" | od -c | head -3)"; }

run help --help
expect_status help 0
expect_text help out "Usage: reader [DIR]"
expect_text help out "PgUp, I, Ctrl-R"
expect_empty help err

run version --version
expect_status version 0
expect_text version out "reader "
expect_lines version out 1
expect_empty version err

run bogus --bogus
expect_status bogus 2
expect_lines bogus err 1
expect_text bogus err "--bogus"
expect_empty bogus out

run missing "$work/no-such-book"
expect_status missing 2
expect_lines missing err 1
expect_text missing err "no-such-book"
expect_empty missing out

run two "$book" "$book"
expect_status two 2
expect_lines two err 1
expect_empty two out

# Standard input is /dev/null here: not a terminal.
run no_tty "$book"
expect_status no_tty 2
expect_lines no_tty err 1
expect_text no_tty err "terminal"
expect_empty no_tty out

# --check looks a book over without a terminal: the guide is clean, and a
# slip is one line with its book.cfg line number.
run check_clean --check "$book"
expect_status check_clean 0
expect_lines check_clean out 1
expect_text check_clean out "no problems found"
expect_empty check_clean err

mkdir -p "$work/slip"
printf 'T\n\n\n\n\nNo Sound\n\nOne\n' >"$work/slip/book.cfg"
for _ in $(seq 19); do printf '\n' >>"$work/slip/book.cfg"; done
printf 'one.txt\n' >>"$work/slip/book.cfg"
printf 'text\n' >"$work/slip/one.txt"
run check_slip --check "$work/slip"
expect_status check_slip 1
expect_lines check_slip out 2
expect_text check_slip out "book.cfg:6: 'No Sound' is not exactly \"no sound\""
expect_text check_slip out "1 problem"

# Names from outside reach the terminal escaped: a path, and a chapter name
# in book.cfg, that would set the window title and clear the screen.
expect_no_escape() { ! grep -q -P '[\x00-\x08\x0b-\x1f\x7f]' "$work/$1.$2" || fail "$1: std$2 holds a control byte: $(od -c "$work/$1.$2" | head -3)"; }
hostile=$'\e]0;X\a\e[2Jzz'
run hostile_path "$work/$hostile"
expect_status hostile_path 2
expect_lines hostile_path err 1
expect_text hostile_path err '\e]0;X\x07\e[2Jzz'
expect_no_escape hostile_path err
mkdir -p "$work/hostile"
printf 'T\n\n\n\n\n\n\nOne\n' >"$work/hostile/book.cfg"
for _ in $(seq 19); do printf '\n' >>"$work/hostile/book.cfg"; done
printf '%s\n' "$hostile" >>"$work/hostile/book.cfg"
run check_hostile --check "$work/hostile"
expect_status check_hostile 1
expect_text check_hostile out "the chapter file '\e]0;X\x07\e[2Jzz' cannot be opened: no such file"
expect_no_escape check_hostile out

# --text writes the book's text for a pipe, without a terminal: each entry's
# title, then its chapter, every letter in UTF-8; a file that cannot be read
# ends as it does when shown.
printf 'Chapter 1\n\nThe caf\xc3\xa9 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.\n\nChapter 2\n\nEnd.\n' >"$work/tale.txt"
run text --text "$work/tale.txt"
expect_status text 0
expect_empty text err
[ "$(cat "$work/text.out")" = "$(printf 'Chapter 1\nChapter 1\n\nThe caf\xc3\xa9 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb0.\n\nChapter 2\nChapter 2\n\nEnd.')" ] ||
  fail "text: stdout is $(od -c "$work/text.out" | head -5)"
printf '\177ELF\0\0\0\0' >"$work/program.bin"
run text_binary --text "$work/program.bin"
expect_status text_binary 2
expect_lines text_binary err 1
expect_text text_binary err "binary data"
expect_empty text_binary out
run text_missing --text "$work/no-such-file.txt"
expect_status text_missing 2
expect_empty text_missing out
run text_guide --text "$book"
expect_status text_guide 0
expect_text text_guide out "Welcome! You are reading a book"

# A book directory that cannot be opened says why, before any terminal is
# needed; as root nothing is refused, so an ordinary user tries it.
mkdir -p "$work/closed"
chmod 000 "$work/closed"
chmod 755 "$work"
as_user=()
can_try=1
if [ "$(id -u)" -eq 0 ]; then
  as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups)
  # Only where that user may run the reader at all (its build may sit in a
  # folder closed to others).
  command -v setpriv >/dev/null && "${as_user[@]}" "$reader" --version >/dev/null 2>&1 || can_try=0
fi
[ "$can_try" -eq 1 ] || echo "note: no ordinary user can run $reader here; the closed directory is not tried"
if [ "$can_try" -eq 1 ]; then
  status=0
  "${as_user[@]}" "$reader" "$work/closed" </dev/null >"$work/closed.out" 2>"$work/closed.err" || status=$?
  echo "$status" >"$work/closed.status"
  expect_status closed 1
  expect_lines closed err 1
  expect_text closed err "cannot open '$work/closed': Permission denied"
  expect_empty closed out
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: command line"
  exit 0
fi
exit 1
