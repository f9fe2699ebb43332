#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# diarix-find over 100 full years (every line of every day holds a text and an amount) beside
# `grep -c -i -F` over the same files with the same word: whole processes from exec to exit,
# medians of 7 runs, in one run of this script. Three words: one found nowhere, one found on a
# seventh of the lines (diarix-find with --count, and writing every line found), and one with an
# umlaut. grep runs in the locale it is given (LC_ALL, C.UTF-8 unless set), where -i folds
# multibyte characters too; the year files are code page 437, so grep's "ü" is not diarix-find's
# and only the count of plain words is comparable.
#   bench/find.sh [build folder]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:-$here/../build}" && pwd)
find_tool=$build/diarix-find
[ -x "$find_tool" ] || { echo "build diarix-find in $build" >&2; exit 1; }
python=/usr/bin/python3
[ -x "$python" ] || python=python3
export LC_ALL=${LC_ALL:-C.UTF-8}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$python" - "$work" "$find_tool" <<'PY'
import os, statistics, subprocess, sys, time
work, find_tool = sys.argv[1], sys.argv[2]
years = list(range(1901, 2001))

def leap(y):
    return y % 4 == 0 and (y % 100 != 0 or y % 400 == 0)

def record(text, amount):
    line = text + b"\x7f" + amount
    return bytes([len(line)]) + line + bytes(69 - len(line))

# Code page 437: \x84 is a, \x94 o and \x81 u with umlaut, \xe1 sharp s.
texts = [b"Kaffee und Kuchen", b"B\x84cker, Br\x94tchen", b"M\x81ller Stra\xe1e 12",
         b"Zeitung", b"Tanken \"Super\"", b"Fahrkarte M\x81nchen - K\x94ln", b"Blumen f\x81r Oma"]

def year_bytes(y):
    days = (366 if leap(y) else 365) + 2
    out = bytearray()
    for i in range(days * 14):
        n = (i * 7919 + y) % 10000
        out += record(texts[(i + y) % len(texts)], b"%d.%02d" % (n // 100, n % 100))
    return bytes(out)

folder = os.path.join(work, "diarix")
os.makedirs(folder)
paths = []
for y in years:
    path = os.path.join(folder, str(y))
    with open(path, "wb") as f:
        f.write(year_bytes(y))
    paths.append(path)

def measure(name, argv, runs=7):
    times = []
    status = None
    for _ in range(runs):
        start = time.perf_counter()
        with open(os.devnull, "wb") as sink:
            done = subprocess.run(argv, stdout=sink, stderr=subprocess.PIPE)
        times.append((time.perf_counter() - start) * 1000)
        status = done.returncode
    median = statistics.median(times)
    print(f"{name}_median_ms={median:.1f} status={status}")
    return median

def count(argv):
    return subprocess.run(argv, capture_output=True).stdout.decode().strip()

print(f"find_years={len(years)}")
print(f"find_bytes={sum(os.path.getsize(p) for p in paths)}")
print(f"lc_all={os.environ.get('LC_ALL')}")
find = [find_tool, "--folder", folder]
for word in ("zahnarzt", "kuchen"):
    grep = measure(f"grep_{word}", ["grep", "-c", "-i", "-F", word] + paths)
    counted = measure(f"find_count_{word}", find + ["--count", word])
    print(f"find_count_{word}_ratio_to_grep={counted / grep:.2f}")
    if word == "kuchen":
        printed = measure(f"find_lines_{word}", find + [word])
        print(f"find_lines_{word}_ratio_to_grep={printed / grep:.2f}")
        print(f"find_count_{word}={count(find + ['--count', word])}")
mueller = "m\u00fcller"
umlaut = measure("find_count_mueller", find + ["--count", mueller])
print("find_count_mueller=" + count(find + ["--count", mueller]))
PY
