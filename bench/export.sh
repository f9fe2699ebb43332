#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix-export of 100 full years (every line of every day holds a text and an amount) beside
# python reading the same bytes and doing nothing with them, and `cat` copying them: whole
# processes from exec to exit (started through GNU time, which adds the same for each), medians
# of 5 runs, and the peak memory of each (GNU time's %M, the child's ru_maxrss); diarix-export
# also for one year, to show whether its memory grows with the years. Two sets of years: one
# line repeated throughout, and varied lines (German texts with umlauts, 10,000 different
# amounts), where no text or amount is met often enough for the export's memory of them to help.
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

"$python" - "$work" "$export_tool" <<'PY'
import os, resource, statistics, subprocess, sys, time
work, export_tool = sys.argv[1], sys.argv[2]
years = list(range(1901, 2001))

def leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)

def record(text, amount):
    line = text + b"\x7f" + amount
    return bytes([len(line)]) + line + bytes(69 - len(line))

# Code page 437: \x84 is a, \x94 o and \x81 u with umlaut, \xe1 sharp s.
texts = [b"Kaffee und Kuchen", b"B\x84cker, Br\x94tchen", b"M\x81ller Stra\xe1e 12",
         b"Zeitung", b"Tanken \"Super\"", b"Fahrkarte M\x81nchen - K\x94ln", b"Blumen f\x81r Oma"]

def year_bytes(y, varied):
    days = (366 if leap(y) else 365) + 2
    if not varied:
        return record(b"Kaffee und Kuchen", b"3.50") * (days * 14)
    out = bytearray()
    for i in range(days * 14):
        n = (i * 7919 + y) % 10000
        out += record(texts[(i + y) % len(texts)], b"%d.%02d" % (n // 100, n % 100))
    return bytes(out)

def make_set(name, varied):
    home = os.path.join(work, name)
    folder = os.path.join(home, "diarix", "drive_c", "diarix")
    os.makedirs(folder)
    for y in years:
        with open(os.path.join(folder, str(y)), "wb") as f:
            f.write(year_bytes(y, varied))
    return home, [os.path.join(folder, str(y)) for y in years]

def measure(name, argv, home=None, runs=5):
    """Median wall time and the largest peak RSS of `runs` runs of argv, output to /dev/null.
    The peak comes from GNU time (%M): a child forked from this interpreter would count the
    interpreter's own pages as its peak."""
    env = dict(os.environ)
    if home:
        env["XDG_DATA_HOME"] = home
    times, peaks = [], []
    for _ in range(runs):
        start = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            done = subprocess.run(["/usr/bin/time", "-f", "%M"] + argv, stdout=sink,
                                  stderr=subprocess.PIPE, env=env)
        times.append((time.perf_counter() - start) * 1000)
        if done.returncode != 0:
            print(f"{name}_failed={done.returncode}")
        peaks.append(int(done.stderr.decode().split()[-1]))
    print(f"{name}_median_ms={statistics.median(times):.1f}")
    print(f"{name}_peak_kb={max(peaks)}")
    return statistics.median(times)

print(f"export_years={len(years)}")
for name, varied in (("repeated", False), ("varied", True)):
    home, paths = make_set(name, varied)
    print(f"{name}_bytes={sum(os.path.getsize(p) for p in paths)}")
    cat = measure(f"{name}_cat_100_years", ["/bin/cat"] + paths)
    py = measure(f"{name}_python_read_100_years", [sys.executable, "-c",
        "import sys\nfor p in sys.argv[1:]:\n    open(p, 'rb').read()"] + paths)
    measure(f"{name}_diarix_export_1_year", [export_tool, "1950"], home)
    hundred = measure(f"{name}_diarix_export_100_years", [export_tool] + [str(y) for y in years],
                      home)
    print(f"{name}_export_ratio_to_python={hundred / py:.2f}")
    print(f"{name}_export_ratio_to_cat={hundred / cat:.2f}")
PY
