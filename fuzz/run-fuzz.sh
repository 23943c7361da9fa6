#!/usr/bin/env bash
# Builds the fuzz targets with clang (AddressSanitizer, UBSan, libFuzzer) and
# runs each one for a bounded time on its seeds and its kept corpus.
#   bash fuzz/run-fuzz.sh [seconds per target, default 20] [target...]
# Environment: MARQUEE_FUZZ_BUILD (build folder, default build-fuzz);
# MARQUEE_FUZZ_SEED (libFuzzer's seed; 0, the default, picks a new one each
# run); MARQUEE_FUZZ_STRICT (1, the default: a new finding fails the run;
# 0: it is reported only). The inputs in fuzz/regressions/ always must pass.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-20}"
shift || true
build="${MARQUEE_FUZZ_BUILD:-build-fuzz}"

flags="-fsanitize=address,undefined,fuzzer-no-link -fno-omit-frame-pointer -fno-sanitize-recover=undefined"
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMARQUEE_BUILD_FUZZ=ON -DMARQUEE_BUILD_TESTS=OFF -DMARQUEE_BUILD_BENCH=OFF \
  "-DCMAKE_CXX_FLAGS=$flags" "-DCMAKE_EXE_LINKER_FLAGS=-fsanitize=address,undefined" >/dev/null
cmake --build "$build" --target marquee_fuzzers

root="$PWD/$build"
# The scratch files live in memory where possible: every settings write is
# flushed to disk, which would make the runs slow rather than thorough.
if [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR="$(mktemp -d /dev/shm/marquee-fuzz.XXXXXX)"  # mode 0700, as a runtime folder must be
  trap 'rm -rf "$TMPDIR"' EXIT
else
  export TMPDIR="$root/fuzz-tmp"
fi
export XDG_RUNTIME_DIR="$TMPDIR"
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:allocator_may_return_null=1"
export LSAN_OPTIONS="suppressions=$PWD/.ci/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
rm -rf "$root/seeds"
mkdir -p "$TMPDIR" "$root/artifacts"
chmod 700 "$TMPDIR"
# Hostile archives and listings aim at this folder; the targets check that
# it never comes into being.
"$root/fuzz/make_fuzz_seeds" "$root/seeds" "$TMPDIR/marquee-escape"

if [ $# -eq 0 ]; then
  set -- $(cd "$root/fuzz" && find . -maxdepth 1 -type f -executable -name "fuzz_*" -printf "%f\n" | sort)
fi

declare -A seeds=([fuzz_ini]=ini [fuzz_listing]=listing [fuzz_extract]=extract [fuzz_picture]=picture)
summary=()
status=0
for target in "$@"; do
  corpus="$root/corpus/$target"
  mkdir -p "$corpus"
  log="$root/artifacts/$target.log"
  echo "--- $target: ${seconds}s"
  # Inputs that once failed must pass, every time: a fault that comes back
  # fails the run.
  regressions=()
  [ -d "fuzz/regressions/$target" ] && mapfile -t regressions < <(find "$PWD/fuzz/regressions/$target" -type f | sort)
  if [ ${#regressions[@]} -gt 0 ] && ! "$root/fuzz/$target" -timeout=10 -rss_limit_mb=2048 "${regressions[@]}" \
       >"$root/artifacts/$target-regressions.log" 2>&1; then
    result=REGRESSED
    status=1
    tail -n 40 "$root/artifacts/$target-regressions.log"
  # Then the bounded search for new inputs. What it finds is kept and shown;
  # it fails the run where MARQUEE_FUZZ_STRICT is 1 (the default), while CI
  # reports it without failing, so that a new finding is a lead for the next
  # change rather than a random red build.
  elif "$root/fuzz/$target" -seed="${MARQUEE_FUZZ_SEED:-0}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
       -max_len=65536 -print_final_stats=1 -artifact_prefix="$root/artifacts/$target-" \
       "$corpus" "$root/seeds/${seeds[$target]:-none}" >"$log" 2>&1; then
    result=ok
  else
    result=FOUND
    [ "${MARQUEE_FUZZ_STRICT:-1}" = 1 ] && status=1
    tail -n 40 "$log"
  fi
  [ -f "$log" ] || : >"$log"
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
  summary+=("$(printf '%-14s %-7s %10s execs  corpus %s files' "$target" "$result" "${execs:-?}" "$(ls "$corpus" | wc -l)")")
done
printf '\n%s\n' "${summary[@]}"
grep -q -E ' (FOUND|REGRESSED) ' <(printf '%s\n' "${summary[@]}") && echo "failing inputs and logs: $root/artifacts/"
exit $status
