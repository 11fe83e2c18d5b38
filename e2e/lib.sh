# Sourced, not run (hence no shebang and no run bit): shared verbs for
# end-to-end tests in a real terminal. A test sources this file, starts a tmux session of a given size running a command, then types
# keys into it and reads the screen back. Each test runs its own tmux server
# on a private socket, killed (with its temporary directory) on exit.
#
#   source lib.sh
#   e2e_start 80 25 "some command"     # a session running it, LANG=C.UTF-8
#   e2e_start 80 25 "$(shell_words "$PROGRAM" "$DIR")"   # paths kept whole
#   wait_for_text "Chapter 1"          # poll the screen until it shows
#   send Down PPage C-c                # tmux key names
#   send_text "héllo"                  # literal text, UTF-8
#   send_hex 1b 5b 31 7e               # raw bytes
#   screen_text; screen_with_colours   # the pane as text / with SGR codes
#   tty_state                          # stty -a of the pane's terminal
#   pass                               # at the end: prints the verdict

set -euo pipefail  # every test runs in strict mode, whether it set it or not
export LC_ALL=C.UTF-8  # grep, sed and awk here count box characters as one

E2E_NAME=$(basename "$0" .sh)
E2E_SOCKET="e2e-${E2E_NAME}-$$-${RANDOM}"
E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/${E2E_NAME}.XXXXXX")
E2E_TIMEOUT=${E2E_TIMEOUT:-20}  # seconds a wait may take before the test fails
# A book made from a file keeps its place under XDG_STATE_HOME: each test
# keeps its own, never the user's.
export XDG_STATE_HOME="$E2E_DIR/state"
E2E_STARTED=0

e2e_tmux() { tmux -L "$E2E_SOCKET" -f /dev/null "$@"; }

e2e_cleanup() {
  # The server goes even when a test ended its session itself (a closed
  # terminal): a server left without sessions need not exit on its own.
  e2e_tmux kill-server 2>/dev/null || true
  rm -rf "$E2E_DIR"
}
trap e2e_cleanup EXIT

fail() {
  echo "FAIL ($E2E_NAME): $*" >&2
  if [ "$E2E_STARTED" = 1 ]; then
    echo "---- screen ----" >&2
    screen_text >&2 2>/dev/null
    echo "----------------" >&2
  fi
  exit 1
}

note() { echo "-- $*"; }

pass() { echo "PASS ($E2E_NAME)"; exit 0; }

# e2e_start COLUMNS ROWS COMMAND: a detached session whose one pane runs
# COMMAND (through sh) with LANG=C.UTF-8, the test's own XDG_STATE_HOME and
# tmux's own TERM.
e2e_start() {
  local columns=$1 rows=$2 command=$3
  e2e_tmux new-session -d -s e2e -x "$columns" -y "$rows" \
    "env LANG=C.UTF-8 LC_ALL= XDG_STATE_HOME=$(shell_words "$XDG_STATE_HOME") $command" || fail "tmux did not start"
  E2E_STARTED=1
  # The server stays when its session is killed, so that e2e_stop and a new
  # e2e_start do not race with a server on its way out.
  e2e_tmux set-option -s exit-empty off >/dev/null
  e2e_tmux set-option -t e2e window-size manual >/dev/null
  e2e_tmux set-option -t e2e remain-on-exit on >/dev/null
  e2e_tmux set-option -t e2e status off >/dev/null
  e2e_tmux resize-window -t e2e -x "$columns" -y "$rows"
}

# shell_words WORD...: the words as one command line for sh, each in single
# quotes, so that a path with blanks (or quotes) stays one word.
shell_words() {
  local word line=""
  for word in "$@"; do
    line+="'${word//\'/\'\\\'\'}' "
  done
  printf '%s' "${line% }"
}

# Ends the session (and its program) so that e2e_start can start another.
e2e_stop() { e2e_tmux kill-session -t e2e 2>/dev/null || true; }

