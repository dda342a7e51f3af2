#!/usr/bin/env python3
"""The folder graph of the sources: which folder includes which.

    folder_graph.py            print the graph, one folder a line
    folder_graph.py --check    also fail (exit 1) when folders include each other in a cycle

A folder is a layer: it may include the folders below it, never one that
includes it back, directly or through others. Program entries (NAME_main.cpp)
are left out: they stand above every folder. CI runs the check.
"""
import pathlib
import re
import sys

ROOT = pathlib.Path(__file__).resolve().parent.parent
FOLDERS = ["safefile", "platform", "data", "session", "screen", "keyboard", "lessondata", "scoring",
           "rules", "exercises", "shell", "journal", "setup", "tools", "report"]
INCLUDE = re.compile(r'^\s*#\s*include\s+"([a-z_]+)/', re.M)


def graph():
    uses = {f: set() for f in FOLDERS}
    for folder in FOLDERS:
        for path in (ROOT / folder).rglob("*"):
            # Program entries (NAME_main.cpp) stand above every library.
            if path.suffix not in (".cpp", ".h") or path.name.endswith("_main.cpp"):
                continue
            for target in INCLUDE.findall(path.read_text(encoding="utf-8", errors="replace")):
                if target != folder and target in uses:
                    uses[folder].add(target)
    return uses


def cycles(uses):
    """Every cycle found by a depth-first walk, each as a list of folders."""
    found, state, stack = [], {}, []

    def visit(f):
        state[f] = "open"
        stack.append(f)
        for g in sorted(uses[f]):
            if state.get(g) == "open":
                found.append(stack[stack.index(g):] + [g])
            elif g not in state:
                visit(g)
        stack.pop()
        state[f] = "done"

    for f in FOLDERS:
        if f not in state:
            visit(f)
    return found


def main():
    uses = graph()
    for f in FOLDERS:
        print(f"{f:11} -> {' '.join(sorted(uses[f])) or '(nothing)'}")
    if "--check" in sys.argv[1:]:
        found = cycles(uses)
        for c in found:
            print("include cycle between folders: " + " -> ".join(c), file=sys.stderr)
        return 1 if found else 0
    return 0


if __name__ == "__main__":
    sys.exit(main())
