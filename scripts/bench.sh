#!/usr/bin/env bash
# Restore and backup against tar, on the same files, and the CPU a demonstration installation
# spends. Each round runs, alternating a small and a large generated data folder:
#   window   the real telmor-setup installing on C from a medium whose set holds the data:
#            copy of the set and restore through the backup window, driven with xdotool
#   restore  telmor-medium restore (the restore engine without windows) into an empty folder
#   backup   telmor-medium backup (the backup engine without windows; it flushes its set)
#   backup-out  telmor-medium backup SRC OUT 0, the set written into a folder of its own
#   tar -x, tar -c, both followed by sync, and tar -c followed by sync -f of the archive
# The marginal cost per byte is (large - small) / (bytes large - bytes small), so start-up and
# the fixed pauses cancel; the window run is measured in CPU time (user + sys) because its wall
# time includes the key presses, the others in wall and CPU time. Medians of the rounds.
# Last, whole demonstration installations on C: CPU time next to wall time. The machine's load
# (uptime) is printed before and after.
# Usage: scripts/bench.sh [BUILD_DIR]   environment: ROUNDS (5), SMALL_MB (10), LARGE_MB (60)
#        scripts/bench.sh --data-backup [BUILD_DIR]   environment: ROUNDS (5), SMALL_MB (40),
#   LARGE_MB (120), PEAK_MB (1000)
#   only the medium maker's backup of a data folder against a durable tar -c, and the peak
#   memory of its backups with one large data file. No display needed.
#        scripts/bench.sh --medium-check [BUILD_DIR]   environment: ROUNDS (5), MEDIUM_MB (200)
#   only the check of a medium against its SHA256SUMS (telmor-medium check, the setup's own
#   routine) beside sha256sum -c over the same files, file cache warm; medians of wall and CPU
#   seconds. No display needed.
#        scripts/bench.sh --pack-memory [BUILD_DIR]   environment: PACK_MB (1024)
#   the peak memory (maximum resident set) of telmor-medium pack making an archive that holds a
#   file of PACK_MB megabytes, beside its wall time and that of cp of the same file. No display.
set -euo pipefail
if [ "${1:-}" = --pack-memory ]; then
  shift
  SOURCES=$(cd "$(dirname "$0")/.." && pwd)
  BUILD_DIR=$(cd "${1:-$SOURCES/build}" && pwd)
  W=$(mktemp -d)
  trap 'rm -rf "$W"' EXIT
  cp "$SOURCES/medium/catalogue.txt" "$W/text.txt"
  head -c "$(( ${PACK_MB:-1024} * 1000000 ))" /dev/urandom >"$W/big.bin"
  printf '\\WTELMORD\\TDB\\text.txt\ttext.txt\n\\WTELMORD\\BIG.BIN\tbig.bin\n' >"$W/manifest.txt"
  /usr/bin/time -f '%M %e' -o "$W/pack.time" "$BUILD_DIR/telmor-medium" pack "$W/manifest.txt" "$W/out" >/dev/null
  /usr/bin/time -f '%M %e' -o "$W/cp.time" cp "$W/big.bin" "$W/copy.bin"
  read -r pack_kb pack_s <"$W/pack.time"
  read -r cp_kb cp_s <"$W/cp.time"
  echo "archive of $(stat -c %s "$W/out/d_tmrD.dat") bytes; load $(uptime)"
  printf 'pack  peak memory %6d MB  wall %s s\n' $((pack_kb / 1024)) "$pack_s"
  printf 'cp    peak memory %6d MB  wall %s s\n' $((cp_kb / 1024)) "$cp_s"
  exit 0
fi
fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Awk text shared by the summaries: the lines of $TIMES gathered per KIND, SIZE and measure, and
# median(KEY) of one such list ("KIND SIZE wall").
TIMES_BY_KIND='
  function median(key,   n, i, j, t, v) {
    n = split(list[key], v, " ")
    for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] + 0 > v[j] + 0; j--) {
      t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
    }
    return n % 2 ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
  }
  { list[$1 " " $2 " wall"] = list[$1 " " $2 " wall"] " " $3
    list[$1 " " $2 " cpu"] = list[$1 " " $2 " cpu"] " " $4 }
