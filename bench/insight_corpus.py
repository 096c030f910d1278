#!/usr/bin/env python3
"""Writes a random C corpus and scripts for build/bench/insight_dump.

    bench/insight_corpus.py OUT_DIR [SEED] [FILES]

The files reuse a small pool of names in several folders, so declarations meet definitions in
header/source pairs, structures name each other as bases and names repeat across files; some
files are token soup. OUT_DIR/*.script drive queueing, refreshes, the cache and clears; compare
the dumps of two builds run with OUT_DIR as the working directory.
"""
import os
import random
import sys

out = os.path.abspath(sys.argv[1])
seed = int(sys.argv[2]) if len(sys.argv) > 2 else 1
count = int(sys.argv[3]) if len(sys.argv) > 3 else 120
rng = random.Random(seed)

names = ["init", "put", "get", "run", "uart", "timer", "box", "area", "node", "list", "Base",
         "Derived", "point", "color", "state", "tick", "x", "y", "K", "value",
         # Names of Latin-1 characters and of wider ones, which the statement list keeps apart.
         "gr\u00f6\u00dfe", "\u540d\u524d"]
types = ["int", "char", "unsigned char", "uint8_t", "void", "struct point", "long", "box",
         "const char *", "volatile uint16_t"]
folders = ["a", "b", "b/c", "d"]
stems = ["main", "uart", "util", "timer", "common", "box", "node"]


def name():
    return rng.choice(names) + (str(rng.randint(0, 3)) if rng.random() < 0.3 else "")


def args():
    n = rng.randint(0, 3)
    if n == 0:
        return rng.choice(["(void)", "()"])
    return "(" + ", ".join(f"{rng.choice(types)} {rng.choice('abcdn')}{i}" for i in range(n)) + ")"


def body(depth=0):
    parts = []
    for _ in range(rng.randint(0, 4)):
        r = rng.random()
        if r < 0.3:
            parts.append(f"{rng.choice(types)} {name()} = {rng.randint(0, 9)};")
        elif r < 0.5 and depth < 2:
            parts.append(f"if ({name()} > 1) {{ {body(depth + 1)} }}")
        elif r < 0.6 and depth < 2:
            parts.append(f"for (int i = 0; i < 4; ++i) {{ {body(depth + 1)} }}")
        elif r < 0.7:
            parts.append(f"return {name()};")
        elif r < 0.8:
            parts.append(f"struct {name()} {{ int m; }} loc;")
        else:
            parts.append(f"{name()}({name()});")
    return " ".join(parts)


def member_list():
    parts = []
    for _ in range(rng.randint(0, 4)):
        r = rng.random()
        if r < 0.15:
            parts.append(rng.choice(["public:", "private:", "protected:", "__published:"]))
        elif r < 0.5:
            parts.append(f"{rng.choice(types)} {name()};")
        elif r < 0.75:
            parts.append(f"{rng.choice(types)} {name()}{args()};")
        else:
            parts.append(f"{rng.choice(types)} {name()}{args()} {{ {body(1)} }}")
    return " ".join(parts)


