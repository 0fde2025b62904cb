#!/usr/bin/env python3
"""Fails when an engine source includes a header from a folder above its own.

The source folders stand in one order; code in a folder may include from its
own folder and from the folders before it:

    platform -> core -> objects -> services -> render -> physics -> script
             -> persistence -> editor

Only the start-up root (core/startup/ and core/main.cpp) wires every subsystem
together and may include from every folder. A folder that calls one above it
does so through a hook the root sets.

Usage: tools/check_layers.py [--counts]
  --counts  also print the number of upward includes per folder pair
Prints each offending line as path:line: text and exits 1 when there is one.
"""
import pathlib
import re
import sys

ORDER = ["platform", "core", "objects", "services", "render", "physics", "script", "persistence", "editor"]
RANK = {folder: i for i, folder in enumerate(ORDER)}
ROOT = ("core/startup/", "core/main.cpp")
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"')
SUFFIXES = {".h", ".hpp", ".c", ".cpp"}


def target_folder(path, included):
    """The source folder an include names, or None for one outside the order."""
    candidates = [included]
    # A path relative to the including file (e.g. "../core/Log.h").
    candidates.append(str((pathlib.PurePosixPath(path).parent / included)))
    for name in candidates:
        parts = pathlib.PurePosixPath(name).parts
        resolved = []
        for part in parts:
            if part == "..":
                if resolved:
                    resolved.pop()
            elif part != ".":
                resolved.append(part)
        if len(resolved) > 1 and resolved[0] in RANK:
            return resolved[0]
    return None


def main():
    repo = pathlib.Path(__file__).resolve().parent.parent
    show_counts = "--counts" in sys.argv[1:]
    offending = []
    counts = {}
    for folder in ORDER:
        for file in sorted((repo / folder).rglob("*")):
            if file.suffix not in SUFFIXES or not file.is_file():
                continue
            rel = file.relative_to(repo).as_posix()
            if rel.startswith(ROOT):
                continue
            lines = file.read_text(encoding="utf-8", errors="replace").splitlines()
            for number, text in enumerate(lines, 1):
                match = INCLUDE.match(text)
                if not match:
                    continue
                target = target_folder(rel, match.group(1))
                if target is not None and RANK[target] > RANK[folder]:
                    offending.append(f"{rel}:{number}: {text.strip()}")
                    counts[(folder, target)] = counts.get((folder, target), 0) + 1
    for line in offending:
        print(line)
    if show_counts:
        for (lower, upper), count in sorted(counts.items(), key=lambda kv: (RANK[kv[0][0]], RANK[kv[0][1]])):
            print(f"{lower} -> {upper}: {count}")
    if offending:
        print(f"check_layers: {len(offending)} include(s) go up the folder order "
              "(use a hook set by core/startup/ instead)", file=sys.stderr)
        return 1
    print("check_layers: every include follows the folder order")
    return 0


if __name__ == "__main__":
    sys.exit(main())
