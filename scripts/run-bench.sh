#!/usr/bin/env bash
# The one benchmark command: installs what is missing, builds (default
# preset) and runs every benchmark program of build/bench/, then prints each
# figure beside its baseline from the same run, the target it is held to, and
# each program's peak memory.
#   bash scripts/run-bench.sh [filter]   (filter: a regular expression of
#                                         benchmark names, passed to every program)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset default
cmake --build --preset default

out=build/bench/results
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$PWD/$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
filter=()
[ $# -gt 0 ] && filter=(--benchmark_filter="$1")

programs=$(find build/bench -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort)
[ -n "$programs" ] || { echo "no benchmark programs in build/bench/" >&2; exit 1; }
status=0
for program in $programs; do
  echo "=== $program"
  if ! /usr/bin/time -f '%M %e' -o "$out/$program.time" \
       "build/bench/$program" "${filter[@]}" --benchmark_out="$out/$program.json" --benchmark_out_format=json; then
    echo "$program FAILED" >&2
    status=1
  fi
done

# One line per figure: program, name, time in ms (the median where
# repetitions ran).
figures() {
  for json in "$out"/*.json; do
    awk -v program="$(basename "$json" .json)" '
      /"name":/      { gsub(/[",]/, "", $2); name = $2 }
      /"run_type":/  { gsub(/[",]/, "", $2); type = $2 }
      /"aggregate_name":/ { gsub(/[",]/, "", $2); agg = $2 }
      /"real_time":/ { gsub(/,/, "", $2); real = $2 }
      /"time_unit":/ {
        gsub(/[",]/, "", $2); unit = $2
        scale = (unit == "ns") ? 1e-6 : (unit == "us") ? 1e-3 : (unit == "s") ? 1e3 : 1
        if (type == "iteration" || agg == "median") {
          sub(/_median$/, "", name)
          sub(/\/.*$/, "", name)
          if (!(name in seen)) { seen[name] = 1; printf "%s %s %.6f\n", program, name, real * scale }
        }
        type = ""; agg = ""
      }' "$json"
  done
}
figures > "$out/figures.txt"
time_of() { awk -v p="$1" -v n="$2" '$1 == p && $2 == n { print $3 }' "$out/figures.txt"; }

echo
echo "=== Figures beside their baselines (same run)"
printf '%-30s %12s   %-28s %12s %8s   %s\n' "figure" "ms" "baseline" "ms" "ratio" "target"
# program | figure | baseline | most allowed figure/baseline ratio | target in words
while IFS='|' read -r program figure baseline limit words; do
  f=$(time_of "$program" "$figure"); b=$(time_of "$program" "$baseline")
  [ -n "$f" ] && [ -n "$b" ] || continue
  awk -v f="$f" -v b="$b" -v lim="$limit" -v fig="$figure" -v base="$baseline" -v words="$words" 'BEGIN {
    r = (b > 0) ? f / b : 0
    printf "%-30s %12.3f   %-28s %12.3f %7.2fx   %s: %s\n", fig, f, base, b, r, words, (r <= lim) ? "met" : "MISSED" }'
done <<'PAIRS'
bench_game_list|BM_MainWindowToFirstGame|BM_ListFolderIntoListWidget|2.0|start-up within 2x of listing + list widget
bench_dialogs|BM_OpenScreenshotDialog|BM_ListFolderIntoListWidget|2.0|screenshot dialog within 2x of listing + list widget
bench_browser|BM_DecodeJpegForTheBox|BM_DecodeJpegFullThenScale|0.5|box-size decode at least 2x faster
bench_ini|BM_ReadIniCached|BM_ReadIniFullParse|0.01|cached read at least 100x faster than a parse
bench_launch|BM_UnZip|BM_BsdtarBaseline|1.2|staging within 1.2x of bsdtar -xf
bench_launch|BM_UnZip|BM_UnzipBaseline|0.6667|staging at least 1.5x faster than unzip
bench_launch|BM_DeleteExtractedFiles|BM_RmBaseline|1.0|clean-up no slower than rm
PAIRS

echo
echo "=== Figures held to a fixed limit"
while IFS='|' read -r program figure limit words; do
  f=$(time_of "$program" "$figure")
  [ -n "$f" ] || continue
  awk -v f="$f" -v lim="$limit" -v fig="$figure" -v words="$words" 'BEGIN {
    printf "%-30s %12.3f ms   %s: %s\n", fig, f, words, (f <= lim) ? "met" : "MISSED" }'
done <<'LIMITS'
bench_browser|BM_ShowGameWithoutPicture|1.0|showing a game under 1 ms median
bench_browser|BM_FirstRunSaveAll40000|1000|first-run initialisation of 40,000 games under 1 s
bench_ini|BM_BatchOf40000Sections|1000|40,000 section writes in one batch under 1 s
LIMITS

# The front end's processor time while the emulator runs (a counter).
cpu=$(grep -h '"cpu_ms_during_run":' "$out"/*.json 2>/dev/null | head -n 1 | tr -d ' ,' | cut -d: -f2)
if [ -n "$cpu" ]; then
  awk -v c="$cpu" 'BEGIN { printf "%-30s %12.3f ms   front end CPU during a 10 s emulator run close to zero (under 100 ms): %s\n",
    "cpu_ms_during_run", c, (c < 100) ? "met" : "MISSED" }'
fi

echo
echo "=== Peak memory"
for program in $programs; do
  [ -f "$out/$program.time" ] || continue
  read -r kb seconds < <(tail -n 1 "$out/$program.time")
  printf '%-20s %8.1f MB peak resident, %6.1f s\n' "$program" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$seconds"
done
echo
echo "JSON results: $out/"
exit $status