def construct(stem, paths):
    r = rng.random()
    if r < 0.08:
        target = rng.choice(stems) + rng.choice([".h", ".h", ".c", ".hpp", ""])
        if rng.random() < 0.3:
            target = rng.choice(["../", "c/", "d/"]) + target
        return f'#include "{target}"' if rng.random() < 0.7 else f"#include <{target}>"
    if r < 0.1:
        return rng.choice(["#define X 1", "# include \"util.h\"", "#if 0", "#endif", "#pragma x"])
    if r < 0.22:
        bases = ""
        if rng.random() < 0.35:
            bases = " : " + ", ".join(rng.choice(["public ", "private ", ""]) + name()
                                      for _ in range(rng.randint(1, 3)))
        kw = rng.choice(["struct", "struct", "class", "union"])
        tail = rng.choice([";", f" {name()};", f" {name()}, *{name()};", ""])
        return f"{kw} {name()}{bases} {{ {member_list()} }}{tail}"
    if r < 0.3:
        forms = [f"typedef struct {name()} {name()};",
                 f"typedef struct {{ int a; }} {name()};",
                 f"typedef struct {name()} {{ {member_list()} }} {name()};",
                 f"typedef struct {name()} {name()}, {name()};",
                 f"typedef {rng.choice(types)} {name()};",
                 f"typedef enum {{ {name()}, {name()} = 2 }} {name()};"]
        return rng.choice(forms)
    if r < 0.45:
        return f"{rng.choice(types)} {rng.choice(['', '*', '&'])}{name()}{args()};"
    if r < 0.65:
        qual = ""
        if rng.random() < 0.25:
            cls = name()
            qual = cls + "::" + rng.choice([cls, "~" + cls, name()])
        else:
            qual = name()
        return f"{rng.choice(types)} {qual}{args()}\n{{\n  {body()}\n}}"
    if r < 0.78:
        return rng.choice(["", "static ", "extern ", "volatile "]) + \
            f"{rng.choice(types)} {name()}{rng.choice(['', '[10]', ' = 3', ', *' + name()])};"
    if r < 0.86:
        return f"enum {name()} {{ {', '.join(name() for _ in range(rng.randint(1, 4)))} }};"
    if r < 0.9:
        return rng.choice(["switch (x) { case 1: break; default: ; }", "while (1) ;",
                           "using namespace std;", "friend class x;", "}", "{", "};"])
    soup = "{}();,:*&[]<>=#\n abc int struct class enum typedef ::~ \"' /* */ //"
    return "".join(rng.choice(soup.split(" ") if rng.random() < 0.3 else soup)
                   for _ in range(rng.randint(1, 40)))


paths = []
for n in range(count):
    folder = rng.choice(folders)
    stem = rng.choice(stems) + (str(rng.randint(0, 2)) if rng.random() < 0.3 else "")
    ext = rng.choice([".c", ".c", ".h", ".h", ".hpp", ".cpp", ".hh", ".cc", "", ".C", ".H", ".s"])
    path = os.path.join(out, folder, stem + ext)
    if path in paths:
        continue
    paths.append(path)
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", newline="", encoding="utf-8") as f:
        f.write(("\r\n" if rng.random() < 0.1 else "\n").join(
            construct(stem, paths) for _ in range(rng.randint(0, 25))) + "\n")

relative = [os.path.relpath(p, out) for p in paths]


def script(file, lines):
    with open(os.path.join(out, file), "w") as f:
        for line in lines:
            f.write("\t".join(str(x) for x in line) + "\n")


def pick(k):
    return rng.sample(paths, min(k, len(paths)))


# Queue everything, then refresh files one at a time, with and without their project flag.
lines = [("headers", 1, 0), ("system", os.path.join(out, "d"))]
lines += [("queue", p if rng.random() < 0.8 else os.path.relpath(p, out), rng.randint(0, 1))
          for p in paths]
lines += [("parsequeue",), ("dump",)]
for p in pick(25):
    lines += [("refresh", p, rng.randint(0, 1), rng.randint(0, 1), rng.randint(0, 1)), ("dump",)]
lines += [("parseone", p, rng.randint(0, 1), rng.randint(0, 1), rng.randint(0, 1))
          for p in pick(5)]
lines += [("dump",), ("clear", 1), ("dump",), ("clear", 0), ("dump",)]
script("refresh.script", lines)

# Part of the corpus becomes a cache; the rest is parsed on top of it, then refreshed, cleared,
# loaded again.
half = len(paths) // 2
cache = os.path.join(out, "corpus.prs")
lines = [("headers", 1, 1)]
lines += [("queue", p, 0) for p in paths[:half]]
lines += [("parsequeue",), ("save", cache), ("dump",), ("clear", 1), ("dump",),
          ("load", cache), ("dump",)]
lines += [("queue", p, 1) for p in paths[half:]]
lines += [("parsequeue",), ("dump",)]
for p in pick(12):
    lines += [("refresh", p, rng.randint(0, 1), 0, 1), ("dump",)]
lines += [("clear", 1), ("dump",), ("load", cache), ("load", cache), ("dump",)]
lines += [("queue", p, 1) for p in paths[half:]]
lines += [("parsequeue",), ("save", cache), ("load", cache), ("dump",), ("clear", 0), ("dump",)]
script("cache.script", lines)
