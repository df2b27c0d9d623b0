#!/usr/bin/env bash
# A stand-in for a libFuzzer program, for testing scripts/fuzz.sh: it answers
# as libFuzzer does, with the finding named by STAND_IN_FINDING (none, crash,
# slow, hang, oom). Run over a corpus folder it "finds" that input: writes it
# under -artifact_prefix and prints libFuzzer's and the sanitizer's lines.
# Run on one file it runs that input again: the planted crash crashes again,
# the slow input ends, the hanging one runs past the time-out again, the
# memory hog goes past the memory bound again.
set -u
prefix=./
timeout=1200
target=""
for a in "$@"; do
  case "$a" in
    -artifact_prefix=*) prefix="${a#-artifact_prefix=}" ;;
    -timeout=*) timeout="${a#-timeout=}" ;;
    -*) ;;
    *) target="$a" ;;
  esac
done

crash_lines() {
  echo "==4242==ERROR: AddressSanitizer: heap-buffer-overflow on address 0x602000000011 at pc 0x55d0 bp 0x7ffd sp 0x7ffc"
  echo "READ of size 1 at 0x602000000011 thread T0"
  echo "    #0 0x55d0 in planted_decode stand_in.cpp:12:5"
  echo "    #1 0x55d1 in LLVMFuzzerTestOneInput stand_in.cpp:30:3"
  echo "SUMMARY: AddressSanitizer: heap-buffer-overflow stand_in.cpp:12:5 in planted_decode"
}
hang_lines() {
  echo "ALARM: working on the last Unit for $timeout seconds"
  echo "==4242== ERROR: libFuzzer: timeout after $timeout seconds"
  echo "SUMMARY: libFuzzer: timeout"
}
oom_lines() {
  echo "==4242== ERROR: libFuzzer: out-of-memory (used: 2101Mb; exceeds: 2048Mb)"
  echo "SUMMARY: libFuzzer: out-of-memory"
}

if [ -f "$target" ]; then
  echo "Running: $target"
  case "$(head -c 5 "$target")" in
    CRASH) crash_lines; exit 1 ;;
    HANG!) hang_lines; exit 70 ;;
    OOM!!) oom_lines; exit 71 ;;
    *) echo "Executed $target in 31000 ms"; exit 0 ;;
  esac
fi

echo "INFO: Seed: 1"
echo "#2	INITED cov: 10 ft: 10 corp: 1/1b exec/s: 0 rss: 30Mb"
write_unit() {
  printf '%s' "$2" > "$prefix$1"
  echo "artifact_prefix='$prefix'; Test unit written to $prefix$1"
}
case "${STAND_IN_FINDING:-none}" in
  crash) crash_lines; write_unit crash-5eed "CRASH planted input: bytes 0x00 0xff follow"; exit 1 ;;
  slow) hang_lines; write_unit timeout-5eed "SLOW planted input"; exit 70 ;;
  hang) hang_lines; write_unit timeout-5eed "HANG! planted input"; exit 70 ;;
  oom) oom_lines; write_unit oom-5eed "OOM!! planted input"; exit 71 ;;
esac
# A slow unit alone is only a note of libFuzzer's, never a finding.
write_unit slow-unit-5eed "slow but fine"
echo "Done 1234 runs in 1 second(s)"
echo "stat::number_of_executed_units: 1234"
exit 0
