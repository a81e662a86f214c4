#!/usr/bin/env python3
"""Renumbers every call "Trace(Base + n)" of the source tree so that each trace number leads back to one
function: unique in the whole program, and within a file the calls of one base count up by one in the
order the file lists them.

    renumber_trace.py [--dry-run] [SOURCE_ROOT]

SOURCE_ROOT defaults to the folder above this script's folder. It reads the bases of core/trace.h's
TraceUnit and the aliases a file defines for itself ("constexpr int32_t TraceDraw = TraceWobbix + 900;"),
and scans every .cpp and .h below the top folders of the tree except tests/, hidden folders and build
folders, the same files the trace number test reads.

Each unit's calls are laid out in one rising sequence from the unit's base: the (file, base) groups of a
unit in the order of their lowest present number (then by path), each group numbered in its source order
from max(end of the previous group, its alias offset, its lowest present number), so a group that already
starts after a gap keeps its place. Should that run past the next unit's base, the unit is packed without
gaps; should even that not fit, the script stops and changes nothing. Nothing but the numbers changes; a
call written "Trace(Base)" that needs a number gets " + n". With --dry-run it only tells what it would
change.
"""

import bisect
import os
import re
import sys

ALIAS = re.compile(r"constexpr\s+int32_t\s+(Trace\w+)\s*=\s*(Trace\w+)\s*(?:\+\s*(\d+)\s*)?;")
CALL = re.compile(r"\bTrace\s*\(\s*(Trace\w+)\s*(?:\+\s*(\d+)\s*)?\)")
UNIT = re.compile(r"enum\s+TraceUnit\s*:\s*int32_t\s*\{([^}]*)\}")
UNIT_ENTRY = re.compile(r"(Trace\w+)\s*=\s*(\d+)")


def is_digit_separator(text, offset):
    start = offset
    while start > 0 and (text[start - 1].isalnum() or text[start - 1] in "'._"):
        start -= 1
    return start < offset and text[start].isdigit()


def code_only(text):
    """The text with comments, strings and character literals blanked out; offsets and line breaks stay."""
    code = list(text)

    def blank(start, end):
        for i in range(start, min(end, len(code))):
            if code[i] != "\n":
                code[i] = " "

    i = 0
    n = len(text)
    while i < n:
        c = text[i]
        nxt = text[i + 1] if i + 1 < n else ""
        if c == "/" and nxt == "/":
            end = text.find("\n", i)
            end = n if end < 0 else end
        elif c == "/" and nxt == "*":
            close = text.find("*/", i + 2)
            end = n if close < 0 else close + 2
        elif c == "R" and nxt == '"' and (i == 0 or not text[i - 1].isalnum()):
            opening = text.find("(", i + 2)
            if opening < 0:
                end = n
            else:
                closing = ")" + text[i + 2:opening] + '"'
                found = text.find(closing, opening)
                end = n if found < 0 else found + len(closing)
        elif c == '"' or (c == "'" and not is_digit_separator(text, i)):
            end = i + 1
            while end < n and text[end] != c and text[end] != "\n":
                end += 2 if text[end] == "\\" else 1
            end = min(end + 1, n)
        else:
            i += 1
            continue
        blank(i, end)
        i = end
    return "".join(code)


def source_files(root):
    files = []
    for top in sorted(os.listdir(root)):
        path = os.path.join(root, top)
        if (not os.path.isdir(path) or top.startswith(".") or top == "tests" or top.startswith("build")
                or os.path.exists(os.path.join(path, "CMakeCache.txt"))):
            continue
        for folder, dirs, names in os.walk(path):
            dirs.sort()
            for name in sorted(names):
                if name.endswith(".cpp") or name.endswith(".h"):
                    files.append(os.path.join(folder, name))
    return sorted(files)


def read_units(root):
    with open(os.path.join(root, "core", "trace.h"), encoding="utf-8") as f:
        header = code_only(f.read())
    match = UNIT.search(header)
    if not match:
        sys.exit("renumber_trace: core/trace.h holds no TraceUnit")
    return {name: int(value) for name, value in UNIT_ENTRY.findall(match.group(1))}


