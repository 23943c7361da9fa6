#!/usr/bin/env bash
# The one benchmark command: installs what is missing, builds the release
# preset (build-release/) and runs every benchmark program of its bench/
# folder, then prints each figure beside its baseline from the same run and
# the target it is held to, and each program's peak memory. Exits non-zero
# when a program fails or a target is missed.
#   bash scripts/run-bench.sh [filter]   (filter: a regular expression of
#                                         benchmark names, passed to every program)
#   MARQUEE_BUILD_JOBS=4 bash scripts/run-bench.sh   (parallel build jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh tests
cmake --preset release
cmake --build --preset release -j "${MARQUEE_BUILD_JOBS:-$(nproc)}"

bench=build-release/bench
out=$bench/results
rm -rf "$out"
mkdir -p "$out"
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR="$PWD/$out/runtime"
mkdir -p "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
# Repetitions of a figure and of its baseline take turns in random order, so
# that a burst of load on the machine falls on both alike.
options=(--benchmark_enable_random_interleaving=true)
[ $# -gt 0 ] && options+=(--benchmark_filter="$1")

programs=$(find "$bench" -maxdepth 1 -type f -executable -name 'bench_*' -printf '%f\n' | sort)
[ -n "$programs" ] || { echo "no benchmark programs in $bench/" >&2; exit 1; }

# The start-up and first-frame benchmarks run on a real X server where one
# can be started (a private Xvfb on a free display number): only there is a
# window mapped, exposed and painted as a user sees it. Elsewhere they run
# offscreen, and say so.
on_screen_programs="bench_start_up bench_game_marks"
xvfb_pid=""
x_display=""
trap '[ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null; true' EXIT
if command -v Xvfb >/dev/null 2>&1; then
  exec 3>"$out/xvfb.display"
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp >"$out/xvfb.log" 2>&1 &
  xvfb_pid=$!
  exec 3>&-
  for _ in $(seq 50); do [ -s "$out/xvfb.display" ] && break; sleep 0.1; done
  [ -s "$out/xvfb.display" ] && x_display=":$(head -n1 "$out/xvfb.display")"
fi
if [ -n "$x_display" ]; then
  window_system="a real X server (Xvfb, display $x_display)"
else
  window_system="the offscreen platform (no X server could be started)"
fi
echo "Start-up and first-frame benchmarks run on $window_system."
echo "Load average before the run: $(cut -d' ' -f1-3 /proc/loadavg)"

status=0
for program in $programs; do
  echo "=== $program"
  environment=()
  if [ -n "$x_display" ] && [[ " $on_screen_programs " == *" $program "* ]]; then
    environment=(env DISPLAY="$x_display" QT_QPA_PLATFORM=xcb)
  fi
  if ! /usr/bin/time -f '%M %e' -o "$out/$program.time" \
       "${environment[@]}" "$bench/$program" "${options[@]}" --benchmark_out="$out/$program.json" --benchmark_out_format=json; then
    echo "$program FAILED" >&2
    status=1
  fi
done

# One line per figure: program, name, time in ms: the median where
# repetitions ran, whatever order the repetitions and their aggregates come
# in (a benchmark that reports its repetitions lists them before its median,
# and the first repetition must not stand for the median).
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
          # The name with its arguments ("BM_X/20000"), then the bare name
          # (the figure of its first arguments).
          withArgs = name
          gsub(/\/[a-z_]+:[^\/]*/, "", withArgs)
          gsub(/\/(real_time|manual_time|process_time)/, "", withArgs)
          sub(/\/.*$/, "", name)
          if (!(name in firstArgs)) firstArgs[name] = withArgs
          keep(withArgs, real * scale, agg == "median")
          if (withArgs == firstArgs[name] && withArgs != name) keep(name, real * scale, agg == "median")
        }
        type = ""; agg = ""
      }
      # The first figure of a name, unless its median comes later.
      function keep(key, ms, isMedian) {
        if (!(key in value)) { order[++count] = key; value[key] = ms; median[key] = isMedian }
        else if (isMedian && !median[key]) { value[key] = ms; median[key] = 1 }
      }
      END { for (i = 1; i <= count; ++i) printf "%s %s %.6f\n", program, order[i], value[order[i]] }' "$json"
  done
}
# One line per counter: program, full benchmark name, counter, value.
counters() {
  for json in "$out"/*.json; do
    awk -v program="$(basename "$json" .json)" '
      /"name":/ { gsub(/[",]/, "", $2); name = $2 }
      /^ *"[a-z_]+": -?[0-9][0-9.e+-]*,?$/ {
        key = $1; gsub(/[":]/, "", key); value = $2; gsub(/,/, "", value)
        printf "%s %s %s %s\n", program, name, key, value
      }' "$json"
  done
}
figures > "$out/figures.txt"
counters > "$out/counters.txt"
time_of() { awk -v p="$1" -v n="$2" '$1 == p && $2 == n { print $3; exit }' "$out/figures.txt"; }
counter_of() {
  awk -v p="$1" -v n="$2" -v c="$3" '$1 == p && index($2, n) == 1 && $3 == c { print $4; exit }' "$out/counters.txt"
}
missed=0
verdict() { if [ "$1" = 1 ]; then echo met; else echo MISSED; fi; }

echo
echo "=== Figures beside their baselines (same run): figure <= ratio x baseline + allowance"
printf '%-28s %10s   %-28s %10s %8s   %s\n' "figure" "ms" "baseline" "ms" "ratio" "target"
# program | figure | baseline | most allowed ratio | allowance in ms | target in words
while IFS='|' read -r program figure baseline limit plus words; do
  f=$(time_of "$program" "$figure"); b=$(time_of "$program" "$baseline")
  [ -n "$f" ] && [ -n "$b" ] || { printf '%-28s %s\n' "$figure" "not run"; continue; }
  ok=$(awk -v f="$f" -v b="$b" -v lim="$limit" -v plus="$plus" 'BEGIN { print (f <= lim * b + plus) ? 1 : 0 }')
  # A target with an allowance shows the gap it allows, in ms.
  awk -v f="$f" -v b="$b" -v fig="$figure" -v base="$baseline" -v plus="$plus" -v words="$words" -v v="$(verdict "$ok")" 'BEGIN {
    gap = (plus != 0) ? sprintf(" (%+.2f ms)", f - b) : ""
    printf "%-28s %10.3f   %-28s %10.3f %7.2fx   %s%s: %s\n", fig, f, base, b, (b > 0) ? f / b : 0, words, gap, v }'
  [ "$ok" = 1 ] || missed=$((missed + 1))
done <<'PAIRS'
bench_game_list|BM_BuildScreenshotIndex|BM_RawDirectoryRead|1.5|0|screenshot index within 1.5x of a raw directory read
bench_game_list|BM_FolderListOfScreenshots|BM_RawDirectoryRead|1.5|0|folder list within 1.5x of a raw directory read
bench_ini|BM_SaveOneGameIn40000|BM_DurableReplaceBaseline|1.3|0|one game's save within 1.3x of a durable replacement
bench_ini|BM_SaveOneGameIn40000Ansi|BM_DurableReplaceBaseline|1.3|0|the same in a Windows-1252 file
bench_browser|BM_DecodeJpegForTheBox|BM_LibjpegEighthScaleDecode|1.0|10|4000x3000 JPEG shown within libjpeg's 1/8-scale decode + 10 ms
bench_launch|BM_UnZip|BM_BsdtarBaseline|1.2|0|staging within 1.2x of bsdtar -xf
bench_launch|BM_UnZip|BM_UnzipBaseline|0.6667|0|staging at least 1.5x faster than unzip
bench_launch|BM_DeleteExtractedFiles|BM_RmBaseline|1.1|0|clean-up within 1.1x of rm, after a sync
bench_ini|BM_ReadIniCached|BM_ReadIniFullParse|0.01|0|cached read at least 100x faster than a parse
bench_dialogs|BM_OpenScreenshotDialog|BM_ListFolderIntoListWidget|2.0|0|screenshot dialog within 2x of listing + list widget
bench_game_marks|BM_ShowToFirstFrameHalfStagingFoldersMissing|BM_ShowToFirstFrameAllStagingFolders|1.0|2|first frame with half the staging folders missing within 2 ms of all present
PAIRS

echo
echo "=== Figures held to a fixed limit"
while IFS='|' read -r program figure limit words; do
  f=$(time_of "$program" "$figure")
  [ -n "$f" ] || { printf '%-28s %s\n' "$figure" "not run"; continue; }
  ok=$(awk -v f="$f" -v lim="$limit" 'BEGIN { print (f <= lim) ? 1 : 0 }')
  awk -v f="$f" -v fig="$figure" -v words="$words" -v v="$(verdict "$ok")" 'BEGIN {
    printf "%-28s %10.3f ms   %s: %s\n", fig, f, words, v }'
  [ "$ok" = 1 ] || missed=$((missed + 1))
done <<'LIMITS'
bench_ini|BM_Parse40000Sections|20|settings file of 40,000 sections parsed in 20 ms or less
bench_ini|BM_Parse40000SectionsUtf8|20|the same with UTF-8 section names
bench_ini|BM_Parse40000SectionsAnsi|20|the same with Windows-1252 section names
bench_ini|BM_ReadIniFullParse|20|read and parse of that file from disk in 20 ms or less
bench_browser|BM_ShowGameWithoutPicture|1.0|showing a game under 1 ms median
bench_browser|BM_FirstRunSaveAll40000|1000|first-run initialisation of 40,000 games under 1 s
bench_ini|BM_BatchOf40000Sections|1000|40,000 section writes in one batch under 1 s
LIMITS

echo
echo "=== Counters held to a limit (start-up: process start to first paint; tiny files: ratios of interleaved rounds; medians)"
# program | benchmark name (its start) | counter | most allowed value | target in words
while IFS='|' read -r program name counter limit words; do
  v=$(counter_of "$program" "$name" "$counter")
  [ -n "$v" ] || { printf '%-32s %-18s %s\n' "$name" "$counter" "not run"; continue; }
  ok=$(awk -v v="$v" -v lim="$limit" 'BEGIN { print (v <= lim) ? 1 : 0 }')
  awk -v v="$v" -v n="$name" -v c="$counter" -v words="$words" -v verdict="$(verdict "$ok")" 'BEGIN {
    printf "%-32s %-18s %10.3f   %s: %s\n", n, c, v, words, verdict }'
  [ "$ok" = 1 ] || missed=$((missed + 1))
done <<'COUNTERS'
bench_start_up|BM_StartUpToFirstPaint/100/|time_ratio|1.05|100 games: within 1.05x of the same-work minimal Qt program
bench_start_up|BM_StartUpToFirstPaint/40000/|time_ratio|0.8|40,000 games: at most 0.8x of the same-work minimal Qt program
bench_start_up|BM_StartUpToFirstPaint/160000/|time_ratio|1.2|160,000 games: within 1.2x of the same-work minimal Qt program
bench_start_up|BM_StartUpToFirstPaint/100/|memory_ratio|1.0|100 games: memory within 1.5x minimal + settings file
bench_start_up|BM_StartUpToFirstPaint/40000/|memory_ratio|1.0|40,000 games: memory within 1.5x minimal + settings file
bench_start_up|BM_StartUpToFirstPaint/160000/|memory_ratio|1.0|160,000 games: memory within 1.5x minimal + settings file
bench_ini|BM_Parse40000Sections/|held_per_file_byte|2.0|parsed settings file at most 2x its size in memory
bench_launch|BM_ManyTinyFilesInTurns/20000/|ratio_to_bsdtar|1.0|20,000 tiny files staged no slower than bsdtar -xf (median of interleaved rounds)
bench_launch|BM_CleanUpManyTinyFilesInTurns/20000/|ratio_to_rm|1.0|their clean-up no slower than rm -rf, after a sync (the same)
bench_launch|BM_CpuDuringTenSecondRun|cpu_ms_during_run|50|front end CPU during a 10 s emulator run under 50 ms
COUNTERS

echo
echo "Start-up and first-frame benchmarks ran on $window_system."
echo "=== Peak memory"
for program in $programs; do
  [ -f "$out/$program.time" ] || continue
  read -r kb seconds < <(tail -n 1 "$out/$program.time")
  printf '%-20s %8.1f MB peak resident, %6.1f s\n' "$program" "$(awk -v k="$kb" 'BEGIN { print k / 1024 }')" "$seconds"
done
echo
echo "JSON results: $out/"
if [ "$missed" -gt 0 ]; then
  echo "$missed target(s) MISSED" >&2
  status=1
fi
exit $status
