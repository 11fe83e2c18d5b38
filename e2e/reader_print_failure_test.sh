#!/usr/bin/env bash
# When lp fails, the status line gives lp's own first line of error, cut to
# fit the line: " Not printed: <why>. Press any key.", and any key brings the
# page back.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

make_book 100
FAKEBIN="$E2E_DIR/bin"
mkdir -p "$FAKEBIN"
# An lp that reads the job, then refuses it with the message in $LP_SAYS.
printf '#!/bin/sh\ncat > /dev/null\nprintf "%%s\\n" "$LP_SAYS" "a second line" >&2\nexit 1\n' > "$FAKEBIN/lp"
chmod +x "$FAKEBIN/lp"

# refused_with MESSAGE EXPECTED_STATUS_LINE
refused_with() {
  note "lp says: $1"
  e2e_start 80 25 "env PATH=$FAKEBIN:\$PATH LP_SAYS='$1' $READER $BOOK"
  print_first_chapter
  wait_for_row 25 "^ Not printed: "
  expect_eq "the status line" "$2" "$(screen_row 25 | sed 's/ *$//')"
  send x
  wait_for_page 1
  e2e_stop
}

refused_with "lp: Error - No default destination." " Not printed: No default destination. Press any key."
refused_with "lp: Error - the printer queue is paused and every job waits for the operator to come back" \
  " Not printed: the printer queue is paused and every job waits. Press any key."
pass
