#!/usr/bin/env bash
# A plain text file opened as a book in a real 80 x 25 terminal: a novel
# from the shared corpus, copied at test time, shows its title box and its
# chapters grouped in the menu, a group opens a menu of its chapters, and
# the first chapter pages, ends, searches and prints (to a stand-in for lp). A binary file is refused first, with
# the terminal never taken.
#
# usage: text_book_test.sh READER NOVEL
set -euo pipefail
source "$(dirname "$0")/file_book_lib.sh"

READER=${1:?usage: $0 READER NOVEL}
NOVEL=${2:?usage: $0 READER NOVEL}
if [ ! -s "$NOVEL" ]; then
  echo "SKIP ($E2E_NAME): the corpus novel $NOVEL is not there"
  exit 77
fi
BOOK=$E2E_DIR/pride.txt
cp "$NOVEL" "$BOOK"

note "a binary file is refused with one line and status 2"
printf '\177ELF\0\0\0\0binary' > "$E2E_DIR/program"
status=0
"$READER" "$E2E_DIR/program" > "$E2E_DIR/out" 2> "$E2E_DIR/err" < /dev/null || status=$?
expect_eq "the status for a binary file" 2 "$status"
expect_eq "the message" "reader: $E2E_DIR/program: binary data: neither a text file nor an EPUB" "$(cat "$E2E_DIR/err")"
[ -s "$E2E_DIR/out" ] && fail "a refused file wrote to stdout"


# The first chapter starts on the line after the licence header's START line.
first=$(($(grep -n '^\*\*\* START OF' "$BOOK" | cut -d: -f1) + 1))
line_of() { sed -n "$1p" "$BOOK" | tr -d '\r'; }
row_shows_line() { [ "$(screen_row "$1" | sed 's/ *$//')" = "$(line_of "$2")" ]; }

start_reader_on "$BOOK"
note "the menu: the title box and the chapters in groups of four"
wait_for_text "Chapter 1 - Chapter 4"
expect_screen_has "Pride and Prejudice"
expect_screen_has "by Jane Austen"
expect_screen_has "Chapter 57 - Chapter 60"
expect_screen_has " Chapter 61 "
expect_screen_has " QUIT "

note "the first group opens a menu of its four chapters"
send Enter
wait_for_text " BACK "
expect_screen_has " Chapter 4 "
expect_screen_has "Chapter 1 - Chapter 4"

note "the first chapter opens past the licence header"
send Enter
wait_for_text "Press <F1> for Help"
wait_until "row 20 to show the novel's first sentence" row_shows_line 20 $((first + 19))
screen_lacks "Project Gutenberg" || fail "the licence header is shown"

note "PgDn: the bottom row becomes the top one"
send NPage
wait_until "row 1 to show line $((first + 23))" row_shows_line 1 $((first + 23))

note "End: the chapter ends before Chapter 2"
last=$(awk -v from="$first" 'NR >= from && /^Chapter 2$/ { exit } NR >= from && NF { last = $0 } END { print last }' "$BOOK")
send End
wait_for_line "$last"
screen_lacks "Chapter 2" || fail "End went past the chapter's end"

note "search: a phrase of Chapter 1 is found"
send Home
wait_until "row 1 to show the first line again" row_shows_line 1 "$first"
send S
wait_for_text "What are you looking for?"
send_text "truth universally acknowledged"
send Enter
wait_for_text "Press [Enter] to continue search."
expect_screen_has "It is a truth universally acknowledged"
send Escape
wait_for_text "Press <F1> for Help"

note "search: an absent phrase is not found"
send S
wait_for_text "What are you looking for?"
send_text "no such phrase in the novel"
send Enter
wait_for_text "Nothing found."
send x
wait_for_text "Press <F1> for Help"

note "print: the chapter goes to lp, and only the chapter"
print_entry
grep -q "It is a truth universally acknowledged" "$LP_JOB" || fail "the job lacks the first chapter"
grep -q "^Chapter 2" "$LP_JOB" && fail "the job holds chapter 2"

note "Esc: back to the group's menu; Esc twice more: the book's menu, then out"
wait_for_text "Press <F1> for Help"
send Escape
wait_for_text " BACK "
leave_to_the_shell_from_the_menu "Chapter 57 - Chapter 60"
pass
