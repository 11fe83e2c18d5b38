#!/usr/bin/env bash
# The installed reader, walked the way a user walks it, in a real 80 x 25
# terminal: the chapter menu, a long chapter paged and searched, printed to a
# stand-in for lp, the help page, colour changes, a chapter in accented text,
# a chapter whose file is missing, and the way out, which must give the
# terminal back as it was. Each step waits for the screen it expects.
#
# usage: user_flow_test.sh BUILD_DIR [CMAKE]
: "${E2E_TIMEOUT:=60}"  # loaded machines draw slowly
set -euo pipefail
source "$(dirname "$0")/flow_lib.sh"

command -v perl > /dev/null || fail "perl is needed to read the colours"
BUILD=${1:?usage: $0 BUILD_DIR [CMAKE]}
CMAKE=${2:-cmake}
PREFIX=$E2E_DIR/prefix
BOOK=$E2E_DIR/book
FAKEBIN=$E2E_DIR/fakebin
LONG_LINES=$E2E_DIR/long.lines  # the long chapter as the screen shows it
ESC=$'\e'

note "install into a temporary prefix"
"$CMAKE" --install "$BUILD" --prefix "$PREFIX" > "$E2E_DIR/install.log" ||
  { cat "$E2E_DIR/install.log" >&2; fail "cmake --install failed"; }
for file in bin/reader share/man/man1/reader.1 share/reader/guide/book.cfg; do
  [ -s "$PREFIX/$file" ] || fail "the install lacks $file"
done
[ -x "$PREFIX/bin/reader" ] || fail "the installed reader is not executable"

# The test book: a long chapter that crosses the 400-line window, with one
# line of 74 characters holding the word searched for; a short chapter in
# UTF-8 and PC bytes mixed; a chapter whose file does not exist.
mkdir -p "$BOOK" "$FAKEBIN"
LONG_TOTAL=500
MATCH_LINE=420
MATCH_TEXT="Line $MATCH_LINE of the long chapter hides the word marmalade between other words."
MATCH_TEXT=${MATCH_TEXT:0:74}
for ((n = 1; n <= LONG_TOTAL; n++)); do
  if [ "$n" = "$MATCH_LINE" ]; then echo "$MATCH_TEXT"; else echo "Line $n of the long chapter"; fi
done > "$LONG_LINES"
sed 's/$/\r/' "$LONG_LINES" > "$BOOK/LONG.TXT"  # a DOS book: CR LF line ends

{
  echo "Accents, some lines in UTF-8 and some in PC bytes"
  echo "UTF-8: Un café crème à la façon de grand-mère."
  printf 'PC: Die Br\x81cke \x81ber den Flu\xe1 f\x81hrt nach K\x94ln.\n'
  echo "UTF-8: ¿Dónde está el niño? ½ £ ¥ Ñ"
  printf 'PC: Se\xa4or, \xa8qu\x82 tal? \xab \x9c \x9d\n'
  echo "UTF-8: “quoted” – and — dashes"
} > "$BOOK/ACCENTS.TXT"
ACCENTS_SHOWN=(
  "Accents, some lines in UTF-8 and some in PC bytes"
  "UTF-8: Un café crème à la façon de grand-mère."
  "PC: Die Brücke über den Fluß führt nach Köln."
  "UTF-8: ¿Dónde está el niño? ½ £ ¥ Ñ"
  "PC: Señor, ¿qué tal? ½ £ ¥"
  "UTF-8: \"quoted\" - and -- dashes"
)

{
  printf '%s\n' "" "FLOW TEST BOOK" "" "A book for the e2e walk" "" "sound on" "left"
  printf '%s\n' "The long chapter" "Accents" "The missing chapter"
  for ((n = 0; n < 17; n++)); do echo; done
  printf '%s\n' LONG.TXT ACCENTS.TXT MISSING.TXT
} > "$BOOK/book.cfg"

# lp as the reader calls it: keeps its arguments and the job it was given.
cat > "$FAKEBIN/lp" <<EOF
#!/bin/sh
printf '%s\n' "\$@" > "$E2E_DIR/lp.args.part"
cat > "$E2E_DIR/lp.job.part"
mv "$E2E_DIR/lp.args.part" "$E2E_DIR/lp.args"
mv "$E2E_DIR/lp.job.part" "$E2E_DIR/lp.job"
echo called >> "$E2E_DIR/lp.calls"
exit 0
EOF
chmod +x "$FAKEBIN/lp"

