#!/usr/bin/env python3
# SPDX-License-Identifier: MIT
# A YearFile with every line of every day in use (varied texts with umlauts, and amounts), for
# day changes that redraw all 14 lines.
#   full_year_file.py <file> <days of the year>
import sys

texts = [b"Kaffee und Kuchen bei Tante Erna", b"B\x84cker, Br\x94tchen und Milch",
         b"M\x81ller Stra\xe1e 12, Miete", b"Zeitung und Zigaretten", b"Tanken Super bleifrei",
         b"Fahrkarte M\x81nchen - K\x94ln", b"Blumen f\x81r Oma"]
out = bytearray()
for i in range((int(sys.argv[2]) + 2) * 14):
    n = (i * 7919) % 10000
    line = texts[(i // 14 + i) % len(texts)] + b"\x7f" + b"%d.%02d" % (n // 100, n % 100)
    out += bytes([len(line)]) + line + bytes(69 - len(line))
open(sys.argv[1], "wb").write(out)
