#!/usr/bin/env bash
# A technical manual made into an EPUB by pandoc, read in a real 80 x 25
# terminal as a new user would: its contents page is not a chapter, a table
# that fits shows in columns, a command line too wide goes on after a \ in
# the last column, footnotes show as [1] without their back-link arrows, and
# a table too wide shows a row at a time as "header: value" lines.
#
# usage: epub_manual_test.sh READER MANUAL_EPUB
set -euo pipefail
source "$(dirname "$0")/file_book_lib.sh"

READER=${1:?usage: $0 READER MANUAL_EPUB}
MANUAL=${2:?usage: $0 READER MANUAL_EPUB}
[ -s "$MANUAL" ] || fail "$MANUAL is missing"

start_reader_on "$MANUAL"
note "the menu lists the manual's three chapters, and no contents page"
wait_for_text " QUIT "
expect_screen_has "Starting the pump"
expect_screen_has "Words used here"
expect_screen_has "Parts list"

note "the first chapter: a table in columns and a long command continued"
send Enter
wait_for_text "Press <F1> for Help"
expect_screen_has "Setting  Default  Meaning"
expect_screen_has "rate     40       litres a minute"
expect_screen_has "--log-file=/var/log/pump/nor\\"
expect_screen_has "th-basin-manual-start.log"
expect_screen_has "from one file.[1] Each setting"

note "its footnotes, each with its label and no arrow after it"
send End
wait_for_text "[2] Blank lines and lines starting with # are ignored."
expect_screen_has "[1] The file is called pump.cfg and lives beside the program."
screen_lacks "program.?" || fail "a back-link arrow shows as ?"

note "the parts list, too wide for columns, a row at a time"
send Escape
wait_for_text " QUIT "
send Down Down Enter
wait_for_text "Part number: PX-2201-NORTHERN-BASIN-IMPELLER-ASSEMBLY"
expect_screen_has "Notes on fitting: fit-with-the-arrow-pointing-towards-the-outlet-side"
expect_screen_has "Part number: PX-2202"

leave_to_the_shell " QUIT "
pass
