#!/usr/bin/env bash
# fuzz/run-all with stand-in fuzz programs: a clean target passes with its
# count of executions, a target that finds a crash fails the run and its
# input is kept in the build's fuzz-artifacts folder after run-all ends.
# The targets run side by side, never more at once than FUZZ_JOBS, and a
# failing one among several fails the run while the others still report.
set -euo pipefail
run_all=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

mkdir -p "$work/build/fuzz" "$work/met"
# A stand-in that behaves as libFuzzer does. As "crash" it writes a crash
# input under -artifact_prefix and exits 1; as "slow" it notes in
# $work/overlap when it starts and ends, half a second apart; as "meet" it
# waits (10 s at most) until every stand-in named in $MEET has started, and
# fails if they have not, as they would not when run one after another.
stand_in() {
  cat >"$work/build/fuzz/$1" <<SCRIPT
#!/usr/bin/env bash
prefix=
for argument in "\$@"; do
  case \$argument in -artifact_prefix=*) prefix=\${argument#-artifact_prefix=} ;; esac
done
case "$2" in
  crash)
    echo "stat::number_of_executed_units: 1234"
    printf 'boom' >"\${prefix}crash-0123"
    exit 1 ;;
  slow)
    echo "start $1" >>"$work/overlap"
    sleep 0.5
    echo "end $1" >>"$work/overlap" ;;
  meet)
    touch "$work/met/$1"
    for _ in \$(seq 100); do
      missing=0
      for other in \$MEET; do [ -e "$work/met/\$other" ] || missing=1; done
      [ "\$missing" -eq 0 ] && break
      sleep 0.1
    done
    if [ "\$missing" -ne 0 ]; then
      echo "$1: the others never started" >&2
      exit 1
    fi ;;
esac
echo "stat::number_of_executed_units: 1234"
exit 0
SCRIPT
  chmod +x "$work/build/fuzz/$1"
}
stand_in clean_fuzz clean
stand_in other_fuzz clean
stand_in crashing_fuzz crash
for n in 1 2 3 4; do stand_in slow${n}_fuzz slow; done
for n in 1 2 3; do stand_in meet${n}_fuzz meet; done

# The most stand-ins of the overlap log that were running at one time.
most_at_once() {
  awk '$1 == "start" { n++; if (n > most) most = n } $1 == "end" { n-- } END { print most + 0 }' "$work/overlap"
}

"$run_all" "$work/build" 1 clean_fuzz >"$work/clean.out" 2>&1 || fail "a clean target failed the run: $(cat "$work/clean.out")"
grep -q "clean_fuzz: 1234 executions in 1 s, nothing found" "$work/clean.out" || fail "no count: $(cat "$work/clean.out")"

! "$run_all" "$work/build" 1 clean_fuzz crashing_fuzz >"$work/crash.out" 2>&1 || fail "a crash did not fail the run"
kept="$work/build/fuzz-artifacts/crashing/crash-0123"
[ -f "$kept" ] || fail "the crash input was not kept: $(ls -R "$work/build")"
[ "$(cat "$kept" 2>/dev/null)" = boom ] || fail "the kept input is not the crash input"
grep -q "input kept as $kept" "$work/crash.out" || fail "the report does not say where: $(cat "$work/crash.out")"

# A crash among several targets fails the run, and the targets before and
# after it still run and report, in the order they were given.
! "$run_all" "$work/build" 1 clean_fuzz crashing_fuzz other_fuzz >"$work/mixed.out" 2>"$work/mixed.err" ||
  fail "a crash among several did not fail the run"
[ "$(cat "$work/mixed.out")" = "clean_fuzz: 1234 executions in 1 s, nothing found
other_fuzz: 1234 executions in 1 s, nothing found" ] || fail "the clean targets' reports: $(cat "$work/mixed.out")"
grep -q "crashing_fuzz: FAILED (exit 1, 1234 executions)" "$work/mixed.err" ||
  fail "the crash is not reported: $(cat "$work/mixed.err")"
grep -q "stat::number_of_executed_units: 1234" "$work/build/fuzz-artifacts/other.log" ||
  fail "the log of a target run beside a crash was not kept"

# A target that is not built fails the run; the others still report.
! "$run_all" "$work/build" 1 missing_fuzz clean_fuzz >"$work/missing.out" 2>&1 ||
  fail "a target that is not built did not fail the run"
grep -q "missing_fuzz: not built in" "$work/missing.out" || fail "the missing target is not named: $(cat "$work/missing.out")"
grep -q "clean_fuzz: 1234 executions in 1 s, nothing found" "$work/missing.out" ||
  fail "a target beside a missing one did not report: $(cat "$work/missing.out")"

# The targets run side by side: each of these waits for the others to start.
MEET="meet1_fuzz meet2_fuzz meet3_fuzz" FUZZ_JOBS=3 "$run_all" "$work/build" 1 meet1_fuzz meet2_fuzz meet3_fuzz \
  >"$work/meet.out" 2>&1 || fail "the targets did not run side by side: $(cat "$work/meet.out")"
[ "$(grep -c "nothing found" "$work/meet.out")" -eq 3 ] || fail "not every target reported: $(cat "$work/meet.out")"

# ... but never more at once than FUZZ_JOBS.
for most in 1 2; do
  rm -f "$work/overlap"
  FUZZ_JOBS=$most "$run_all" "$work/build" 1 slow1_fuzz slow2_fuzz slow3_fuzz slow4_fuzz >"$work/slow.out" 2>&1 ||
    fail "the slow targets failed: $(cat "$work/slow.out")"
  [ "$(grep -c "^start" "$work/overlap")" -eq 4 ] || fail "not every slow target ran: $(cat "$work/overlap")"
  [ "$(most_at_once)" -le "$most" ] || fail "$(most_at_once) targets ran at once with FUZZ_JOBS=$most"
done

# A second run keeps the first one's artifact and reports only new ones.
"$run_all" "$work/build" 1 clean_fuzz >"$work/again.out" 2>&1 || fail "an old artifact failed a clean run: $(cat "$work/again.out")"
[ -f "$kept" ] || fail "a later run removed the kept input"

if [ "$failures" -eq 0 ]; then
  echo "PASS: run-all"
  exit 0
fi
exit 1
