#!/usr/bin/env bash
# Every way the reader prints without a terminal (--help, --version,
# --check DIR, --text FILE, --text DIR) fails when standard output cannot
# be written, a full device or a closed descriptor: exit status 1 and one
# line on stderr with the reason. It stops at the first write that fails,
# reading no more of the book, and a standard error that cannot be written
# either still ends with a status that is not 0.
set -euo pipefail
reader=$1
book=$2
failures=0
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A failed check is counted, not fatal, so that one run reports every failure.
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# A text book, and a book directory, of a few lines each.
printf 'Chapter 1\n\nThe first words.\n\nChapter 2\n\nThe last words.\n' >"$work/tale.txt"
mkdir -p "$work/small"
printf 'T\n\n\n\n\n\n\nOne\n' >"$work/small/book.cfg"
for _ in $(seq 19); do printf '\n' >>"$work/small/book.cfg"; done
printf 'one.txt\n' >>"$work/small/book.cfg"
printf 'A line with\ta tab.\n' >"$work/small/one.txt"

# mode_args NAME: sets `args` to the arguments of the mode NAME (paths may
# hold blanks, so each mode is an array of its own).
mode_args() {
  case $1 in
    help) args=(--help) ;;
    version) args=(--version) ;;
    check_clean) args=(--check "$book") ;;
    check_problems) args=(--check "$work/small") ;;
    text_file) args=(--text "$work/tale.txt") ;;
    text_dir) args=(--text "$book") ;;
    large_text_file) args=(--text "$work/large.txt") ;;
    large_text_dir) args=(--text "$work/large_dir") ;;
    large_check_dir) args=(--check "$work/large_dir") ;;
  esac
}

# run NAME HOW ARGS...: runs the reader with stdin from /dev/null and stdout
# to /dev/full (HOW=full), closed (HOW=closed) or /dev/null (HOW=null),
# keeping its stderr and status.
run() {
  local name=$1 how=$2
  shift 2
  local status=0
  case $how in
    full) "$reader" "$@" </dev/null >/dev/full 2>"$work/$name.err" || status=$? ;;
    closed) "$reader" "$@" </dev/null >&- 2>"$work/$name.err" || status=$? ;;
    null) "$reader" "$@" </dev/null >/dev/null 2>"$work/$name.err" || status=$? ;;
  esac
  echo "$status" >"$work/$name.status"
}

expect_status() { [ "$(cat "$work/$1.status")" = "$2" ] || fail "$1: exit status $(cat "$work/$1.status"), wanted $2"; }
# expect_error NAME LINE: stderr is that one line and nothing more.
expect_error() {
  [ "$(cat "$work/$1.err")" = "$2" ] && [ "$(wc -l <"$work/$1.err")" -eq 1 ] ||
    fail "$1: stderr is '$(head -c 300 "$work/$1.err")', wanted '$2'"
}

for name in help version check_clean check_problems text_file text_dir; do
  mode_args "$name"
  # Each mode works where its output can be written, so each failure below
  # is the output's.
  run "${name}_null" null "${args[@]}"
  case $name in
    check_problems) expect_status "${name}_null" 1 ;;
    *) expect_status "${name}_null" 0 ;;
  esac
  [ ! -s "$work/${name}_null.err" ] || fail "${name}_null: stderr is '$(cat "$work/${name}_null.err")'"

  run "${name}_full" full "${args[@]}"
  expect_status "${name}_full" 1
  expect_error "${name}_full" "reader: cannot write the output: No space left on device"

  run "${name}_closed" closed "${args[@]}"
  expect_status "${name}_closed" 1
  expect_error "${name}_closed" "reader: cannot write the output: Bad file descriptor"

  # Standard error cannot be written either: nothing can be told, but the
  # status still says the run failed.
  status=0
  "$reader" "${args[@]}" </dev/null >/dev/full 2>/dev/full || status=$?
  [ "$status" = 1 ] || fail "${name}: stdout and stderr full: exit status $status, wanted 1"
  status=0
  "$reader" "${args[@]}" </dev/null >&- 2>&- || status=$?
  [ "$status" = 1 ] || fail "${name}: stdout and stderr closed: exit status $status, wanted 1"
