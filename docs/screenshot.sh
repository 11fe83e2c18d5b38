#!/usr/bin/env bash
# Makes the README's screenshots: the reader runs on the bundled guide in an
# 80 x 25 tmux pane, the pane is captured with its colours at the chapter
# menu and on the first page of the keys chapter, then resized to 160 x 50
# on the same page, and each capture is drawn as an SVG picture by
# ansi_to_svg.py.
#
# usage: docs/screenshot.sh [READER]   (default: build/reader/reader)
# writes docs/screenshot-menu.svg, docs/screenshot-chapter.svg and
# docs/screenshot-chapter-large.svg
set -euo pipefail

docs=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$docs")
reader=${1:-$root/build/reader/reader}
[ -x "$reader" ] || { echo "screenshot.sh: no reader at $reader (build it, or pass its path)" >&2; exit 1; }
reader=$(cd "$(dirname "$reader")" && pwd)/$(basename "$reader")

socket=screenshot-$$
shot() { tmux -L "$socket" -f /dev/null "$@"; }
trap 'shot kill-server 2> /dev/null || true' EXIT

# The screen as text, and as text with its colours.
screen() { shot capture-pane -t shot -p; }
screen_with_colours() { shot capture-pane -t shot -p -e -N; }

# wait_for TEXT: polls until the screen shows TEXT.
wait_for() {
  local deadline=$((SECONDS + 30))
  until screen | grep -qF -- "$1"; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "screenshot.sh: timed out waiting for \"$1\"; the screen:" >&2
      screen >&2
      exit 1
    fi
    sleep 0.1
  done
}

# draw NAME [OPTIONS...]: the screen as it stands, saved as
# docs/screenshot-NAME.svg; OPTIONS go to ansi_to_svg.py (its size).
draw() {
  local name=$1
  shift
  screen_with_colours | python3 "$docs/ansi_to_svg.py" "$@" > "$docs/screenshot-$name.svg.part"
  mv "$docs/screenshot-$name.svg.part" "$docs/screenshot-$name.svg"
  echo "wrote docs/screenshot-$name.svg"
}

# Silent cues (no sound device needed) and the guide's own directory.
shot new-session -d -s shot -x 80 -y 25 \
  "env LANG=C.UTF-8 LC_ALL= SDL_AUDIODRIVER=dummy '$reader' '$root/examples/guide'"
shot set-option -t shot status off > /dev/null
shot set-option -t shot window-size manual > /dev/null
shot resize-window -t shot -x 80 -y 25

wait_for "then press the [Enter] key."
wait_for "QUIT"
draw menu

# The keys chapter is the second entry. It is longer than the reader's
# 400-line window, so the status line shows the loading notice first: wait
# for the key hints.
shot send-keys -t shot Down Enter
wait_for "THE KEYS: A FULL REFERENCE"
wait_for "Press <F1> for Help & Options."
draw chapter

# The same page in a large terminal: 49 rows of text, the 80 columns centred.
shot resize-window -t shot -x 160 -y 50
wait_until_row() {
  local deadline=$((SECONDS + 30))
  until [ "$(screen | sed -n "$1p" | grep -c "Press <F1> for Help")" -gt 0 ]; do
    if [ "$SECONDS" -ge "$deadline" ]; then
      echo "screenshot.sh: timed out waiting for the status line on row $1" >&2
      exit 1
    fi
    sleep 0.1
  done
}
wait_until_row 50
draw chapter-large --columns 160 --rows 50

shot send-keys -t shot Escape
wait_for "QUIT"
shot send-keys -t shot Escape
