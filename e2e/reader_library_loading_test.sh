#!/usr/bin/env bash
# The libraries the program loads only when it needs them, read from the
# running reader's /proc/PID/maps. SDL2 is loaded only when sound is on: the
# program links none of it, so --version, --help and --check never map it,
# and neither does a start with the sound off (a book directory whose
# book.cfg says "no sound", a text file opened without --sound), through the
# menu, a chapter and its keys. A text file opened with --sound, or a silent
# one once T turns the cues on, maps libSDL2 from the speaker's thread.
# libzip is loaded only for a book opened from an EPUB.
source "$(dirname "$0")/reader_lib.sh"

command -v readelf >/dev/null || fail "readelf is not installed"

sdl_mapped() { grep -q '/libSDL2[-.]' "/proc/$(reader_pid)/maps"; }
expect_sdl_not_mapped() { sdl_mapped && fail "libSDL2 is mapped $1" || true; }

note "the program links no SDL library: --version, --help and --check load none"
needed=$(readelf -d "$READER" | grep NEEDED || true)
[ -n "$needed" ] || fail "readelf lists no libraries for $READER"
echo "$needed" | grep -qi sdl && fail "the program links SDL: $needed"
echo "$needed" | grep -q libzip && fail "the program links libzip: $needed"

libzip_mapped() { grep -q '/libzip\.so' "/proc/$(reader_pid)/maps"; }

make_book 100
text_file=$E2E_DIR/novel.txt
seq -f 'A line of the novel, number %.0f.' 1 500 > "$text_file"
audio="SDL_AUDIODRIVER=dummy"  # a device wherever SDL runs, so sound on really opens one

note "a book directory with no sound: menu, chapter, keys, back"
e2e_start 80 25 "$audio $(shell_words "$READER" "$BOOK")"
wait_for_menu
expect_sdl_not_mapped "at the menu of a book with no sound"
send Enter
wait_for_page 1
send NPage
wait_for_page 24
send x
send Escape
wait_for_menu
expect_sdl_not_mapped "after a chapter of a book with no sound"
libzip_mapped && fail "libzip is mapped for a book directory"
e2e_stop

note "a text file without --sound: silent, until T turns the cues on"
e2e_start 80 25 "$audio $(shell_words "$READER" "$text_file")"
wait_for_menu
send Enter
wait_for_text "Press <F1> for Help"
send NPage
wait_for_row 1 "number 24\\."
expect_sdl_not_mapped "for a text file opened without --sound"
libzip_mapped && fail "libzip is mapped for a text file"
send T
send Down
wait_for_row 1 "number 25\\."
wait_until "libSDL2 to be mapped once T turned the sound on" sdl_mapped
e2e_stop

note "a text file with --sound: SDL is loaded from the start"
e2e_start 80 25 "$audio $(shell_words "$READER" --sound "$text_file")"
wait_for_menu
wait_until "libSDL2 to be mapped with --sound" sdl_mapped
e2e_stop

note "an EPUB: libzip is loaded as it is opened"
e2e_start 80 25 "$(shell_words "$READER" "$(dirname "$0")/../examples/guide.epub")"
wait_for_menu
libzip_mapped || fail "libzip is not mapped at the menu of an EPUB"
pass