'

# make_data ROOT MB: the demonstration data grown to about MB megabytes (whole records, each file
# its own content repeated); STAMM.DAT stays one master record. Prints the byte count.
make_data() {
  local tmr=$1/WTELMORD/TMR demo=$W/demo f i total copies
  [ -d "$demo" ] || "$TOOL" demo-data "$demo" >/dev/null
  total=$(cat "$demo"/* | wc -c)
  copies=$(( ($2 * 1000000 + total - 1) / total ))
  mkdir -p "$tmr"
  for f in "$demo"/*; do
    if [ "$(basename "$f")" = STAMM.DAT ]; then cp "$f" "$tmr/"; continue; fi
    : >"$tmr/$(basename "$f")"
    for ((i = 0; i < copies; i++)); do cat "$f"; done >>"$tmr/$(basename "$f")"
  done
  cat "$tmr"/* | wc -c
}

# timed KIND SIZE COMMAND...: runs the command, appends its wall and CPU seconds.
timed() {
  local kind=$1 size=$2 t
  shift 2
  t=$( { TIMEFORMAT='%R %U %S'; time "$@" >/dev/null 2>&1; } 2>&1 ) || fail "$kind $size: $* failed"
  echo "$kind $size $t" | awk '{print $1, $2, $3, $4 + $5}' >>"$TIMES"
}

# Medians of the wall and CPU seconds in $TIMES per KIND and SIZE, and the marginal ratio of
# KIND against BASE per byte between the sizes small and large.
marginal_ratio() {  # KIND BASE
  awk -v kind="$1" -v base="$2" -v small="${BYTES[small]}" -v large="${BYTES[large]}" '
'"$TIMES_BY_KIND"'
    function ns(k, m) { return (median(k " large " m) - median(k " small " m)) * 1e9 / (large - small) }
    END {
      for (i = 1; i <= 2; i++) {
        k = i == 1 ? kind : base
        printf "%-14s wall %7.3f s %7.3f s  cpu %7.3f s %7.3f s  marginal wall %6.2f ns/B  cpu %6.2f ns/B\n", k,
               median(k " small wall"), median(k " large wall"), median(k " small cpu"), median(k " large cpu"),
               ns(k, "wall"), ns(k, "cpu")
      }
      printf "%s / %s per byte: wall %.2f  cpu %.2f\n", kind, base, ns(kind, "wall") / ns(base, "wall"),
             ns(kind, "cpu") / ns(base, "cpu")
    }' "$TIMES"
}

if [ "${1:-}" = --data-backup ]; then
  # The medium maker's backup of a data folder (telmor-medium backup SRC OUT 0) against a durable
  # tar -c of the same folder (tar -cf, then sync -f of the archive), alternated, at SMALL_MB and
  # LARGE_MB; then the peak memory (maximum resident set, /usr/bin/time) of both backups of the
  # tool with one data file of PEAK_MB megabytes (whole random records of TEICH.DAT).
  shift
  SOURCES=$(cd "$(dirname "$0")/.." && pwd)
  BUILD_DIR=$(cd "${1:-$SOURCES/build}" && pwd)
  TOOL=$BUILD_DIR/telmor-medium
  ROUNDS=${ROUNDS:-5}
  SMALL_MB=${SMALL_MB:-40}
  LARGE_MB=${LARGE_MB:-120}
  PEAK_MB=${PEAK_MB:-1000}
  W=$(mktemp -d)
  trap 'rm -rf "$W"' EXIT
  TIMES=$W/times
  : >"$TIMES"
  echo "load before: $(uptime)"
  declare -A BYTES
  BYTES[small]=$(make_data "$W/small" "$SMALL_MB")
  BYTES[large]=$(make_data "$W/large" "$LARGE_MB")
  out_backup() { rm -rf "$W/$1/out" && sync && timed backup-out "$1" "$TOOL" backup "$W/$1" "$W/$1/out" 0; }
  durable_tar() { tar -cf "$W/$1.tar" -C "$W/$1/WTELMORD" TMR && sync -f "$W/$1.tar"; }
  for ((round = 1; round <= ROUNDS; round++)); do
    for size in small large; do
      out_backup $size
      rm -f "$W/$size.tar" && sync && timed tar-c+sync-f $size durable_tar $size
    done
  done
  printf 'data: %.1f MB and %.1f MB, medians of %d alternated rounds\n' \
    "$(echo "${BYTES[small]} / 1000000" | bc -l)" "$(echo "${BYTES[large]} / 1000000" | bc -l)" "$ROUNDS"
  marginal_ratio backup-out tar-c+sync-f
  rm -rf "$W/small" "$W/large" "$W"/*.tar
  make_data "$W/peak" 1 >/dev/null
  head -c $(( (PEAK_MB * 1000000 + 19051) / 19052 * 19052 )) /dev/urandom >"$W/peak/WTELMORD/TMR/TEICH.DAT"
  peak() {  # WHAT COMMAND...: the command's maximum resident set in MB
    local what=$1 kb
    shift
    /usr/bin/time -o "$W/peak.kb" -f '%M' "$@" >/dev/null 2>"$W/peak.err" || fail "$what: $(cat "$W/peak.err")"
    kb=$(tail -n1 "$W/peak.kb")
    printf '%-40s peak memory %6.1f MB\n' "$what" "$(echo "$kb / 1024" | bc -l)"
  }
  printf 'peak memory with one data file of %s bytes:\n' "$(stat -c %s "$W/peak/WTELMORD/TMR/TEICH.DAT")"
  peak "telmor-medium backup SRC OUT 0" "$TOOL" backup "$W/peak" "$W/peak-out" 0
  rm -rf "$W/peak-out"
  peak "telmor-medium backup ROOT (the engine)" "$TOOL" backup "$W/peak"
  rm -rf "$W/peak/WSICH-TELMORD"
  peak "tar -c" tar -cf "$W/peak.tar" -C "$W/peak/WTELMORD" TMR
  echo "load after: $(uptime)"
  exit 0
fi
if [ "${1:-}" = --medium-check ]; then
  shift
  SOURCES=$(cd "$(dirname "$0")/.." && pwd)
  BUILD_DIR=$(cd "${1:-$SOURCES/build}" && pwd)
  ROUNDS=${ROUNDS:-5}
  W=$(mktemp -d)
  trap 'rm -rf "$W"' EXIT
  cp -a "$BUILD_DIR/medium/demo/." "$W/"
  head -c "$(( ${MEDIUM_MB:-200} * 1000000 - $(cat "$W"/* | wc -c) ))" /dev/urandom >"$W/d_tmrD.dat"
  (cd "$W" && rm -f SHA256SUMS && sha256sum -- * >"$W.sums" && mv "$W.sums" SHA256SUMS)
  echo "medium: $(cat "$W"/* | wc -c) bytes in $(ls "$W" | wc -l) files; load $(uptime)"
  for ((round = 0; round <= ROUNDS; round++)); do  # round 0 warms the cache
    for kind in check sha256sum; do
      if [ $kind = check ]; then cmd=("$BUILD_DIR/telmor-medium" check "$W"); else cmd=(sha256sum --quiet -c SHA256SUMS); fi
      t=$(cd "$W" && { TIMEFORMAT='%R %U %S'; time "${cmd[@]}" >/dev/null; } 2>&1)
      [ $round = 0 ] || echo "$kind $t" >>"$W.times"
    done
  done
  median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
  for kind in check sha256sum; do
    printf '%-10s wall %s s  cpu %s s (medians of %d)\n' $kind \
      "$(awk -v k=$kind '$1 == k {print $2}' "$W.times" | median)" \
      "$(awk -v k=$kind '$1 == k {print $3 + $4}' "$W.times" | median)" "$ROUNDS"
  done
  rm -f "$W.times"
  echo "load after: $(uptime)"
  exit 0
fi
if [ -z "${DISPLAY:-}" ]; then exec xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" "$0" "$@"; fi
SOURCES=$(cd "$(dirname "$0")/.." && pwd)
BUILD_DIR=$(cd "${1:-$SOURCES/build}" && pwd)
MEDIUM_DIR=$BUILD_DIR/medium/demo
ROUNDS=${ROUNDS:-5}
SMALL_MB=${SMALL_MB:-10}
LARGE_MB=${LARGE_MB:-60}
TOOL=$BUILD_DIR/telmor-medium
source "$SOURCES/tests/e2e/lib.sh"
SETUP_CAPTION='^Installationsprogramm f.*r TELMOR Quendora$'
W=$E2E_TMP/bench
mkdir -p "$W"
TIMES=$W/times  # lines: KIND SIZE WALL CPU
: >"$TIMES"
LOAD_BEFORE=$(uptime)

# install_on_c KIND SIZE MEDIUM: the real setup from MEDIUM onto an empty drive C, confirmed with
# Enter throughout; appends the program's wall and CPU seconds.
install_on_c() {
  local kind=$1 size=$2 medium=$3 id
  rm -rf "$E2E_TMP/drive_c"
  add_drive C >/dev/null
  ln -sfn "$medium" "$TELMOR_DRIVES/e:"
  ( cd "$medium" && TIMEFORMAT='%R %U %S' &&
    { time "$BUILD_DIR/telmor-setup" >"$E2E_TMP/setup.log" 2>&1; } 2>"$W/setup.time" ) &
  SETUP_PID=$!
  id=$(wait_window "$SETUP_CAPTION")
  press "$id" Return
  press "$(wait_window '\(9415\)$' 120)" Return
  press "$(wait_window '\(32\)$' 60)" Return
  wait_exit 60
  [ "$EXIT_STATUS" = 0 ] || fail "$kind $size: the setup ended with $EXIT_STATUS"
  awk -v k="$kind" -v s="$size" '{print k, s, $1, $2 + $3}' "$W/setup.time" >>"$TIMES"
}

# A data folder, its set on a copy of the medium, a tar of it, per size.
declare -A BYTES
for size in small large; do
  mb=$SMALL_MB
  [ $size = large ] && mb=$LARGE_MB
  BYTES[$size]=$(make_data "$W/$size/data" "$mb")
  "$TOOL" backup "$W/$size/data" "$W/$size/set" 0 >/dev/null 2>&1 || fail "no set of $size"
  cp -a "$MEDIUM_DIR" "$W/$size/medium"
  cp "$W/$size/set/"TMR00000.* "$W/$size/medium/"
  tar -cf "$W/$size/data.tar" -C "$W/$size/data/WTELMORD" TMR
done

restore_tool() {  # SIZE
  rm -rf "$W/$1/restored"
  sync
  timed restore "$1" "$TOOL" restore "$W/$1/set/TMR00000" "$W/$1/restored"
}
backup_tool() {  # SIZE
  rm -rf "$W/$1/data/WSICH-TELMORD" "$W/$1/data/WTELMORD/ss.dat"
  timed backup "$1" "$TOOL" backup "$W/$1/data"
}
backup_out_tool() {  # SIZE
  rm -rf "$W/$1/out"
  sync
  timed backup-out "$1" "$TOOL" backup "$W/$1/data" "$W/$1/out" 0
}
untar() { tar -xf "$W/$1/data.tar" -C "$W/$1/untar"; }
untar_sync() { untar "$1" && sync; }
pack() { tar -cf "$W/$1/packed.tar" -C "$W/$1/data/WTELMORD" TMR; }
pack_sync() { pack "$1" && sync; }
pack_sync_f() { pack "$1" && sync -f "$W/$1/packed.tar"; }
tar_x() {  # KIND SIZE FUNCTION
  rm -rf "$W/$2/untar"
  mkdir -p "$W/$2/untar"
  sync
  timed "$1" "$2" "$3" "$2"
}
tar_c() {  # KIND SIZE FUNCTION
  rm -f "$W/$2/packed.tar"
  sync
  timed "$1" "$2" "$3" "$2"
}

# Every restore must give back the data folder byte for byte.
same_folder() {  # EXPECTED ACTUAL
  local f
  for f in "$1"/*; do same_file "$f" "$2/$(basename "$f")"; done
}

for ((round = 1; round <= ROUNDS; round++)); do
  for size in small large; do
    sync
    install_on_c window $size "$W/$size/medium"
    [ $round -gt 1 ] || same_folder "$W/$size/data/WTELMORD/TMR" "$E2E_TMP/drive_c/WTELMORD/TMR"
    restore_tool $size
    [ $round -gt 1 ] || same_folder "$W/$size/data/WTELMORD/TMR" "$W/$size/restored/WTELMORD/TMR"
    backup_tool $size
    backup_out_tool $size
    [ $round -gt 1 ] || same_folder "$W/$size/set" "$W/$size/out"
    tar_x "tar-x" $size untar
    tar_x "tar-x+sync" $size untar_sync
    tar_c "tar-c" $size pack
    tar_c "tar-c+sync" $size pack_sync
    tar_c "tar-c+sync-f" $size pack_sync_f
  done
  echo "round $round of $ROUNDS done" >&2
done

for ((round = 1; round <= ROUNDS; round++)); do
  install_on_c demo demo "$MEDIUM_DIR"
done

echo "load before: $LOAD_BEFORE"
echo "load after:  $(uptime)"
awk -v small="${BYTES[small]}" -v large="${BYTES[large]}" -v rounds="$ROUNDS" '
  function ratio(a, b) { return b == 0 || a == 0 ? "  n/a" : sprintf("%5.2f", a / b) }
'"$TIMES_BY_KIND"'
  # Marginal nanoseconds per byte of KIND in MEASURE (wall or cpu).
  function marginal(kind, measure) {
    if (!((kind " large " measure) in list)) return 0
    return (median(kind " large " measure) - median(kind " small " measure)) * 1e9 / (large - small)
  }
  END {
    printf "data: %.1f MB and %.1f MB, medians of %d alternated rounds\n", small / 1e6, large / 1e6, rounds
    printf "%-12s %10s %10s %10s %10s %9s %9s\n", "", "wall small", "wall large", "cpu small", "cpu large", "wall ns/B", "cpu ns/B"
    n = split("window restore backup backup-out tar-x tar-x+sync tar-c tar-c+sync tar-c+sync-f", kinds, " ")
    for (k = 1; k <= n; k++) {
      kind = kinds[k]
      if (!((kind " small wall") in list)) { printf "%-12s (not measured)\n", kind; continue }
      printf "%-12s %10.3f %10.3f %10.3f %10.3f %9.2f %9.2f\n", kind,
             median(kind " small wall"), median(kind " large wall"),
             median(kind " small cpu"), median(kind " large cpu"),
             marginal(kind, "wall"), marginal(kind, "cpu")
    }
    print "marginal cost ratios:"
    printf "  restore through the window / tar -x      (cpu)  %s\n", ratio(marginal("window", "cpu"), marginal("tar-x", "cpu"))
    printf "  restore without windows    / tar -x      (wall) %s  (cpu) %s\n",
           ratio(marginal("restore", "wall"), marginal("tar-x", "wall")), ratio(marginal("restore", "cpu"), marginal("tar-x", "cpu"))
    printf "  restore without windows    / tar -x+sync (wall) %s\n",
           ratio(marginal("restore", "wall"), marginal("tar-x+sync", "wall"))
    printf "  backup without windows     / tar -c      (wall) %s  (cpu) %s\n",
           ratio(marginal("backup", "wall"), marginal("tar-c", "wall")), ratio(marginal("backup", "cpu"), marginal("tar-c", "cpu"))
    printf "  backup without windows     / tar -c+sync (wall) %s\n",
           ratio(marginal("backup", "wall"), marginal("tar-c+sync", "wall"))
    printf "  backup SRC OUT 0           / tar -c+sync -f (wall) %s  (cpu) %s\n",
           ratio(marginal("backup-out", "wall"), marginal("tar-c+sync-f", "wall")),
           ratio(marginal("backup-out", "cpu"), marginal("tar-c+sync-f", "cpu"))
    # A batch tool paces for nobody: its small jobs carry no pause meant for a person.
    printf "small jobs of the medium maker (wall): restore %.3f s, backup %.3f s; tar -x %.3f s, tar -c+sync %.3f s\n",
           median("restore small wall"), median("backup small wall"), median("tar-x small wall"), median("tar-c+sync small wall")
    printf "demonstration installation on C: cpu %.3f s, wall %.3f s (wall includes the key presses)\n",
           median("demo demo cpu"), median("demo demo wall")
  }' "$TIMES"