# e2e_start_shell COLUMNS ROWS: an interactive bash without start-up files
# and without line editing (so it leaves the terminal modes alone), with the
# prompt "e2e$ ". Commands are then typed with run_in_shell.
e2e_start_shell() {
  e2e_start "$1" "$2" "env PS1='e2e\$ ' bash --norc --noprofile --noediting -i"
  wait_for_text 'e2e$'
}

# Types a command line into the pane and presses Enter.
run_in_shell() { e2e_tmux send-keys -t e2e -l "$1" && e2e_tmux send-keys -t e2e Enter; }

resize() { e2e_tmux resize-window -t e2e -x "$1" -y "$2"; }

send() { e2e_tmux send-keys -t e2e "$@"; }
send_text() { e2e_tmux send-keys -t e2e -l "$1"; }
send_hex() { e2e_tmux send-keys -t e2e -H "$@"; }

# The pane as plain text, one line per row.
screen_text() { e2e_tmux capture-pane -t e2e -p; }
# The pane with its attributes as SGR escape sequences; tmux carries the
# colour state over from line to line, so a line need not restate it.
screen_with_colours() { e2e_tmux capture-pane -t e2e -p -e -N; }
# One row of the pane, 1-based.
screen_row() { screen_text | sed -n "$1p"; }

pane_tty() { e2e_tmux display-message -t e2e -p '#{pane_tty}'; }
# 1 while the program in the pane is on the alternate screen.
alternate_on() { e2e_tmux display-message -t e2e -p '#{alternate_on}'; }
pane_dead() { e2e_tmux display-message -t e2e -p '#{pane_dead}'; }
pane_is_dead() { [ "$(pane_dead)" = 1 ]; }
on_alternate_screen() { [ "$(alternate_on)" = 1 ]; }
on_normal_screen() { [ "$(alternate_on)" = 0 ]; }
# The terminal modes of the pane's tty, as `stty -a` prints them.
tty_state() { stty -a < "$(pane_tty)"; }

# wait_until DESCRIPTION COMMAND...: polls COMMAND until it succeeds. The
# command's arguments are expanded once, by the caller: poll a function (like
# pane_is_dead), not a "$(...)" of one.
wait_until() {
  local what=$1
  shift
  local deadline=$((SECONDS + E2E_TIMEOUT))
  until "$@"; do
    [ "$SECONDS" -lt "$deadline" ] || fail "timed out waiting for $what"
    sleep 0.05
  done
}

screen_has() { screen_text | grep -F -- "$1" >/dev/null; }
screen_lacks() { ! screen_has "$1"; }
# True when some row, blanks around it ignored, is exactly LINE.
screen_has_line() {
  screen_text | awk -v want="$1" '{ sub(/^[ \t]+/, ""); sub(/[ \t]+$/, "") } $0 == want { found = 1 } END { exit !found }'
}

# Polls until the screen shows TEXT (a fixed string) somewhere.
wait_for_text() { wait_until "\"$1\" on the screen" screen_has "$1"; }
wait_for_line() { wait_until "the line \"$1\"" screen_has_line "$1"; }
# True when row ROW (1-based) matches the extended regular expression RE.
row_matches() { screen_row "$1" | grep -E -- "$2" >/dev/null; }
wait_for_row() { wait_until "row $1 to match /$2/" row_matches "$1" "$2"; }
wait_for_exit() { wait_until "the program in the pane to end" pane_is_dead; }
wait_for_no_text() { wait_until "\"$1\" to leave the screen" screen_lacks "$1"; }

expect_screen_has() { screen_has "$1" || fail "the screen does not show \"$1\""; }

# expect_eq WHAT EXPECTED ACTUAL
expect_eq() {
  [ "$2" = "$3" ] || fail "$1: expected \"$2\", got \"$3\""
}

# expect_same_file WHAT FILE1 FILE2
expect_same_file() {
  diff -u "$2" "$3" >&2 || fail "$1 differ"
}