note "start the installed reader from a shell"
e2e_start_shell 80 25
outside_before=$(tty_state)
run_in_shell "clear; PATH=$(shell_words "$FAKEBIN"):\$PATH SDL_AUDIODRIVER=dummy sh -c 'stty -a > \"\$2.before\"; \"\$0\" \"\$1\"; echo \"reader ended: \$?\"; stty -a > \"\$2.after\"' $(shell_words "$PREFIX/bin/reader" "$BOOK" "$E2E_DIR/stty")"

# ---------------------------------------------------------------- the menu
# Title block: WHOLEBOX(8, 3, 23, 7), its frame on columns 8-34 and rows
# 3-11, the titles centred in 23 columns from column 10 on rows 5-9. Menu:
# MAXLENGTH 19, so entries of 21 columns in a frame on columns 50-72 from
# row 3. Hint frame on columns 3-39, rows 21-24.
menu_row() {  # menu_row ROW: the menu screen's row ROW
  local row=$1 entry
  start_row
  case $row in
    3) place 8 "╔$(repeat ═ 25)╗"; place 50 "╔$(repeat ═ 21)╗" ;;
    4 | 5 | 6 | 7 | 8 | 9 | 10) place 7 "█║$(repeat ' ' 25)║" ;;
    11) place 7 "█╚$(repeat ═ 25)╝" ;;
    12) place 7 "$(repeat █ 27)" ;;
    21) place 3 "╔$(repeat ═ 35)╗" ;;
    22) place 3 "║ Use arrow keys to select chapter, ║" ;;
    23) place 3 "║   then press the [Enter] key.     ║" ;;
    24) place 3 "╚$(repeat ═ 35)╝" ;;
  esac
  case $row in
    6) place 10 "    FLOW TEST BOOK     " ;;
    8) place 10 "A book for the e2e walk" ;;
  esac
  case $row in
    4) entry=" The long chapter    " ;;
    5) entry=" Accents             " ;;
    6) entry=" The missing chapter " ;;
    7) entry=" QUIT                " ;;
  esac
  [ -n "${entry:-}" ] && place 49 "█║$entry║"
  [ "$row" = 8 ] && place 49 "█╚$(repeat ═ 21)╝"
  [ "$row" = 9 ] && place 49 "$(repeat █ 23)"
  built_row
}
menu_is() {
  local row
  for row in $(seq 1 25); do row_is "$row" "$(menu_row "$row")" || return 1; done
}
expect_menu() {
  local row
  for row in $(seq 1 25); do expect_row "$row" "$(menu_row "$row")"; done
}
# highlighted ENTRY [BOX]: true when menu entry ENTRY (1-4) shows reversed:
# its first cell a blank in the highlight's background, the rest in the box
# colour (SGR background BOX, blue unless told) on grey; the others white on
# the box colour.
highlighted() {
  local row=$(($1 + 3)) box=${2:-44} other
  [ "$(colour_runs $row 51 71)" = "97/47*1 $((box - 10))/47*20" ] &&
    for other in 4 5 6 7; do
      [ "$other" = "$row" ] || [ "$(colour_runs $other 51 71)" = "97/$box*21" ] || return 1
    done
}

wait_until "the chapter menu" menu_is
expect_menu
note "menu colours: page, frames, shadows, title, entries, hint"
expect_colours "the page around the boxes" "30/47*6" colour_runs 1 1 6
expect_colours "the title frame" "92/44" cell_colour 3 8
expect_colours "the title frame's right side" "92/44" cell_colour 6 34
expect_colours "the title's shadow" "30/44" cell_colour 12 7
expect_colours "the title" "97/44*14" text_colours 6 "FLOW TEST BOOK"
expect_colours "the title block's backgrounds" "47*6 44*28 47*14 44*2 47*21 44*1 47*8" background_runs 4
expect_colours "the menu frame" "92/44" cell_colour 3 50
expect_colours "the menu's shadow" "30/44*23" colour_runs 9 49 71
expect_colours "the hint" "30/47*37" colour_runs 22 3 39
highlighted 1 || fail "entry 1 is not the one highlighted: $(colour_runs 4 51 71)"

