#!/usr/bin/python3
"""A whole session with the program by keyboard and a real screen reader, as a
blind user has it: prints each step, the keys pressed and what Orca said.

Usage: orca_session.py PROGRAM [--log FILE]
Starts a private desktop (desktop.py) and Orca speaking Chinese to a silent
sound device (screen_reader.py), then the program, and presses real keys. A
step that moves the focus somewhere presses its key until the focus is there,
a few times at most, so that the table also shows where a user gets stuck.
"""

import argparse
import os
import shutil
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from desktop import DesktopError, PrivateDesktop, accessibility  # noqa: E402
import screen_reader  # noqa: E402
import velmora_window  # noqa: E402


class Session:
    def __init__(self, desktop, orca, window):
        self.desktop = desktop
        self.orca = orca
        self.window = window
        self.rows = []

    def focused(self):
        """(role, name) of the object that took the focus last."""
        self.window.take_events()
        if not self.window.focused:
            return ("", "")
        return (self.window.focus_roles[-1], self.window.focused[-1])

    def press(self, key):
        self.desktop.run("xdotool", "key", "--clearmodifiers", key)

    def step(self, what, keys, until=None, most=1, timeout=15):
        """Presses `keys` (xdotool names, one after the other) up to `most` times,
        stopping once `until(role, name)` holds, and records what Orca said,
        waiting at most `timeout` seconds for it to finish."""
        said, pressed = [], []
        for _ in range(most):
            for key in keys:
                self.press(key)
                pressed.append(key)
            said += self.orca.said(timeout)
            if until is None or until(*self.focused()):
                break
        self.rows.append((what, " ".join(pressed), said))

    def record(self, what, said):
        self.rows.append((what, "", said))

    def paste(self, text, box):
        """Pastes `text`, which must arrive in the text object named `box`."""
        node = self.window.named("text", box)
        try:
            self.desktop.paste_text(text, lambda: velmora_window.text_of(node) == text)
            said = self.orca.said()
        except DesktopError:
            said = self.orca.said() + [f"(the text did not arrive in {box})"]
        self.rows.append((f"type {text}", "ctrl+v", said))


def in_list(role, name):
    return role in ("table cell", "table")


def named(expected):
    return lambda role, name: name == expected


def run(program, keep_log=None):
    with tempfile.TemporaryDirectory() as tmp, PrivateDesktop() as desktop:
        atspi = accessibility(desktop)
        orca = screen_reader.Orca(desktop)
        window = None
        try:
            window = velmora_window.start(desktop, atspi, program, tmp)
            session = Session(desktop, orca, window)
            session.record("start", orca.said())
            session.step("where am I", ["KP_Enter"])
            session.step("Tab into the list", ["Tab"], in_list, most=4)
            session.step("arrow down", ["Down"])
            session.step("arrow down", ["Down"])
            session.step("Enter for the detail", ["Return"])
            session.step("Ctrl+Tab out of the list", ["ctrl+Tab"])
            if in_list(*session.focused()):
                # Still in the list: the one way out is past its last cell.
                session.step("(still in the list) Ctrl+End", ["ctrl+End"])
                session.step("(still in the list) Tab past the last cell", ["Tab"],
                             lambda role, name: not in_list(role, name), most=6)
            session.step("Tab to the detail", ["Tab"], named("方剂详情"), most=6)
            session.step("read the detail (say all)", ["KP_Add"], timeout=90)
            session.step("Shift+Tab to the keyword box", ["shift+Tab"], named("搜索关键词"), most=6)
            session.paste("平喘", "搜索关键词")
            session.step("Enter to search", ["Return"])
            session.step("status bar (Orca+KP_Enter twice)", ["KP_Insert+KP_Enter", "KP_Insert+KP_Enter"])
            session.step("Shift+Tab into the results", ["shift+Tab"], in_list, most=4)
            session.step("arrow down", ["Down"])
            session.step("Ctrl+Tab to the other page", ["ctrl+Tab"], named("软件版本"), most=3)
            session.step("Alt+F4", ["alt+F4"])
        finally:
            orca.stop()
            if keep_log:
                shutil.copyfile(orca.log, keep_log)
            if window and window.process.poll() is None:
                window.close()
    return session.rows


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("program")
    parser.add_argument("--log", help="keep a copy of Orca's debug log here")
    args = parser.parse_args()
    missing = screen_reader.missing()
    if missing:
        sys.exit(f"not installed: {', '.join(missing)}")
    rows = run(os.path.abspath(args.program), args.log)
    print("| step | keys | what Orca said |")
    print("|---|---|---|")
    for what, keys, said in rows:
        speech = " / ".join(s.replace("\n", " ").replace("|", "\\|") for s in said) or "(nothing)"
        print(f"| {what} | {keys} | {speech} |")


if __name__ == "__main__":
    main()
