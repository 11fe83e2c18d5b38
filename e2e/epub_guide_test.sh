# The bundled guide as an EPUB, opened in a real 80 x 25 terminal: its menu
# lists the guide's chapters, a chapter pages, searches and prints (to a
# stand-in for lp). Skipped, saying why, while the reader cannot yet take
# the file for an EPUB (it then refuses it as binary data) or the EPUB has
# not been made.
#
# usage: epub_guide_test.sh READER GUIDE_EPUB
source "$(dirname "$0")/lib.sh"

READER=${1:?usage: $0 READER GUIDE_EPUB}
GUIDE=${2:?usage: $0 READER GUIDE_EPUB}
if [ ! -s "$GUIDE" ]; then
  echo "SKIP ($E2E_NAME): $GUIDE has not been made"
  exit 77
fi
# Without a terminal the reader stops after opening the book: an EPUB it can
# read gets as far as asking for a terminal.
"$READER" "$GUIDE" < /dev/null > /dev/null 2> "$E2E_DIR/err"
if grep -q "binary data" "$E2E_DIR/err"; then
  echo "SKIP ($E2E_NAME): this reader does not read EPUBs yet: $(cat "$E2E_DIR/err")"
  exit 77
fi
grep -q "must be a terminal" "$E2E_DIR/err" || fail "the guide did not open: $(cat "$E2E_DIR/err")"

FAKEBIN=$E2E_DIR/fakebin
mkdir -p "$FAKEBIN"
cat > "$FAKEBIN/lp" <<LP
#!/bin/sh
cat > "$E2E_DIR/lp.job.part"
mv "$E2E_DIR/lp.job.part" "$E2E_DIR/lp.job"
LP
chmod +x "$FAKEBIN/lp"

e2e_start 80 25 "PATH='$FAKEBIN':\$PATH SDL_AUDIODRIVER=dummy '$READER' '$GUIDE'"
note "the menu lists the guide's chapters"
wait_for_text " QUIT "
expect_screen_has "Opening text files and EPUBs"

note "the first chapter opens and pages"
send Enter
wait_for_text "Press <F1> for Help"
first_page=$(screen_text)
send NPage
wait_until "the page to move" test "$(screen_text)" != "$first_page"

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
send P
wait_for_text "Do you want a paper copy?"
send y
wait_until "lp to have the job" test -s "$E2E_DIR/lp.job"

note "Esc twice: back to the menu, then out"
wait_for_text "Press <F1> for Help"
send Escape
wait_for_text " QUIT "
send Escape
wait_for_exit
expect_eq "the exit status" 0 "$(e2e_tmux display-message -t e2e -p '#{pane_dead_status}')"
pass
