#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix-export of 100 full years (every line of every day holds a text and an amount) beside
# python reading the same bytes and doing nothing with them, and `cat` copying them: whole
# processes from exec to exit (started through GNU time, which adds the same for each), medians
# of 5 runs, and the peak memory of each (GNU time's %M, the child's ru_maxrss); diarix-export
# also for one year, to show whether its memory grows with the years.
#   bench/export.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
export_tool=$build/diarix-export
[ -x "$export_tool" ] || { echo "build diarix-export in $build" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_DATA_HOME=$work/data
folder=$XDG_DATA_HOME/diarix/drive_c/diarix
mkdir -p "$folder"

"$python" - "$folder" "$export_tool" <<'PY'
import os, resource, statistics, subprocess, sys, time
folder, export_tool = sys.argv[1], sys.argv[2]
years = list(range(1901, 2001))

def leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)

line = b"Kaffee und Kuchen\x7f3.50"
record = bytes([len(line)]) + line + bytes(69 - len(line))
for y in years:
    with open(os.path.join(folder, str(y)), "wb") as f:
        f.write(record * ((366 if leap(y) else 365) + 2) * 14)
paths = [os.path.join(folder, str(y)) for y in years]
total = sum(os.path.getsize(p) for p in paths)

def measure(name, argv, runs=5):
    """Median wall time and the largest peak RSS of `runs` runs of argv, output to /dev/null.
    The peak comes from GNU time (%M): a child forked from this interpreter would count the
    interpreter's own pages as its peak."""
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            done = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=sink,
                                  stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            print(f"{name}_failed={done.returncode}")
        peaks.append(int(done.stderr.decode().split()[-1]))
    print(f"{name}_median_ms={statistics.median(times):.1f}")
    print(f"{name}_peak_kb={max(peaks)}")
    return statistics.median(times)

print(f"export_years={len(years)}")
print(f"export_bytes={total}")
cat = measure("cat_100_years", ["/bin/cat"] + paths)
py = measure("python_read_100_years", [sys.executable, "-c",
    "import sys\nfor p in sys.argv[1:]:\n    open(p, 'rb').read()"] + paths)
one = measure("diarix_export_1_year", [export_tool, "1950"])
hundred = measure("diarix_export_100_years", [export_tool] + [str(y) for y in years])
print(f"export_ratio_to_python={hundred / py:.2f}")
print(f"export_ratio_to_cat={hundred / cat:.2f}")
PY