note "the highlight wraps around at both ends"
send Up
wait_until "QUIT highlighted" highlighted 4
send Down
wait_until "the first entry highlighted again" highlighted 1

# --------------------------------------------------------- the long chapter
STATUS="     Use arrows & Page keys. Press <F1> for Help & Options. <Esc> to Quit. "
note "open the long chapter: lines 1-24 and the key hints"
send Enter
wait_for_page "$LONG_LINES" 1 24
wait_for_row_text 25 "$STATUS"
expect_colours "the status line" "97/44*80" colour_runs 25
expect_colours "the page's text" "30/47*26" text_colours 1 "Line 1 of the long chapter"
expect_colours "the page's backgrounds" "47*80" background_runs 12

note "Down and Up: one line"
send Down
wait_for_page "$LONG_LINES" 2 25
send Up
wait_for_page "$LONG_LINES" 1 24
note "PgDn: the bottom line becomes the top one; PgUp goes back"
send NPage
wait_for_page "$LONG_LINES" 24 47
send PPage
wait_for_page "$LONG_LINES" 1 24
send NPage
wait_for_page "$LONG_LINES" 24 47
note "End: the last page ends on the chapter's last line"
send End
wait_for_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"
wait_for_row_text 25 "$STATUS"
note "Home: back to lines 1-24"
send Home
wait_for_page "$LONG_LINES" 1 24
wait_for_row_text 25 "$STATUS"

note "9: autoscroll at the fastest speed; another key stops it"
# The number of the chapter line on the top row, when the rows show a whole
# page of consecutive lines from there.
scrolled_past() {
  local top
  top=$(screen_row 1 | sed -n 's/^Line \([0-9]*\) of the long chapter$/\1/p')
  [ -n "$top" ] && [ "$top" -ge "$1" ] && page_is_lines "$LONG_LINES" "$top" $((top + 23))
}
send 9
wait_until "autoscroll past line 30" scrolled_past 30
send x
# Had x not stopped it, Home would only stop autoscroll and the page would
# stay where scrolling left it.
send Home
wait_for_page "$LONG_LINES" 1 24
wait_for_row_text 25 "$STATUS"

# -------------------------------------------------------------- the search
note "search: the prompt box"
send s
# WHOLEBOX(10, 5, 60, 2) on the cleared page, the question centred in the
# 60 columns from column 12.
search_box_is() {
  row_is 5 "$(start_row; place 10 "╔$(repeat ═ 62)╗"; built_row)" &&
    row_is 6 "$(start_row; place 9 "█║"; place 28 "What are you looking for?"; place 73 "║"; built_row)" &&
    row_is 7 "$(start_row; place 9 "█║"; place 73 "║"; built_row)" &&
    row_is 8 "$(start_row; place 9 "█╚$(repeat ═ 62)╝"; built_row)" &&
    row_is 9 "$(start_row; place 9 "$(repeat █ 64)"; built_row)"
}
wait_until "the search box" search_box_is
for row in 1 2 3 4 10 24; do expect_row $row ""; done
expect_colours "the question" "97/44*25" text_colours 6 "What are you looking for?"
expect_colours "the search box frame" "92/44" cell_colour 5 10
send_text "MARMAlade"
wait_for_row_text 7 "$(start_row; place 9 "█║ MARMAlade"; place 73 "║"; built_row)"
send Enter

note "the match: ten lines before it, the line reversed, thirteen after"
match_screen_is() {
  local expected
  expected=$(sed -n "$((MATCH_LINE - 10)),$((MATCH_LINE + 13))p" "$LONG_LINES")
  [ "$(screen_text | sed -n '1,24p')" = "$expected" ]
}
MATCH_PROMPT="        Press [Enter] to continue search. Press any other key to cancel."
wait_until "the match screen" match_screen_is
wait_for_row_text 25 "$MATCH_PROMPT"
expect_colours "the matching line, reversed" "97/40*74" colour_runs 11 1 74
expect_colours "the line above the match" "30/47*28" text_colours 10 "Line 419 of the long chapter"
expect_colours "the line below the match" "30/47*28" text_colours 12 "Line 421 of the long chapter"
expect_colours "the prompt's \"Press [\"" "97/44*7" text_colours 25 "Press ["
expect_colours "the blinking \"Enter\"" "97/44b*5" text_colours 25 "Enter"
expect_colours "the prompt's middle" "97/44*28" text_colours 25 "] to continue search. Press "
expect_colours "the blinking \"any other key\"" "97/44b*13" text_colours 25 "any other key"
expect_colours "the prompt's end" "97/44*11" text_colours 25 " to cancel."

