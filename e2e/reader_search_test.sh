#!/usr/bin/env bash
# The search prompt in a real terminal: a phrase pasted from a UTF-8 source
# (curly quotes, an em dash, a letter the PC set lacks, Cyrillic) types what
# the page shows and finds the line; a phrase longer than the box stays
# inside it.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"
E2E_TIMEOUT=30

make_book 60
# Line 40 in UTF-8: the page shows it in PC text.
sed -i '40s/.*/She said \xe2\x80\x9cit\xe2\x80\x99s here\xe2\x80\x9d \xe2\x80\x94 by the fj\xc3\xb8rd\xe2\x80\xa6/' "$BOOK/chap1.txt"
sed -i '45s/.*/\xd0\x92 \xd0\x9c\xd0\xbe\xd1\x81\xd0\xba\xd0\xb2\xd0\xb5 \xd1\x89\xd0\xb8./' "$BOOK/chap1.txt"  # "В Москве щи."
e2e_start 80 25 "$READER $BOOK"
wait_for_menu
send Enter
wait_for_page 1

note "a pasted phrase finds the line the page shows"
send s
wait_for_text "What are you looking for?"
send_text $'\u201cit\u2019s here\u201d \u2014 by the fj\u00f8rd\u2026'
wait_for_text "\"it's here\" -- by the fjord..."
send Enter
wait_for_text "to continue search"
screen_has_line "She said \"it's here\" -- by the fjord..." || fail "the match screen lacks the line"
send q
wait_for_text "Press <F1> for Help"

note "a phrase typed in Cyrillic finds the line in Latin letters"
send s
wait_for_text "What are you looking for?"
send_text $'\u041c\u043e\u0441\u043a\u0432\u0435 \u0449\u0438'
wait_for_text "Moskve shchi"
send Enter
wait_for_text "to continue search"
screen_has_line "V Moskve shchi." || fail "the match screen lacks the Cyrillic line"
send q
wait_for_text "Press <F1> for Help"

note "a phrase of 70 characters stays in the box"
send s
wait_for_text "What are you looking for?"
long=$(printf 'abcdefghij%.0s' 1 2 3 4 5 6 7)
send_text "$long"
# The box's input row holds the last 59 characters, inside the frame.
wait_for_row 7 "║ ${long:11}  ║"
row_matches 6 "What are you looking for\\?" || fail "the question left the box: $(screen_row 6)"
row_matches 8 "╚═+╝" || fail "the input ran onto the frame: $(screen_row 8)"
send BSpace
wait_for_row 7 "║ ${long:10:59}  ║"
send Escape
wait_for_row 7 "║ {62}║"
send_text "line 33!"
send Enter
wait_for_text "to continue search"
send q
wait_for_text "Press <F1> for Help"
send Escape
wait_for_menu
send Escape
wait_for_exit
pass
