#!/usr/bin/env bash
# The screen model reaches the terminal: PC glyphs as Unicode, the PC colours
# as the right terminal colours, blink, and the 80 x 25 screen centred in a
# larger terminal with blank margins.
set -euo pipefail
source "$(dirname "$0")/probe_lib.sh"

# sgr_before TEXT: the attribute codes in force where TEXT starts in the
# coloured capture (the run of SGR sequences right before it), as "a;b;c;".
ESC=$'\e'
sgr_codes() { sed -e "s/$ESC\\[//g" -e 's/m/;/g'; }
sgr_before() {
  screen_with_colours | grep -oE "(($ESC\\[[0-9;]*m)+)$1" | sed -n 1p | sed -e "s/$1\$//" | sgr_codes
}

# expect_attr TEXT CODE...: each SGR CODE is among those right before TEXT.
expect_attr() {
  local text=$1 codes
  shift
  codes=";$(sgr_before "$text")"
  for code in "$@"; do
    case "$codes" in
      *";$code;"*) ;;
      *) fail "\"$text\" should have SGR $code, has \"$codes\"" ;;
    esac
  done
}

e2e_start 80 25 "$(shell_words "$PROBE")"
wait_for_probe

note "glyphs of the PC set"
expect_eq "the frame's top row" \
  "          ╔$(printf '═%.0s' $(seq 58))╗" "$(screen_row 2)"
expect_screen_has "║ KEY PROBE ☺ café █▓▒░"
expect_screen_has "╚══"

note "colours: light green frame on blue, white title, blinking yellow, light red"
expect_attr "╔" 92
expect_attr "KEY PROBE" 97
expect_attr "BLINK" 5 93
expect_attr " red" 91 44
expect_eq "the first row's colours" "37;44;" "$(screen_with_colours | sed -n 1p | grep -oE "^($ESC\\[[0-9;]*m)+" | sgr_codes)"
screen_with_colours | sed -n 9p | grep -F "pid" >/dev/null || fail "no pid row"
expect_attr "pid" 97

note "the log area is light grey on black and logs keys"
expect_key "97" a
expect_attr "#1 97" 40

note "centred in 100 x 30 with blank margins"
resize 100 30
wait_for_row 4 "^ {20}╔═{58}╗$"
expect_eq "row 1 is margin" "" "$(screen_row 1)"
expect_eq "row 2 is margin" "" "$(screen_row 2)"
expect_eq "the last row is margin" "" "$(screen_row 30)"
screen_with_colours | sed -n 3p | grep -E "^ {10}$ESC\\[" >/dev/null ||
  fail "the left margin of the screen's first row is not 10 blanks in the default colours"
expect_screen_has_at() { [ "$(screen_row "$1" | cut -c "$2"-)" = "$3" ] || fail "row $1 col $2: \"$(screen_row "$1")\""; }
expect_screen_has_at 11 11 "pid $(probe_pid)"
expect_key "98" b
expect_screen_has_at 14 11 "#2 98"
expect_screen_has_at 13 11 "#1 97"

send q q
wait_for_exit

note "a locale without UTF-8 is replaced, so the glyphs still show"
e2e_stop
e2e_start 80 25 "env LANG=C LC_ALL=C $(shell_words "$PROBE")"
wait_for_probe
expect_screen_has "║ KEY PROBE ☺ café █▓▒░"
send q q
wait_for_exit

note "on an 8-colour terminal bright colours are bold ones"
e2e_stop
e2e_start 80 25 "env TERM=screen $(shell_words "$PROBE")"
wait_for_probe
expect_attr "╔" 1 32
expect_attr "KEY PROBE" 1  # on white, already in force
expect_attr "BLINK" 5 1 33
send q q
wait_for_exit
pass
