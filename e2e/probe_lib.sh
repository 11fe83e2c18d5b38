# Sourced, not run: verbs for the tests of the key probe (key_probe.cpp), on
# top of lib.sh.
# The probe logs each key as "#<n> <code>" or "#<n> 0 <scan>".

source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"  # and its strict mode

PROBE=${1:?usage: $0 path/to/key_probe}
KEYS_SEEN=0

wait_for_probe() { wait_for_text "KEY PROBE"; }

# The probe's process id, from its screen.
probe_pid() { screen_text | sed -n 's/^ *pid \([0-9][0-9]*\).*/\1/p' | sed -n 1p; }

# expect_sent "EXPECTED CODES" COMMAND...: runs COMMAND (a way of sending
# keys) and waits for the probe to log the next key as EXPECTED CODES.
expect_sent() {
  local expected=$1
  shift
  "$@"
  KEYS_SEEN=$((KEYS_SEEN + 1))
  wait_for_line "#$KEYS_SEEN $expected"
}

# expect_key "EXPECTED CODES" KEY...: the keys sent by their tmux names.
expect_key() { expect_sent "$1" send "${@:2}"; }
# expect_hex "EXPECTED CODES" BYTES...: the same with raw bytes.
expect_hex() { expect_sent "$1" send_hex "${@:2}"; }
