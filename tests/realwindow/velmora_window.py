"""Drives the running program the way a user with a screen reader does: finds
controls through the accessibility tree by role and name (or text), clicks them
with the real pointer and types through the clipboard."""

import os
import subprocess
import time

from desktop import DesktopError, wait_until

# The database file the program writes into its temporary directory.
DATABASE_FILE = "_vlmr.dll"


def text_of(node):
    """What a screen reader reads as the object's text: its Text interface if it
    has one, else its name."""
    try:
        text = node.queryText()
    except NotImplementedError:
        return node.name
    return text.getText(0, -1)


def walk(node):
    yield node
    if node.getRoleName() == "table":
        return  # a table's cells are reached through its table interface
    for i in range(node.childCount):
        child = node.getChildAtIndex(i)
        if child is not None:
            yield from walk(child)


def showing(atspi, node):
    return node.getState().contains(atspi.STATE_SHOWING)


class VelmoraWindow:
    def __init__(self, desktop, atspi, process, application, frame, tmpdir):
        self.desktop = desktop
        self.atspi = atspi
        self.process = process
        self.application = application
        self.frame = frame
        self.tmpdir = tmpdir
        # Qt gives the places of objects in its own pixels, not the screen's;
        # under a scale factor the pointer must go to scaled places.
        self.scale = float(desktop.env.get("QT_SCALE_FACTOR", "1"))

    # -- finding -----------------------------------------------------------

    def find_all(self, role, test=lambda node: True):
        return [n for n in walk(self.frame) if n.getRoleName() == role and test(n)]

    def find(self, role, test=lambda node: True, what=None):
        found = [n for n in self.find_all(role, test) if showing(self.atspi, n)]
        if len(found) != 1:
            raise DesktopError(f"{len(found)} showing {role} objects match {what or 'the search'}")
        return found[0]

    def named(self, role, name):
        return self.find(role, lambda n: n.name == name, f'"{name}"')

    def grid(self):
        return self.find("table")

    def status_panels(self):
        bar = self.find("status bar")
        return [bar.getChildAtIndex(i) for i in range(bar.childCount)]

    def status(self):
        return text_of(self.status_panels()[0])

    def table_columns(self):
        table = self.grid().queryTable()
        return [table.getColumnDescription(c) for c in range(table.nColumns)]

    # -- listening -----------------------------------------------------------

    def listen_for_focus(self):
        """From now on, records the name of every object that takes the focus,
        and its role in `focus_roles`."""
        self.focused = []
        self.focus_roles = []

        def took_focus(event):
            try:
                name, role = event.source.name, event.source.getRoleName()
            except Exception:  # gone before it could be asked, as a cell of an old result
                name, role = "", ""
            self.focused.append(name)
            self.focus_roles.append(role)

        self.atspi.Registry.registerEventListener(took_focus, "focus:")

    def take_events(self):
        """Handles the accessibility events that have arrived."""
        from gi.repository import GLib
        context = GLib.MainContext.default()
        while context.pending():
            context.iteration(False)

    def wait_for_focus(self, name):
        """Waits until the last object that took the focus is `name`."""
        def arrived():
            self.take_events()
            return self.focused and self.focused[-1] == name

        wait_until(arrived, f'the focus on "{name}" (last: {self.focused[-1:]})', timeout=10)

    def focus_since(self, mark, settle=1.0):
        """(role, name) of each object that took the focus after the first `mark`
        focus events, once no more have come for `settle` seconds."""
        count = -1
        while count != len(self.focused):
            count = len(self.focused)
            time.sleep(settle)
            self.take_events()
        return list(zip(self.focus_roles, self.focused))[mark:]

    def dialog(self):
        """The message box that is showing, if any."""
        for i in range(self.application.childCount):
            child = self.application.getChildAtIndex(i)
            if child is not None and child.getRoleName() in ("alert", "dialog") and showing(self.atspi, child):
                return child
        return None

    # -- acting ------------------------------------------------------------

    def centre(self, node):
        """The middle of an object, in the screen's pixels."""
        extents = node.queryComponent().getExtents(self.atspi.DESKTOP_COORDS)
        if extents.width <= 0 or extents.height <= 0:
            raise DesktopError(f'{node.getRoleName()} "{node.name}" has no area to click')
        return ((extents.x + extents.width / 2) * self.scale,
                (extents.y + extents.height / 2) * self.scale)

    def click(self, node):
        self.desktop.click(*self.centre(node))

    def opened(self):
        """The addresses the program has handed to the browser so far."""
        try:
            with open(self.browser_log, encoding="utf-8") as f:
                return f.read().splitlines()
        except FileNotFoundError:
            return []

    def search(self, keyword):
        """Clicks into the keyword box (which empties it), pastes the keyword and
        clicks Search; returns once the status bar has changed."""
        before = self.status()
        box = self.find("text", lambda n: text_of(n) == "请输入搜索关键词" or n.name == "搜索关键词",
                        "the keyword box")
        self.click(box)
        wait_until(lambda: text_of(box) == "", "the keyword box to empty")
        self.desktop.paste_text(keyword, lambda: text_of(box) == keyword)
        self.click(self.named("push button", "搜索"))
        return wait_until(lambda: self.status() != before and self.status(), "the search's status")

    def close(self, timeout=10):
        """Closes the window with Alt+F4 through the window manager and waits for
        the program to end; returns its exit status."""
        if self.process.poll() is None:
            window = self.desktop.run("xdotool", "search", "--pid", str(self.process.pid),
                                      "--name", "^Velmora").split()
            if window:
                self.desktop.run("xdotool", "windowactivate", "--sync", window[0])
                self.desktop.run("xdotool", "key", "--clearmodifiers", "alt+F4")
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.process.kill()
            self.process.wait()
            raise DesktopError("the program did not end when its window was closed")

    def database_exists(self):
        return os.path.exists(os.path.join(self.tmpdir, DATABASE_FILE))


