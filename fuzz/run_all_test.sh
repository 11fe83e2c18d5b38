#!/usr/bin/env bash
# fuzz/run-all with stand-in fuzz programs: a clean target passes with its
# count of executions, a target that finds a crash fails the run and its
# input is kept in the build's fuzz-artifacts folder after run-all ends.
set -euo pipefail
run_all=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/build/fuzz"
# A stand-in that behaves as libFuzzer does: with CRASH set it writes a crash
# input under -artifact_prefix and exits 1.
stand_in() {
  cat >"$work/build/fuzz/$1" <<SCRIPT
#!/usr/bin/env bash
prefix=
for argument in "\$@"; do
  case \$argument in -artifact_prefix=*) prefix=\${argument#-artifact_prefix=} ;; esac
done
echo "stat::number_of_executed_units: 1234"
if [ "$2" = crash ]; then
  printf 'boom' >"\${prefix}crash-0123"
  exit 1
fi
exit 0
SCRIPT
  chmod +x "$work/build/fuzz/$1"
}
stand_in clean_fuzz clean
stand_in crashing_fuzz crash

"$run_all" "$work/build" 1 clean_fuzz >"$work/clean.out" 2>&1 || fail "a clean target failed the run: $(cat "$work/clean.out")"
grep -q "clean_fuzz: 1234 executions in 1 s, nothing found" "$work/clean.out" || fail "no count: $(cat "$work/clean.out")"

! "$run_all" "$work/build" 1 clean_fuzz crashing_fuzz >"$work/crash.out" 2>&1 || fail "a crash did not fail the run"
kept="$work/build/fuzz-artifacts/crashing/crash-0123"
[ -f "$kept" ] || fail "the crash input was not kept: $(ls -R "$work/build")"
[ "$(cat "$kept" 2>/dev/null)" = boom ] || fail "the kept input is not the crash input"
grep -q "input kept as $kept" "$work/crash.out" || fail "the report does not say where: $(cat "$work/crash.out")"

# A second run keeps the first one's artifact and reports only new ones.
"$run_all" "$work/build" 1 clean_fuzz >"$work/again.out" 2>&1 || fail "an old artifact failed a clean run: $(cat "$work/again.out")"
[ -f "$kept" ] || fail "a later run removed the kept input"

if [ "$failures" -eq 0 ]; then
  echo "PASS: run-all"
  exit 0
fi
exit 1
