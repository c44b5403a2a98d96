#!/bin/sh
# Times cp and tar on the benchmark's data folder and sets them beside the engines' throughput.
# Usage: compare_cp_tar.sh BUILD_DIR   (a build configured with -DTELMOR_BENCH=ON)
set -eu
build="$1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
bytes=$("$build/backup_bench" --write-data "$work/data")
sync

seconds() {  # seconds PREPARE COMMAND: best of three wall times of COMMAND plus a sync
  best=""
  for i in 1 2 3; do
    "$1"
    sync
    start=$(date +%s.%N)
    "$2"
    sync
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc -l)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

no_copy() { rm -rf "$work/copy"; }
copy() { cp -r "$work/data/WTELMORD/TMR" "$work/copy"; }
no_tar() { rm -f "$work/data.tar"; }
pack() { tar -cf "$work/data.tar" -C "$work/data/WTELMORD" TMR; }
no_untar() { rm -rf "$work/untar"; mkdir -p "$work/untar"; }
unpack() { tar -xf "$work/data.tar" -C "$work/untar"; }
cp_s=$(seconds no_copy copy)
tar_c_s=$(seconds no_tar pack)
tar_x_s=$(seconds no_untar unpack)

"$build/backup_bench" --benchmark_format=json > "$work/bench.json"
python3 - "$work/bench.json" "$bytes" "$cp_s" "$tar_c_s" "$tar_x_s" <<'PY'
import json, sys
bench = {b["name"].split("/")[0]: b for b in json.load(open(sys.argv[1]))["benchmarks"]}
size = int(sys.argv[2])
cp_s, tar_c, tar_x = map(float, sys.argv[3:6])
def mbs(s): return size / s / 1e6
backup = bench["BM_Backup"]["real_time"] / 1000
restore = bench["BM_Restore"]["real_time"] / 1000
print(f"data: {size / 1e6:.1f} MB")
print(f"cp -r       {cp_s:7.3f} s  {mbs(cp_s):8.1f} MB/s")
print(f"tar -c      {tar_c:7.3f} s  {mbs(tar_c):8.1f} MB/s")
print(f"tar -x      {tar_x:7.3f} s  {mbs(tar_x):8.1f} MB/s")
print(f"backup      {backup:7.3f} s  {mbs(backup):8.1f} MB/s  ratio to tar -c {backup / tar_c:5.2f}, to cp {backup / cp_s:5.2f}")
print(f"restore     {restore:7.3f} s  {mbs(restore):8.1f} MB/s  ratio to tar -x {restore / tar_x:5.2f}, to cp {restore / cp_s:5.2f}")
print("(engine times leave out the backup window's fixed one-second final pause)")
PY