done

# An error line that cannot be written keeps its own status; a run that
# needs to write nothing on stderr does not miss it.
status=0
"$reader" --bogus </dev/null >/dev/null 2>&- || status=$?
[ "$status" = 2 ] || fail "bad argument, stderr closed: exit status $status, wanted 2"
status=0
"$reader" --bogus </dev/null >/dev/null 2>/dev/full || status=$?
[ "$status" = 2 ] || fail "bad argument, stderr full: exit status $status, wanted 2"
status=0
"$reader" --version </dev/null >/dev/null 2>&- || status=$?
[ "$status" = 0 ] || fail "--version, stderr closed: exit status $status, wanted 0"

# A large book stops at the first write that fails: far less than the book
# is read. What a run read is the rchar of the shell that waited for it
# (/proc/PID/io counts a child's reads to its parent once it has ended).
large=$((32 << 20))
line='A long line of the large chapter, longer than any page row can show whole, and then some more words.'
head -c "$large" < <(yes "$line") >"$work/large.txt"
mkdir -p "$work/large_dir"
cp "$work/small/book.cfg" "$work/large_dir/book.cfg"
ln "$work/large.txt" "$work/large_dir/one.txt"

# bytes_read HOW ARGS...: the bytes the reader read in a run with stdout as
# run() sets it (its stderr and status in $work/read.*).
bytes_read() {
  local how=$1
  shift
  local out=/dev/null
  [ "$how" = full ] && out=/dev/full
  local script='kept=$1; shift; "$@" </dev/null >"$0" 2>"$kept.err"; echo $? >"$kept.status"
    read -r _ rchar </proc/$$/io; echo "$rchar"'
  bash -c "$script" "$out" "$work/read" "$reader" "$@"
}

if [ -r /proc/self/io ]; then
  for name in large_text_dir large_check_dir; do
    mode_args "$name"
    read_bytes=$(bytes_read full "${args[@]}")
    expect_status read 1
    expect_error read "reader: cannot write the output: No space left on device"
    [ "$read_bytes" -lt $((large / 4)) ] ||
      fail "$name: $read_bytes bytes read of a $large-byte chapter after the output failed"
  done
  # A text file is read whole once to find its chapters before any text
  # is written: the run to /dev/full reads the book that much less than a
  # run that writes it all.
  whole=$(bytes_read null --text "$work/large.txt")
  expect_status read 0
  stopped=$(bytes_read full --text "$work/large.txt")
  expect_status read 1
  expect_error read "reader: cannot write the output: No space left on device"
  [ $((whole - stopped)) -gt $((large / 2)) ] ||
    fail "large text file: $stopped bytes read to a full device, $whole to /dev/null: it read on after the failure"
else
  echo "note: /proc/self/io is missing: the bytes read are not measured"
fi

# The writes tried: one to stdout, which fails, and no more. Only where
# strace may trace the reader.
if command -v strace >/dev/null && strace -o /dev/null true 2>/dev/null; then
  for name in large_text_file large_text_dir large_check_dir; do
    mode_args "$name"
    status=0
    strace -e trace=write -o "$work/$name.trace" "$reader" "${args[@]}" </dev/null >/dev/full 2>/dev/null || status=$?
    [ "$status" = 1 ] || fail "$name under strace: exit status $status, wanted 1"
    writes=$(grep -c '^write(1,' "$work/$name.trace" || true)
    [ "$writes" = 1 ] || fail "$name: $writes writes to stdout, wanted the one that failed"
    grep -q '^write(1, .* = -1 ENOSPC' "$work/$name.trace" || fail "$name: no write to stdout failed with ENOSPC"
  done
else
  echo "note: strace cannot trace here: the writes are not counted"
fi

if [ "$failures" -eq 0 ]; then
  echo "PASS: output failures"
  exit 0
fi
exit 1
