#!/usr/bin/env python3
"""Writes the key scripts of the golden-screen test for the frozen course beside it.

One script per lesson: the pupil types a name, picks the class, walks the menus
down to the lesson and then presses a fixed mix of keys that every kind of
exercise reacts to (letters, signs, arrows, Enter, the help key, the give-up
dialog refused and then accepted). Run it again only when the frozen course
itself is replaced; the scripts are kept in scripts/ beside it.
"""
import pathlib
import re

HERE = pathlib.Path(__file__).resolve().parent
COURSE = HERE / "course"
SCRIPTS = HERE / "scripts"

START = ['wait:500 Space', 'Shift+"и" "ванов" Enter', 'Shift+"п" "етя" Enter']
# What the pupil does inside the lesson, one burst a line.
INSIDE = [
    'Enter', '"о"', 'Enter', '"е"', 'Enter', '"и"', 'Enter', '"а"', 'Enter',
    'Right', 'Right', 'Down', 'Enter', 'Space', '","', 'Enter', 'Tab', 'Backspace',
    '"-"', 'Enter', 'PgDn', 'Down', 'Down', 'Enter', '"я"', 'Enter', 'Up', 'Left',
    'Enter', 'F1', 'Down', 'Esc', 'Esc', 'Right Enter', 'End', 'Home', '"н"', 'Enter',
    '"нн"', 'Enter', 'Space Enter', 'Enter', 'Enter', 'Esc', 'Enter', 'Enter',
]
END = ['Esc', 'Enter', 'Esc', 'Esc', 'Esc', 'Esc', 'Enter']


def menus(cls):
    """menu number -> list of (text, value) of the selectable lines."""
    out, current, below = {}, None, False
    for line in (COURSE / str(cls) / "menu.txt").read_text(encoding="utf-8").splitlines():
        m = re.fullmatch(r"\[[MМ](\d+)\]", line.strip())
        if m:
            current, below = int(m.group(1)), False
            out[current] = []
            continue
        if current is None or line.strip() == "#":
            continue
        if line.startswith("$"):
            below = True
            continue
        if below:
            v = re.search(r"(\[[MМ]\d+\]|\{[^}]*\})\s*$", line)
            out[current].append(v.group(1) if v else "")
    return out


def walk(tree, m, path, found):
    for i, value in enumerate(tree[m]):
        if value.startswith("["):
            walk(tree, int(value[2:-1]), path + [i], found)
        elif value.startswith("{"):
            found.append((path + [i], value[1:-1]))


def main():
    SCRIPTS.mkdir(exist_ok=True)
    for cls in range(5, 10):
        found = []
        walk(menus(cls), 0, [], found)
        for path, lesson in found:
            keys = list(START) + ["Right"] * (cls - 5) + ["Enter"]
            for step in path:
                keys += ["Down"] * step + ["Enter"]
            keys += INSIDE + END
            name = f"tutor-{cls}-{lesson}.keys"
            text = f"# Class {cls}, lesson {lesson}: opened from the menus, then a fixed mix of keys.\n"
            (SCRIPTS / name).write_text(text + "\n".join(keys) + "\n", encoding="utf-8")


if __name__ == "__main__":
    main()
