#!/usr/bin/env python3
# Writes the made-up data sets of examples/data (iris.csv is Fisher's measurements, not
# written here). Each comes from a fixed seed, so running this again gives the same files
# byte for byte. Usage: scripts/data_sets.py [folder]
import math
import random
import sys

folder = sys.argv[1] if len(sys.argv) > 1 else "examples/data"


def write(name, header, comment, rows):
    with open(f"{folder}/{name}", "w", newline="\n") as f:
        f.write(f"# {comment}\n")
        f.write(header + "\n")
        for row in rows:
            f.write(",".join(row) + "\n")


def num(v, d=3):
    return f"{v:.{d}f}"


# A ring: an annulus of inner radius 3 and outer radius 5, uniform over its area.
r = random.Random(1)
rows = []
for _ in range(1000):
    a = r.uniform(0, 2 * math.pi)
    rad = math.sqrt(r.uniform(3 * 3, 5 * 5))
    rows.append([num(rad * math.cos(a)), num(rad * math.sin(a))])
write("ring.csv", "x,y", "A ring: 1000 points, uniform between radius 3 and 5.", rows)

# Two clusters of unequal density: 750 points close together, 250 spread wide.
r = random.Random(2)
rows = []
for _ in range(750):
    rows.append([num(r.gauss(-2.0, 0.5)), num(r.gauss(0.0, 0.5)), "dense"])
for _ in range(250):
    rows.append([num(r.gauss(2.0, 1.0)), num(r.gauss(0.5, 1.0)), "sparse"])
write("clusters.csv", "x,y,cluster",
      "Two clusters: 750 points (sd 0.5) and 250 points (sd 1.0), labelled.", rows)

# A spiral: two turns of an Archimedean spiral with a little noise across it.
r = random.Random(3)
rows = []
for _ in range(1000):
    t = math.sqrt(r.uniform(0.04, 1.0)) * 5 * math.pi  # uniform along the arm, pi to 5 pi
    rad = t + r.gauss(0, 0.3)
    rows.append([num(rad * math.cos(t)), num(rad * math.sin(t))])
write("spiral.csv", "x,y", "A spiral: 1000 points along two turns, noise sd 0.3.", rows)

# A Swiss roll: a rectangle rolled up one and a half turns, in three dimensions.
r = random.Random(4)
rows = []
for _ in range(1500):
    t = 1.5 * math.pi * (1 + 2 * r.random())
    rows.append([num(t * math.cos(t)), num(r.uniform(0, 20)), num(t * math.sin(t))])
write("swissroll.csv", "x,y,z", "A Swiss roll: 1500 points, a 20-wide sheet rolled 1.5 turns.",
      rows)
