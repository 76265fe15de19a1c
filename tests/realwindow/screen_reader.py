"""A real screen reader, Orca, on a private desktop (see desktop.py), speaking
Chinese to a silent sound device. What it says is read back from its debug log,
where every utterance is a "SPEECH OUTPUT" line.

Orca looks for, and on request ends, every other Orca of the same user by its
process name. The one started here keeps Python's process name and skips that
search, so it never sees or touches another session's screen reader.
"""

import os
import re
import shutil
import subprocess
import time

from desktop import DesktopError, wait_until

ORCA = "/usr/bin/orca"

# Runs Orca's own start-up script with the two changes above, logging at the
# level that records speech, a line at a time so that it can be read while Orca
# runs.
LAUNCHER = r"""
import sys
source = open(sys.argv[1], encoding="utf-8").read()
script = {"__name__": "velmora_orca", "__file__": sys.argv[1]}
exec(compile(source, sys.argv[1], "exec"), script)
script["setProcessName"] = lambda name: True
script["otherOrcas"] = lambda: []
from orca import debug
debug.debugLevel = debug.LEVEL_INFO
debug.eventDebugLevel = debug.LEVEL_OFF
debug.debugFile = open(sys.argv[2], "w", buffering=1, encoding="utf-8")
sys.argv = ["orca"]
sys.exit(script["main"]())
"""

SPEECH_CONFIG = """\
AudioOutputMethod "alsa"
AddModule "espeak-ng" "sd_espeak-ng" "espeak-ng.conf"
DefaultModule espeak-ng
DefaultLanguage "zh"
"""

SILENT_SOUND = "pcm.!default { type null }\n"

# "SPEECH OUTPUT: 'text'", then the voice if not the default one, then the
# voice's settings in braces.
SPEECH = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - SPEECH OUTPUT: '(.*)'(?: voice=\w+)? ?(?:\{.*\})?\s*$",
                    re.DOTALL)
# Reading a whole text ("say all") goes to speech a piece at a time.
SAY_ALL = re.compile(r"^\d\d:\d\d:\d\d\.\d+ - DEFAULT SAY ALL: \[.*?\] '(.*)' \(\d+-\d+, current: \d+\)\s*$",
                     re.DOTALL)


def missing():
    """The programs this needs that are not installed, for a skip message."""
    needed = [ORCA, "/usr/bin/speech-dispatcher", "/usr/bin/espeak-ng", "/usr/bin/localedef"]
    return [path for path in needed if not os.path.exists(path)]


def chinese_locale(directory):
    """A zh_CN.UTF-8 locale built into `directory`, for LOCPATH, so that Orca
    speaks its own words in Chinese without a change to the system."""
    if "zh_CN.utf8" in subprocess.run(["locale", "-a"], capture_output=True, text=True).stdout:
        return None
    os.makedirs(directory, exist_ok=True)
    # localedef reports warnings about the source with a non-zero status, but
    # writes the locale all the same.
    subprocess.run(["localedef", "-i", "zh_CN", "-f", "UTF-8", os.path.join(directory, "zh_CN.UTF-8")],
                   capture_output=True, timeout=120)
    if not os.path.isdir(os.path.join(directory, "zh_CN.UTF-8")):
        raise DesktopError("could not build the zh_CN.UTF-8 locale")
    return directory


class Orca:
    def __init__(self, desktop):
        self.desktop = desktop
        self.log = os.path.join(desktop.dir, "orca.log")
        self.read_to = 0
        home = desktop.env["HOME"]
        with open(os.path.join(home, ".asoundrc"), "w", encoding="utf-8") as f:
            f.write(SILENT_SOUND)
        config = os.path.join(desktop.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "speechd.conf"), "w", encoding="utf-8") as f:
            f.write(SPEECH_CONFIG)
        env = {"LANG": "zh_CN.UTF-8", "LANGUAGE": "zh_CN", "LC_ALL": "zh_CN.UTF-8"}
        locales = chinese_locale(os.path.join(desktop.dir, "locale"))
        if locales:
            env["LOCPATH"] = locales
        self.process = desktop.start(["/usr/bin/python3", "-c", LAUNCHER, ORCA, self.log], env)
        # Orca greets the user once it listens to the desktop.
        wait_until(lambda: self._lines_said(self._read()), "Orca to start speaking", timeout=60)
        self.settle()
        self.said()

    def _read(self):
        try:
            with open(self.log, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def _lines_said(self, text):
        if self.process.poll() is not None:
            raise DesktopError(f"Orca ended with status {self.process.returncode}")
        said = []
        # A log entry starts with its time; an entry spanning lines continues
        # with indented lines.
        for entry in re.split(r"\n(?=\d\d:\d\d:\d\d\.\d+ - )", text):
            match = SPEECH.match(entry) or SAY_ALL.match(entry)
            if match and match.group(1):
                said.append(re.sub(r"\n {18}", "\n", match.group(1)))
        return said

    def settle(self, quiet=1.5, timeout=15):
        """Waits until Orca's log has not grown for `quiet` seconds."""
        deadline = time.monotonic() + timeout
        size, since = -1, time.monotonic()
        while time.monotonic() < deadline:
            now = os.path.getsize(self.log) if os.path.exists(self.log) else 0
            if now != size:
                size, since = now, time.monotonic()
            elif time.monotonic() - since >= quiet:
                return
            time.sleep(0.1)

    def said(self, timeout=15, expect=()):
        """What Orca has said since the last call, once it has finished; with
        `expect`, once it has also said each of those, waiting at most `timeout`
        seconds in all."""
        deadline = time.monotonic() + timeout
        while True:
            self.settle(timeout=max(0.1, deadline - time.monotonic()))
            text = self._read()
            said = self._lines_said(text[self.read_to:])
            if all(utterance in said for utterance in expect) or time.monotonic() >= deadline:
                break
            time.sleep(0.2)
        self.read_to = len(text)
        return said

    def stop(self):
        if self.process.poll() is None:
            self.process.terminate()
            try:
                self.process.wait(timeout=10)
            except subprocess.TimeoutExpired:
                self.process.kill()
                self.process.wait()


def available():
    return not missing() and shutil.which("xdotool") is not None
