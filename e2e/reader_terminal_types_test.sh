#!/usr/bin/env bash
# Terminals the reader cannot draw on: with TERM=dumb (no cursor
# addressing) it refuses before drawing anything, with one line on stderr
# that names the terminal type, and exit status 2; the terminal is left as it
# was. An unknown terminal type is refused the same way, and its message is
# never lost while the speaker opens the audio device in the background:
# fifty starts in a row all print it.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 30
e2e_start_shell 80 25

note "TERM=dumb: refused, named, nothing drawn"
run_in_shell "clear; stty -a > $E2E_DIR/dumb.before; TERM=dumb '$READER' '$BOOK' 2> $E2E_DIR/dumb.err; echo \"reader ended (dumb): \$?\"; stty -a > $E2E_DIR/dumb.after"
wait_for_line "reader ended (dumb): 2"
wait_until "the shell to record the modes" test -s "$E2E_DIR/dumb.after"
expect_same_file "stty -a before and after TERM=dumb" "$E2E_DIR/dumb.before" "$E2E_DIR/dumb.after"
expect_eq "lines on stderr" 1 "$(wc -l < "$E2E_DIR/dumb.err")"
grep -qF "'dumb'" "$E2E_DIR/dumb.err" || fail "the message does not name the terminal: $(cat "$E2E_DIR/dumb.err")"
expect_eq "alternate screen after TERM=dumb" 0 "$(alternate_on)"
screen_lacks "QUIT" || fail "the menu was drawn on a dumb terminal"

note "TERM=nosuchterm, fifty times: every start prints why it ends"
run_in_shell "clear; for i in \$(seq 50); do TERM=nosuchterm '$READER' '$BOOK' 2> $E2E_DIR/unknown.\$i; echo \$? >> $E2E_DIR/unknown.status; done; echo 'starts done'"
E2E_TIMEOUT=120 wait_for_line "starts done"
expect_eq "exit statuses" "$(printf '2\n%.0s' $(seq 50))" "$(cat "$E2E_DIR/unknown.status")"
silent=0
for i in $(seq 50); do
  grep -qF "reader: the terminal type 'nosuchterm' is unknown" "$E2E_DIR/unknown.$i" || silent=$((silent + 1))
done
expect_eq "starts whose message was lost" 0 "$silent"
pass
