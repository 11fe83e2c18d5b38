#!/usr/bin/env bash
# The reader fills the terminal: at 80 x 24 the menu leaves out its blank top
# row and the page has 23 rows above the status line (PgDn moves 22 lines);
# resized to 200 x 60 the page keeps its top line, grows to 59 rows with the
# 80 columns centred and the page and status colours across the whole width,
# and PgDn moves 58 lines; below 80 x 24 the notice asks for 80 x 24; back
# at 80 x 25 the page is the 80 x 25 one.
set -euo pipefail
source "$(dirname "$0")/reader_lib.sh"

ESC=$'\e'
# The SGR codes that open row N of the coloured capture, as ";a;b;".
row_opening_codes() {
  printf ';%s;' "$(screen_with_colours | sed -n "$1p" | grep -oE "^($ESC\\[[0-9;]*m)+" |
    sed -e "s/$ESC\\[//g" -e 's/m/;/g' -e 's/;$//')"
}

make_book 1000
e2e_start 80 24 "$(shell_words "$READER" "$BOOK")"

note "80 x 24: the menu without its blank first row"
wait_for_menu
wait_for_row 21 "Use arrow keys to select chapter,"
wait_for_row 3 "The chapter"  # row 4 at 80 x 25

note "80 x 24: a page of 23 rows"
send Enter
wait_for_page 1
wait_for_row 23 "^line 23!"
wait_for_row 24 "Press <F1> for Help"
send NPage
wait_for_page 23
wait_for_row 23 "^line 45!"

note "200 x 60: the same top line, 59 rows, the text centred"
resize 200 60
wait_for_row 59 "^ {60}line 81!"
wait_for_row 1 "^ {60}line 23!"
wait_for_row 60 "Press <F1> for Help"
case "$(row_opening_codes 1)" in *";47;"*) ;; *) fail "row 1 does not open in the page background: $(row_opening_codes 1)" ;; esac
case "$(row_opening_codes 60)" in *";44;"*) ;; *) fail "the status row does not open in blue: $(row_opening_codes 60)" ;; esac
send NPage
wait_for_row 1 "^ {60}line 81!"
wait_for_row 59 "^ {60}line 139!"

note "smaller than 80 x 24: the notice"
resize 79 23
wait_for_line "This reader needs a terminal of at least 80 x 24;"

note "80 x 25: the 80 x 25 page at the same place"
resize 80 25
wait_for_row 1 "^line 81!"
wait_for_row 24 "^line 104!"
wait_for_row 25 "Press <F1> for Help"
send Escape
wait_for_menu
send Escape
wait_for_exit
pass
