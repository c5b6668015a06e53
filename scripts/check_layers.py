#!/usr/bin/env python3
"""Fails when a source folder includes a folder above it (see README, Layout).

Folders in dependency order, lowest first; each may include only the folders before it.
Folders on one line sit side by side and include neither each other.
"""
import pathlib
import re
import sys

LAYERS = [
    ["events"],
    ["dsp"],
    ["analysis"],
    ["presets"],
    ["assistant"],
    ["io"],
    ["pad"],
    ["engine"],
    ["ui/look"],
    ["ui/pad", "ui/pages"],
    ["editor"],
    ["app"],
]
RANK = {folder: rank for rank, row in enumerate(LAYERS) for folder in row}
INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.MULTILINE)


def folder_of(path):
    for folder in sorted(RANK, key=len, reverse=True):
        if path == folder or path.startswith(folder + "/"):
            return folder
    return None


def main(root):
    faults = []
    for source in sorted(root.rglob("*")):
        if source.suffix not in (".h", ".cpp") or not source.is_file():
            continue
        relative = source.relative_to(root).as_posix()
        own = folder_of(relative)
        if own is None:
            continue
        for included in INCLUDE.findall(source.read_text(errors="replace")):
            other = folder_of(included)
            if other is None or other == own:
                continue
            if RANK[other] >= RANK[own]:
                faults.append(f"{relative}: includes {included} ({other}/ is not below {own}/)")
    for fault in faults:
        print(fault)
    print(f"{len(faults)} upward include(s)" if faults else "layers hold")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()))
