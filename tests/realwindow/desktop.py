"""A private X desktop for driving the program as a user and a screen reader do.

PrivateDesktop starts Xvfb, a session bus, the accessibility bus and openbox,
each from its Debian package, and stops every process it started when the
`with` block ends, however it ends. It never touches the caller's own display or
buses: all of them live in a temporary directory of their own.

Processes are ended by their own PIDs. The accessibility bus launcher starts a
bus daemon and the registry daemon behind our back; they inherit a marker in
their environment, and those are the PIDs that are ended for them.
"""

import ctypes
import os
import select
import signal
import subprocess
import tempfile
import time
import uuid
import warnings

MARKER = "VELMORA_PRIVATE_DESKTOP"
PR_SET_PDEATHSIG = 1
PR_SET_CHILD_SUBREAPER = 36


class DesktopError(RuntimeError):
    pass


def _prctl(option, value):
    ctypes.CDLL(None, use_errno=True).prctl(option, value)


def _die_with_parent():
    # A child that outlives a killed test would hold the display or a bus.
    _prctl(PR_SET_PDEATHSIG, signal.SIGKILL)


def _reap_orphans():
    """Collects the exit status of the buses' children, which became ours when
    their parents ended, so that none is left as a zombie."""
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


def _read_line(fd, what, timeout=20):
    """The first line a child writes to `fd`, waiting at most `timeout` seconds."""
    deadline = time.monotonic() + timeout
    data = b""
    while b"\n" not in data:
        left = deadline - time.monotonic()
        if left <= 0 or not select.select([fd], [], [], left)[0]:
            raise DesktopError(f"{what} did not report in time")
        chunk = os.read(fd, 4096)
        if not chunk:
            raise DesktopError(f"{what} ended before it reported")
        data += chunk
    return data.split(b"\n", 1)[0].decode()


def wait_until(test, what, timeout=20, interval=0.1):
    """Polls `test` until it returns something true, and returns that."""
    deadline = time.monotonic() + timeout
    while True:
        result = test()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DesktopError(f"timed out waiting for {what}")
        time.sleep(interval)