class Group:
    """The calls of one base in one file, in source order."""

    def __init__(self, path, base, unit, offset):
        self.path = path
        self.base = base
        self.unit = unit
        # The alias's distance from its unit's base.
        self.offset = offset
        # (match, present offset from the unit's base)
        self.calls = []


def main():
    args = sys.argv[1:]
    dry_run = "--dry-run" in args
    args = [a for a in args if a != "--dry-run"]
    if len(args) > 1 or any(a.startswith("-") for a in args):
        sys.exit("usage: renumber_trace.py [--dry-run] [SOURCE_ROOT]")
    root = os.path.abspath(args[0] if args else os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))

    units = read_units(root)
    texts = {}
    groups = {}
    for path in source_files(root):
        with open(path, encoding="utf-8", newline="") as f:
            text = f.read()
        code = code_only(text)
        shown = os.path.relpath(path, root)
        # name -> (unit name, offset from the unit's base)
        bases = {name: (name, 0) for name in units}
        for match in ALIAS.finditer(code):
            if match.group(2) not in bases:
                sys.exit(f"renumber_trace: {shown}: the alias {match.group(1)} stands on the unknown base "
                         f"{match.group(2)}")
            unit, offset = bases[match.group(2)]
            bases[match.group(1)] = (unit, offset + int(match.group(3) or 0))
        found = False
        for match in CALL.finditer(code):
            base = match.group(1)
            if base not in bases:
                line = code.count("\n", 0, match.start()) + 1
                sys.exit(f"renumber_trace: {shown}:{line}: Trace({base} ...) names no trace base")
            unit, offset = bases[base]
            group = groups.setdefault((shown, base), Group(shown, base, unit, offset))
            group.calls.append((match, offset + int(match.group(2) or 0)))
            found = True
        if found:
            texts[shown] = (path, text)

    starts = sorted(units.values())
    by_unit = {}
    for group in groups.values():
        by_unit.setdefault(group.unit, []).append(group)

    # (path) -> list of (match, new number written after the base)
    edits = {}
    for unit, unit_groups in by_unit.items():
        base_value = units[unit]
        following = bisect.bisect_right(starts, base_value)
        room = starts[following] - base_value if following < len(starts) else None
        unit_groups.sort(key=lambda g: (min(n for _, n in g.calls), g.path, g.base))
        for keep_gaps in (True, False):
            cursor = 0
            layout = []
            for group in unit_groups:
                start = max(cursor, group.offset)
                if keep_gaps:
                    start = max(start, min(n for _, n in group.calls))
                layout.append((group, start))
                cursor = start + len(group.calls)
            if room is None or cursor <= room:
                break
        else:
            sys.exit(f"renumber_trace: the {cursor} numbers of {unit} do not fit below the next unit's base "
                     f"({room} numbers); give {unit} more room in core/trace.h")
        for group, start in layout:
            for index, (match, _) in enumerate(group.calls):
                edits.setdefault(group.path, []).append((match, start + index - group.offset))

    changed_files = 0
    changed_calls = 0
    for shown, file_edits in sorted(edits.items()):
        path, text = texts[shown]
        pieces = []
        last = 0
        changes = 0
        for match, number in sorted(file_edits, key=lambda e: e[0].start()):
            written = match.group(2)
            if written is not None and int(written) == number:
                continue
            if written is None and number == 0:
                continue
            if written is not None:
                pieces.append(text[last:match.start(2)])
                pieces.append(str(number))
                last = match.end(2)
            else:
                pieces.append(text[last:match.end(1)])
                pieces.append(f" + {number}")
                last = match.end(1)
            changes += 1
            if dry_run:
                line = text.count("\n", 0, match.start()) + 1
                print(f"{shown}:{line}: {match.group(1)} + {written or 0} -> {match.group(1)} + {number}")
        if changes == 0:
            continue
        pieces.append(text[last:])
        changed_files += 1
        changed_calls += changes
        if not dry_run:
            with open(path, "w", encoding="utf-8", newline="") as f:
                f.write("".join(pieces))
    verb = "would renumber" if dry_run else "renumbered"
    print(f"renumber_trace: {verb} {changed_calls} calls in {changed_files} files")


if __name__ == "__main__":
    main()
