#!/usr/bin/python3
"""Prints the window's accessibility tree as a screen reader sees it: each
object's role and name, indented by depth. A table shows its columns and its
first row of cells instead of every cell.

Usage: dump_tree.py PROGRAM [--search KEYWORD]
Starts PROGRAM on a private desktop (see desktop.py), prints the tree, and with
--search also runs a search through the window and prints the tree again.
"""

import argparse
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import PrivateDesktop, accessibility  # noqa: E402
import velmora_window  # noqa: E402


def line(node, depth):
    name = node.name.replace("\n", " ")
    extra = ""
    description = node.description
    if description:
        extra = f'  ({description})'
    return f'{"  " * depth}{node.getRoleName()} "{name}"{extra}'


def dump(node, depth=0):
    print(line(node, depth))
    if node.getRoleName() == "table":
        table = node.queryTable()
        columns = [table.getColumnDescription(c) for c in range(table.nColumns)]
        print(f'{"  " * (depth + 1)}[{table.nRows} rows, {table.nColumns} columns: {", ".join(columns)}]')
        if table.nRows:
            for c in range(table.nColumns):
                print(line(table.getAccessibleAt(0, c), depth + 1))
        return
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            dump(child, depth + 1)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("program")
    parser.add_argument("--search")
    args = parser.parse_args()
    with tempfile.TemporaryDirectory() as tmp, PrivateDesktop() as desktop:
        atspi = accessibility(desktop)
        window = velmora_window.start(desktop, atspi, args.program, tmp)
        try:
            dump(window.application)
            if args.search:
                window.search(args.search)
                print(f"\n--- after searching for {args.search} ---")
                dump(window.application)
        finally:
            window.close()


if __name__ == "__main__":
    main()
