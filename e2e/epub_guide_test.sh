#!/usr/bin/env bash
# The bundled guide as an EPUB, opened in a real 80 x 25 terminal: its menu
# lists the guide's chapters, a chapter pages, searches and prints (to a
# stand-in for lp).
#
# usage: epub_guide_test.sh READER GUIDE_EPUB
set -euo pipefail
source "$(dirname "$0")/file_book_lib.sh"

READER=${1:?usage: $0 READER GUIDE_EPUB}
GUIDE=${2:?usage: $0 READER GUIDE_EPUB}
[ -s "$GUIDE" ] || fail "$GUIDE is missing: scripts/make-guide-epub makes it"
# Without a terminal the reader stops after opening the book: an EPUB it can
# read gets as far as asking for a terminal.
"$READER" "$GUIDE" < /dev/null > /dev/null 2> "$E2E_DIR/err" || true
grep -q "must be a terminal" "$E2E_DIR/err" || fail "the guide did not open: $(cat "$E2E_DIR/err")"

start_reader_on "$GUIDE"
note "the menu lists the guide's chapters"
wait_for_text " QUIT "
expect_screen_has "Opening text files and EPUBs"

note "the first chapter opens and pages"
send Enter
wait_for_text "Press <F1> for Help"
first_page=$(screen_text)
page_moved() { [ "$(screen_text)" != "$first_page" ]; }
send NPage
wait_until "the page to move" page_moved

note "search finds a word of the guide"
send Home
send S
wait_for_text "What are you looking for?"
send_text "chapter"
send Enter
wait_for_text "Press [Enter] to continue search."
send Escape
wait_for_text "Press <F1> for Help"

note "print: the chapter goes to lp"
print_entry

note "Esc twice: back to the menu, then out"
leave_to_the_shell " QUIT "
pass