def fake_browser(desktop):
    """An xdg-open, first on the program's PATH, that writes down each address it
    is given instead of opening it; returns the PATH and the list's file."""
    bin_dir = os.path.join(desktop.dir, "bin")
    os.makedirs(bin_dir, exist_ok=True)
    log = os.path.join(desktop.dir, "opened.txt")
    script = os.path.join(bin_dir, "xdg-open")
    with open(script, "w", encoding="utf-8") as f:
        f.write(f'#!/bin/sh\nprintf "%s\\n" "$1" >> "{log}"\n')
    os.chmod(script, 0o755)
    return bin_dir + os.pathsep + os.environ.get("PATH", ""), log


def start(desktop, atspi, program, tmpdir, timeout=30):
    """Starts the program with its own temporary directory and a browser that
    only writes addresses down, and waits until its window is in the
    accessibility tree with its list filled in."""
    path, browser_log = fake_browser(desktop)
    process = desktop.start([program], {"TMPDIR": tmpdir, "PATH": path})

    def application():
        if process.poll() is not None:
            raise DesktopError(f"the program ended with status {process.returncode}")
        registry = atspi.Registry.getDesktop(0)
        for i in range(registry.childCount):
            app = registry.getChildAtIndex(i)
            if app is not None and app.name == "Velmora":
                return app
        return None

    app = wait_until(application, "the program in the accessibility tree", timeout)

    def frame():
        for i in range(app.childCount):
            child = app.getChildAtIndex(i)
            if child is not None and child.name.startswith("Velmora") and showing(atspi, child):
                return child
        return None

    window = VelmoraWindow(desktop, atspi, process, app, wait_until(frame, "the window", timeout),
                           tmpdir)
    window.browser_log = browser_log
    window.listen_for_focus()
    wait_until(lambda: window.status(), "the count in the status bar", timeout)
    time.sleep(0.3)  # let the window manager finish placing the window
    return window
