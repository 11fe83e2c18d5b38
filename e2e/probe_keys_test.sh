#!/usr/bin/env bash
# Every key the reader uses arrives as the PC sends it, in the encodings
# terminals use for it, and Esc alone arrives at once.
set -euo pipefail
source "$(dirname "$0")/probe_lib.sh"

e2e_start 80 25 "$(shell_words "$PROBE")"
wait_for_probe

note "keys as tmux sends them"
while read -r key expected; do
  expect_key "$expected" "$key"
done <<'KEYS'
Home 0 71
End 0 79
PPage 0 73
NPage 0 81
Up 0 72
Down 0 80
Left 0 75
Right 0 77
F1 0 59
F2 0 60
F3 0 61
F4 0 62
F5 0 63
F6 0 64
F7 0 65
F8 0 66
F9 0 67
F10 0 68
F11 0 133
F12 0 134
IC 0 82
DC 0 83
BTab 0 15
Enter 13
Escape 27
BSpace 8
Tab 9
C-a 1
C-c 3
C-q 17
C-s 19
C-\ 28
A 65
~ 126
KEYS

note "other encodings of the same keys"
while read -r expected bytes; do
  # shellcheck disable=SC2086
  expect_hex "${expected//_/ }" $bytes
done <<'BYTES'
0_71 1b 5b 31 7e
0_79 1b 5b 34 7e
0_71 1b 5b 37 7e
0_79 1b 5b 38 7e
0_71 1b 5b 48
0_79 1b 5b 46
0_71 1b 4f 48
0_79 1b 4f 46
0_73 1b 5b 35 7e
0_81 1b 5b 36 7e
0_82 1b 5b 32 7e
0_83 1b 5b 33 7e
0_72 1b 5b 41
0_80 1b 4f 42
0_59 1b 4f 50
0_61 1b 4f 52
0_62 1b 4f 53
0_59 1b 5b 31 31 7e
0_61 1b 5b 31 33 7e
0_63 1b 5b 31 35 7e
0_64 1b 5b 31 37 7e
0_68 1b 5b 32 31 7e
0_133 1b 5b 32 33 7e
0_59 1b 5b 5b 41
13 0d
13 0a
8 7f
8 08
BYTES

note "typed characters of the PC set arrive as their code page 437 byte"
for pair in "é 130" "ü 129" "£ 156" "ß 225"; do
  char=${pair% *}
  KEYS_SEEN=$((KEYS_SEEN + 1))
  send_text "$char"
  wait_for_line "#$KEYS_SEEN ${pair#* }"
done
note "a typed symbol that stands for a control code on the PC is dropped"
send_text "☺"
expect_key "120" x

note "Esc alone is delivered at once, not after a second"
start=$(date +%s%N)
expect_key "27" Escape
elapsed_ms=$((($(date +%s%N) - start) / 1000000))
note "Esc took ${elapsed_ms} ms"
[ "$elapsed_ms" -lt 600 ] || fail "Esc took ${elapsed_ms} ms"

note "Esc followed by a key is two keys"
expect_key "27" Escape
expect_key "97" a

send q q
wait_for_exit
pass