class PrivateDesktop:
    def __init__(self, width=1280, height=1024):
        self.size = (width, height)
        self.marker = uuid.uuid4().hex
        self.children = []  # Popen objects, in start order
        self.dir = None
        self.env = None  # the environment for the program under test
        self.a11y_address = None

    # -- starting --------------------------------------------------------

    def __enter__(self):
        try:
            self._start()
        except BaseException:
            self.stop()
            raise
        return self

    def __exit__(self, *exc):
        self.stop()
        return False

    def _spawn(self, argv, env, pass_fds=(), quiet=True):
        output = subprocess.DEVNULL if quiet else None
        child = subprocess.Popen(argv, env=env, pass_fds=pass_fds, stdin=subprocess.DEVNULL,
                                 stdout=output, stderr=output, preexec_fn=_die_with_parent)
        self.children.append(child)
        return child

    def _spawn_reporting(self, argv, env, what):
        """Starts a child that writes one line to the fd named by "{fd}" in argv."""
        read_fd, write_fd = os.pipe()
        try:
            self._spawn([a.replace("{fd}", str(write_fd)) for a in argv], env, pass_fds=(write_fd,))
            os.close(write_fd)
            write_fd = -1
            return _read_line(read_fd, what)
        finally:
            os.close(read_fd)
            if write_fd >= 0:
                os.close(write_fd)

    def _start(self):
        # Processes that the buses start are orphaned when the buses end; as
        # their subreaper this process can collect them.
        _prctl(PR_SET_CHILD_SUBREAPER, 1)
        self.dir = tempfile.mkdtemp(prefix="velmora-desktop-")
        runtime = os.path.join(self.dir, "runtime")
        home = os.path.join(self.dir, "home")
        os.mkdir(runtime, 0o700)
        os.mkdir(home, 0o700)
        base = {k: v for k, v in os.environ.items()
                if k not in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS",
                             "AT_SPI_BUS_ADDRESS", "XAUTHORITY", "QT_QPA_PLATFORM")}
        base.update({MARKER: self.marker, "XDG_RUNTIME_DIR": runtime, "HOME": home,
                     "XDG_CONFIG_HOME": os.path.join(home, ".config"),
                     "XDG_CACHE_HOME": os.path.join(home, ".cache")})

        width, height = self.size
        display = self._spawn_reporting(
            ["Xvfb", "-displayfd", "{fd}", "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"], base, "Xvfb")
        base["DISPLAY"] = ":" + display

        base["DBUS_SESSION_BUS_ADDRESS"] = self._spawn_reporting(
            ["dbus-daemon", "--session", "--nofork", "--print-address={fd}"], base, "the session bus")

        self._spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately", "--a11y=1"], base)
        self.a11y_address = wait_until(lambda: self._ask_a11y_address(base), "the accessibility bus")

        self._spawn(["openbox", "--sm-disable"], base)
        wait_until(lambda: self._window_manager_runs(base), "the window manager")

        self.env = dict(base)
        self.env.update({"QT_QPA_PLATFORM": "xcb", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1",
                         "QT_ACCESSIBILITY": "1", "LANG": "C.UTF-8"})

    def _ask_a11y_address(self, env):
        result = subprocess.run(
            ["dbus-send", "--session", "--print-reply=literal", "--dest=org.a11y.Bus",
             "/org/a11y/bus", "org.a11y.Bus.GetAddress"],
            env=env, capture_output=True, text=True, timeout=10)
        return result.stdout.strip() if result.returncode == 0 else None

    @staticmethod
    def _window_manager_runs(env):
        result = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env,
                                capture_output=True, text=True, timeout=10)
        return result.returncode == 0 and "window id" in result.stdout

    # -- using -------------------------------------------------------------

    def run(self, *argv, input=None):
        """Runs a short X tool on the private display and returns its output."""
        result = subprocess.run(list(argv), env=self.env, input=input, capture_output=True,
                                timeout=20)
        if result.returncode != 0:
            raise DesktopError(f"{argv[0]} failed: {result.stderr.decode(errors='replace')}")
        return result.stdout.decode()

    def start(self, argv, env=None):
        """Starts a program on the desktop; it is ended with the desktop if still
        running. Its output goes to ours, so that its warnings and a sanitizer's
        report show with a failed test."""
        merged = dict(self.env)
        merged.update(env or {})
        return self._spawn(argv, merged, quiet=False)

    def click(self, x, y):
        """A real pointer click: the pointer moves there, presses and releases."""
        self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)))
        self.run("xdotool", "click", "1")

    def press_move_release(self, points):
        """The left button pressed at the first point, the pointer moved through
        the others and the button released at the last."""
        (x, y), *rest = points
        self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)))
        self.run("xdotool", "mousedown", "1")
        for x, y in rest:
            self.run("xdotool", "mousemove", "--sync", str(int(x)), str(int(y)))
        self.run("xdotool", "mouseup", "1")

    def paste_text(self, text, arrived):
        """Puts `text` on the clipboard, pastes it with Ctrl+V and waits until
        `arrived()` says it is there. Typing CJK text through xdotool drops
        characters, pasting does not."""
        path = os.path.join(self.dir, "clipboard.txt")
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)
        # xclip owns the clipboard for as long as it runs.
        owner = self._spawn(["xclip", "-quiet", "-selection", "clipboard", path], self.env)
        try:
            wait_until(lambda: self._clipboard() == text, "the text on the clipboard")
            self.run("xdotool", "key", "--clearmodifiers", "ctrl+v")
            wait_until(arrived, "the pasted text")
        finally:
            owner.terminate()
            owner.wait()
            self.children.remove(owner)

    def _clipboard(self):
        # Empty until the owner has taken the clipboard.
        result = subprocess.run(["xclip", "-o", "-selection", "clipboard"], env=self.env,
                                capture_output=True, timeout=10)
        return result.stdout.decode() if result.returncode == 0 else ""

    # -- stopping ----------------------------------------------------------

    def _marked_pids(self):
        marker = f"{MARKER}={self.marker}".encode()
        pids = []
        for entry in os.listdir("/proc"):
            if not entry.isdigit() or int(entry) == os.getpid():
                continue
            try:
                with open(f"/proc/{entry}/environ", "rb") as f:
                    if marker in f.read().split(b"\0"):
                        pids.append(int(entry))
            except OSError:
                pass
        return pids

    def stop(self):
        """Ends every process the desktop started, newest first, then the marked
        ones that the buses started, and removes the temporary directory."""
        for child in reversed(self.children):
            if child.poll() is None:
                child.terminate()
                try:
                    child.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    child.kill()
                    child.wait()
        self.children.clear()
        for _ in range(2):
            for pid in self._marked_pids():
                try:
                    os.kill(pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            time.sleep(0.2)
            _reap_orphans()
        leftovers = self._marked_pids()
        if self.dir:
            subprocess.run(["rm", "-rf", "--", self.dir], check=False)
            self.dir = None
        if leftovers:
            raise DesktopError(f"processes still running after the desktop stopped: {leftovers}")


def accessibility(desktop):
    """pyatspi, bound to the desktop's accessibility bus. It binds to the first bus
    it meets, so one process drives one desktop."""
    os.environ["AT_SPI_BUS_ADDRESS"] = desktop.a11y_address
    os.environ["DBUS_SESSION_BUS_ADDRESS"] = desktop.env["DBUS_SESSION_BUS_ADDRESS"]
    os.environ["DISPLAY"] = desktop.env["DISPLAY"]
    with warnings.catch_warnings():
        # The bindings use interfaces that GObject introspection calls old.
        warnings.simplefilter("ignore")
        import pyatspi
    warnings.filterwarnings("ignore", category=DeprecationWarning, module="pyatspi")
    return pyatspi