note "Enter: no further match, the end message"
send Enter
NOTHING="     Nothing found.$(repeat ' ' 31)Press any key to continue."
wait_for_row_text 25 "$NOTHING"
for row in 1 11 24; do expect_row $row ""; done
expect_colours "the end message" "97/44*80" colour_runs 25
expect_colours "the cleared page" "47*80" background_runs 11
note "a key: the chapter's last page"
send x
wait_for_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"
wait_for_row_text 25 "$STATUS"

# -------------------------------------------------------------- printing
# WHOLEBOX(10, 5, 60, 4): the four texts centred in 60 columns from column 12.
print_box_row() {  # print_box_row ROW TEXT
  local pad=$(((59 - ${#2}) / 2))
  start_row
  place 9 "█║"
  place $((12 + pad)) "$2"
  place 73 "║"
  built_row
}
print_box_is() {
  row_is 5 "$(start_row; place 10 "╔$(repeat ═ 62)╗"; built_row)" &&
    row_is 6 "$(print_box_row 6 "You have selected the Print option (<P>.")" &&
    row_is 7 "$(print_box_row 7 "Do you want a paper copy?")" &&
    row_is 8 "$(print_box_row 8 "If printer is ready, on line and has enough paper,")" &&
    row_is 9 "$(print_box_row 9 "press <Y>. Press <N> to abort.")" &&
    row_is 10 "$(start_row; place 9 "█╚$(repeat ═ 62)╝"; built_row)" &&
    row_is 11 "$(start_row; place 9 "$(repeat █ 64)"; built_row)"
}
note "print, declined: any key but Y"
send p
wait_until "the print box" print_box_is
for row in 1 4 12 24; do expect_row $row ""; done
expect_colours "the print box's text" "97/44*25" text_colours 7 "Do you want a paper copy?"
send n
wait_for_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"
[ ! -e "$E2E_DIR/lp.calls" ] || fail "declining the print still called lp"

note "print, confirmed: the whole chapter reaches lp, cut to 70 columns, CR LF"
send P
wait_until "the print box" print_box_is
send y
wait_until "lp to receive the job" test -e "$E2E_DIR/lp.calls"
wait_for_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"
wait_for_row_text 25 "$STATUS"
expect_eq "lp's calls" "called" "$(cat "$E2E_DIR/lp.calls")"
printf '%s\n' -s -t "The long chapter" > "$E2E_DIR/lp.args.expected"
expect_same_file "lp's arguments" "$E2E_DIR/lp.args.expected" "$E2E_DIR/lp.args"
awk '{ printf "%s\r\n", substr($0, 1, 70) }' "$LONG_LINES" > "$E2E_DIR/lp.job.expected"
cmp "$E2E_DIR/lp.job.expected" "$E2E_DIR/lp.job" ||
  fail "the printed job differs from the chapter cut to 70 columns with CR LF"
grep -qF "${MATCH_TEXT:0:70}"$'\r' "$E2E_DIR/lp.job" || fail "the 74-column line is not cut to 70"

# ------------------------------------------------------------------ help
note "F1: the help page in white on blue inside a double frame"
HELP_TEXT=(
  "              LORVANTA by Tarrowby 000-000-0000"
  " $(repeat _ 31) HELP SCREEN $(repeat _ 31)"
  " The Following keys do:"
  ""
  " [Pg Up], [Pg Dn], [Home], [End], & arrow keys : Scrolling"
  ""
  " [Esc] : To Exit chapter or Exit to DOS"
  ""
  " [F1] : Help, This screen"
  ""
  " [S] : Search for a particular word or phrase"
  ""
  " [P] : Print file to paper"
  ""
  " [F3] through [F10] or Left & Right Arrows : Change colors"
  ""
  " [1] through [9]  Autoscroll at various speeds. (Try it!) Any key to stop"
  ""
  " [T] : Turn off/on sound"
  ""
  ""
  "$(repeat ' ' 48)Press any key to continue"
)
help_row() {  # help_row ROW: the help screen's row ROW
  start_row
  case $1 in
    1) place 1 "╔$(repeat ═ 78)╗" ;;
    24) place 1 "╚$(repeat ═ 78)╝" ;;
    25) ;;
    *) place 1 "║"; place 2 "${HELP_TEXT[$1 - 2]}"; place 80 "║" ;;
  esac
  built_row
}
help_is() {
  local row
  for row in $(seq 1 25); do row_is "$row" "$(help_row "$row")" || return 1; done
}
send F1
wait_until "the help page" help_is
for row in 1 2 3 12 23 24; do
  expect_colours "help row $row" "97/44*80" colour_runs $row
done
expect_colours "the status line under the help page" "40*80" background_runs 25
note "any key closes it"
send z
wait_for_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"
wait_for_row_text 25 "$STATUS"

# --------------------------------------------------------------- colours
page_background_is() { [ "$(background_runs 1)" = "$1*80" ] && [ "$(background_runs 24)" = "$1*80" ]; }
note "F4: the page background steps up from white (shown grey) to black"
send F4
wait_until "a black page" page_background_is 40
expect_colours "black text on black" "30/40*28" text_colours 1 "Line 477 of the long chapter"
note "Right: up again, to blue"
send Right
wait_until "a blue page" page_background_is 44
note "Left and F3: back down to black and then to white"
send Left
wait_until "a black page" page_background_is 40
send F3
wait_until "a grey page" page_background_is 47
expect_colours "the status line" "97/44*80" colour_runs 25
note "F8: the status line's background steps from blue to green"
send F8
status_is_green() { [ "$(colour_runs 25)" = "97/42*80" ]; }
wait_until "a green status line" status_is_green
expect_row 25 "$STATUS"
expect_page "$LONG_LINES" $((LONG_TOTAL - 23)) "$LONG_TOTAL"

# ------------------------------------------------- back to the menu
note "Esc: the menu again, the chapter just read highlighted, boxes in green"
send Escape
wait_until "the chapter menu" menu_is
wait_until "the first entry highlighted on green" highlighted 1 42
expect_colours "the title block in the new colours" "97/42*14" text_colours 6 "FLOW TEST BOOK"

note "the accents chapter: UTF-8 and PC bytes shown as the same letters"
send Down
wait_until "the second entry highlighted" highlighted 2 42
send Enter
printf '%s\n' "${ACCENTS_SHOWN[@]}" > "$E2E_DIR/accents.shown"
wait_for_page "$E2E_DIR/accents.shown" 1 ${#ACCENTS_SHOWN[@]}
wait_for_row_text 25 "$STATUS"
send Escape
wait_until "the chapter menu" menu_is

note "the missing chapter: the message, a key, the menu on the same entry"
send Down
wait_until "the third entry highlighted" highlighted 3 42
send Enter
missing_is() {
  row_is 1 "CANNOT READ FILE: MISSING.TXT" && row_is 2 "" &&
    row_is 3 "Perhaps it is missing or misplaced." &&
    row_is 4 "Press any key to return to menu." && row_is 5 ""
}
wait_until "the missing-file message" missing_is
expect_colours "the message in page colours" "30/47*29" text_colours 1 "CANNOT READ FILE: MISSING.TXT"
send q
wait_until "the chapter menu" menu_is
wait_until "the third entry still highlighted" highlighted 3 42

# ------------------------------------------------------------------ quit
note "Esc in the menu: the program ends with 0 and gives the terminal back"
send Escape
wait_for_line "reader ended: 0"
wait_until "the shell to record the modes" test -s "$E2E_DIR/stty.after"
expect_same_file "stty -a before and after the reader" "$E2E_DIR/stty.before" "$E2E_DIR/stty.after"
expect_eq "alternate screen after the reader" 0 "$(alternate_on)"
screen_lacks "FLOW TEST BOOK" || fail "the reader's screen is still shown"
expect_screen_has "reader ended: 0"
wait_until "the prompt" screen_has_line 'e2e$'
expect_eq "stty -a of the pane's tty" "$outside_before" "$(tty_state)"
pass
