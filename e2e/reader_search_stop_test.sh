#!/usr/bin/env bash
# A search through a large text file stopped in a real terminal: Esc typed
# with the Enter that starts the search stops it, the status line says
# "Search stopped." and the page is the one the search began on; the Esc
# does nothing else (the reader stays on the page).
#
# usage: reader_search_stop_test.sh READER
set -euo pipefail
source "$(dirname "$0")/file_book_lib.sh"
E2E_TIMEOUT=60

READER=${1:?usage: $0 READER}
BOOK=$E2E_DIR/long.txt
# Eight chapters of 200000 lines each (about 40 MB); the phrase is absent.
awk 'BEGIN {
  print "Title: Search Stop Test\n\nAuthor: Nobody\n"
  for (c = 1; c <= 8; ++c) {
    print "CHAPTER " c ".\n"
    for (l = 1; l <= 200000; ++l) print "Chapter " c ", line " l "."
    print ""
  }
}' > "$BOOK"

start_reader_on "$BOOK"
wait_for_text "CHAPTER 8."
send Enter
wait_for_text "Press <F1> for Help"
page_before=$(screen_text | sed -n '1,24p')

note "Esc typed at once stops the search on the page it began on"
send s
wait_for_text "What are you looking for?"
send_text "absent phrase"
send Enter Escape
wait_for_text "Search stopped."
screen_lacks "Nothing found." || fail "the search ran to its end"
expect_eq "the page after the stop" "$page_before" "$(screen_text | sed -n '1,24p')"

note "the next key is the viewer's, and the key hints are back"
send Down
wait_for_text "Press <F1> for Help"
screen_lacks "Search stopped." || fail "the stop notice outlived the next key"
leave_to_the_shell "CHAPTER 8."
pass
