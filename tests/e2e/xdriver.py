"""Drives the real Vitrello program from outside, in a virtual X server of its own.

Everything here talks to the program the way a user's desktop does: Xvfb is the screen,
xdotool moves the mouse and presses keys, window titles and sizes are read from the X server,
and the window is closed with the same WM_DELETE_WINDOW request that a window manager sends.
Only the Python standard library is used (plus libX11 through ctypes for that request)."""

import ctypes
import ctypes.util
import os
import re
import select
import shutil
import signal
import subprocess
import time

SKIP = 77  # ctest's SKIP_RETURN_CODE for the end-to-end tests


class DriverError(Exception):
    """A step of the scenario did not happen as expected."""


def require_tools(*tools):
    """Returns the names of the given programs that are not on the PATH."""
    return [tool for tool in tools if shutil.which(tool) is None]


def wait_until(condition, timeout, what, interval=0.05):
    """Waits until condition() returns something true and returns it. The check is repeated
    every `interval` seconds; after `timeout` seconds a DriverError names `what`."""
    deadline = time.monotonic() + timeout
    while True:
        result = condition()
        if result:
            return result
        if time.monotonic() > deadline:
            raise DriverError("timed out after %g s waiting for %s" % (timeout, what))
        time.sleep(interval)


def stop_process(process):
    """Ends a helper process of the session (the X server, the window manager): politely first,
    then for sure."""
    if process and process.poll() is None:
        process.terminate()
        try:
            process.wait(10)
        except subprocess.TimeoutExpired:
            process.kill()
            process.wait()


class XServer:
    """A private Xvfb on the first free display number (Xvfb picks it and reports it)."""

    def __init__(self, width=1280, height=1024, log_path=None):
        self.width, self.height = width, height
        self.log_path = log_path
        self.process = None
        self.display = None

    def __enter__(self):
        read_end, write_end = os.pipe()
        log = open(self.log_path, "wb") if self.log_path else subprocess.DEVNULL
        self.process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0",
             "%dx%dx24" % (self.width, self.height), "-nolisten", "tcp", "-noreset"],
            pass_fds=(write_end,), stdout=log, stderr=log, start_new_session=True)
        os.close(write_end)
        try:
            number = b""
            deadline = time.monotonic() + 30
            while not number.endswith(b"\n"):
                left = deadline - time.monotonic()
                if left <= 0 or not select.select([read_end], [], [], left)[0]:
                    raise DriverError("Xvfb did not report its display within 30 s")
                chunk = os.read(read_end, 16)
                if not chunk:
                    raise DriverError("Xvfb ended before it reported its display")
                number += chunk
        finally:
            os.close(read_end)
        self.display = ":" + number.decode().strip()
        return self

    def __exit__(self, *exc):
        stop_process(self.process)
        return False


class WindowManager:
    """Openbox on a display, as a user's desktop has a window manager: it frames the windows,
    places them and says what a user may do with each (_NET_WM_ALLOWED_ACTIONS).

    `margins` (top, bottom, left, right) are screen edges it keeps free, as panels do, so that
    the available area differs from the screen."""

    def __init__(self, display, env, folder, margins=(0, 0, 0, 0)):
        self.display = display
        self.env = dict(env, DISPLAY=display)
        self.folder = folder
        self.margins = margins
        self.process = None

    def __enter__(self):
        config = os.path.join(self.folder, "openbox-rc.xml")
        top, bottom, left, right = self.margins
        with open(config, "w") as f:
            f.write('<?xml version="1.0" encoding="UTF-8"?>\n'
                    '<openbox_config xmlns="http://openbox.org/3.4/rc">\n'
                    '  <margins><top>%d</top><bottom>%d</bottom><left>%d</left><right>%d</right></margins>\n'
                    '</openbox_config>\n' % (top, bottom, left, right))
        log = open(os.path.join(self.folder, "openbox.log"), "wb")
        self.process = subprocess.Popen(["openbox", "--sm-disable", "--config-file", config],
                                        env=self.env, stdin=subprocess.DEVNULL, stdout=log,
                                        stderr=subprocess.STDOUT, start_new_session=True)
        x = X(self.display)
        # Ready once it has announced itself on the root window and keeps the margins free.
        wait_until(lambda: self.process.poll() is None and self.work_area(x) is not None
                   and "_NET_SUPPORTING_WM_CHECK(WINDOW)" in x.run("xprop", "-root", "_NET_SUPPORTING_WM_CHECK",
                                                                   check=False),
                   30, "openbox to manage the screen")
        return self

    def work_area(self, x):
        """(left, top, width, height) of the screen's area that windows may take, as the window
        manager publishes it (_NET_WORKAREA of the first desktop), or None before it does."""
        out = x.run("xprop", "-root", "_NET_WORKAREA", check=False)
        numbers = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
        if len(numbers) < 4:
            return None
        area = tuple(int(n) for n in numbers[:4])
        top, bottom, left, right = self.margins
        return area if (area[0], area[1]) == (left, top) else None

    def __exit__(self, *exc):
        stop_process(self.process)
        return False


class Sandbox:
    """A fresh home, settings folder, desktop folder and temporary folder for one run."""

    def __init__(self, root, home=None):
        self.root = os.path.abspath(root)
        if os.path.exists(self.root):
            shutil.rmtree(self.root)
        self.home = os.path.abspath(home) if home else os.path.join(self.root, "home")
        self.config = os.path.join(self.home, ".config")
        self.desktop = os.path.join(self.home, "Desktop")
        self.runtime = os.path.join(self.root, "runtime")
        self.tmp = os.path.join(self.root, "tmp")
        self.bin = os.path.join(self.root, "bin")
        for folder in (self.home, self.config, self.desktop, self.runtime, self.tmp, self.bin):
            os.makedirs(folder, exist_ok=folder == self.home)
        os.chmod(self.runtime, 0o700)
        # The desktop's opener only writes down what it was asked to open.
        self.opened_log = os.path.join(self.root, "opened.txt")
        opener = os.path.join(self.bin, "xdg-open")
        with open(opener, "w") as f:
            f.write('#!/bin/sh\nprintf "%%s\\n" "$*" >> "%s"\n' % self.opened_log)
        os.chmod(opener, 0o755)

    def opened(self):
        """What the program handed to the desktop's opener, one line per request."""
        if not os.path.exists(self.opened_log):
            return []
        with open(self.opened_log, encoding="utf-8", errors="replace") as f:
            return f.read().splitlines()

    @property
    def settings_file(self):
        return os.path.join(self.config, "Kestrova.conf")

    def environment(self, display):
        # The program finds its converter beside itself, as it does when installed, whatever
        # converter the tests around it were told to use.
        # It speaks English (LC_ALL below, no LANGUAGE), whatever the language of the machine.
        env = {key: value for key, value in os.environ.items()
               if not key.startswith(("QT_", "XDG_", "WAYLAND", "DBUS_SESSION"))
               and key not in ("DISPLAY", "XAUTHORITY", "TMPDIR", "HOME", "VITRELLO_CONVERTER", "LANGUAGE")}
        env.update({
            "DISPLAY": display,
            "HOME": self.home,
            "XDG_CONFIG_HOME": self.config,
            "XDG_DATA_HOME": os.path.join(self.home, ".local", "share"),
            "XDG_CACHE_HOME": os.path.join(self.home, ".cache"),
            "XDG_RUNTIME_DIR": self.runtime,
            "TMPDIR": self.tmp,
            "PATH": self.bin + os.pathsep + os.environ.get("PATH", "/usr/bin:/bin"),
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "C.UTF-8",
            "LC_ALL": "C.UTF-8",
        })
        return env

    def read_settings(self):
        """The [Vitrello] group of the settings file as a dict of raw texts."""
        values, group = {}, None
        with open(self.settings_file, encoding="utf-8", errors="surrogateescape") as f:
            for line in f:
                line = line.rstrip("\n")
                if line.startswith("[") and line.endswith("]"):
                    group = line[1:-1]
                elif group == "Vitrello" and "=" in line:
                    key, value = line.split("=", 1)
                    values[key.replace("%20", " ")] = _ini_text(value)
        return values


def _ini_text(raw):
    """The text of a value as QSettings writes it in its INI files: optional double quotes
    around parts, backslash escapes and \\xNNNN character codes."""
    escapes = {"a": "\a", "b": "\b", "f": "\f", "n": "\n", "r": "\r", "t": "\t",
               "v": "\v", "0": "\0"}
    out, i = [], 0
    while i < len(raw):
        c = raw[i]
        if c == '"':
            i += 1
        elif c == "\\" and i + 1 < len(raw):
            n = raw[i + 1]
            if n == "x":
                digits = ""
                i += 2
                while i < len(raw) and len(digits) < 4 and raw[i] in "0123456789abcdefABCDEF":
                    digits += raw[i]
                    i += 1
                out.append(chr(int(digits, 16)) if digits else "x")
            else:
                out.append(escapes.get(n, n))
                i += 2
        else:
            out.append(c)
            i += 1
    return "".join(out)


class _XClientMessageEvent(ctypes.Structure):
    _fields_ = [("type", ctypes.c_int), ("serial", ctypes.c_ulong), ("send_event", ctypes.c_int),
                ("display", ctypes.c_void_p), ("window", ctypes.c_ulong),
                ("message_type", ctypes.c_ulong), ("format", ctypes.c_int),
                ("data", ctypes.c_long * 5)]


class _XEvent(ctypes.Union):
    _fields_ = [("xclient", _XClientMessageEvent), ("pad", ctypes.c_long * 24)]


def _libx11():
    lib = ctypes.cdll.LoadLibrary(ctypes.util.find_library("X11") or "libX11.so.6")
    lib.XOpenDisplay.restype = ctypes.c_void_p
    lib.XOpenDisplay.argtypes = [ctypes.c_char_p]
    lib.XInternAtom.restype = ctypes.c_ulong
    lib.XInternAtom.argtypes = [ctypes.c_void_p, ctypes.c_char_p, ctypes.c_int]
    lib.XSendEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_long,
                               ctypes.POINTER(_XEvent)]
    lib.XFlush.argtypes = [ctypes.c_void_p]
    lib.XCloseDisplay.argtypes = [ctypes.c_void_p]
    lib.XDefaultRootWindow.restype = ctypes.c_ulong
    lib.XDefaultRootWindow.argtypes = [ctypes.c_void_p]
    lib.XCreateSimpleWindow.restype = ctypes.c_ulong
    lib.XCreateSimpleWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong] + [ctypes.c_int] * 2 \
        + [ctypes.c_uint] * 3 + [ctypes.c_ulong] * 2
    lib.XDestroyWindow.argtypes = [ctypes.c_void_p, ctypes.c_ulong]
    lib.XConvertSelection.argtypes = [ctypes.c_void_p] + [ctypes.c_ulong] * 5
    lib.XCheckTypedWindowEvent.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int,
                                           ctypes.POINTER(_XEvent)]
    lib.XGetWindowProperty.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_ulong, ctypes.c_long,
                                       ctypes.c_long, ctypes.c_int, ctypes.c_ulong,
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_int),
                                       ctypes.POINTER(ctypes.c_ulong), ctypes.POINTER(ctypes.c_ulong),
                                       ctypes.POINTER(ctypes.c_void_p)]
    lib.XFree.argtypes = [ctypes.c_void_p]
    return lib


class _XFixesCursorImage(ctypes.Structure):
    _fields_ = [("x", ctypes.c_short), ("y", ctypes.c_short),
                ("width", ctypes.c_ushort), ("height", ctypes.c_ushort),
                ("xhot", ctypes.c_ushort), ("yhot", ctypes.c_ushort),
                ("cursor_serial", ctypes.c_ulong), ("pixels", ctypes.POINTER(ctypes.c_ulong)),
                ("atom", ctypes.c_ulong), ("name", ctypes.c_char_p)]


class X:
    """Mouse, keyboard and window queries on one display."""

    def __init__(self, display):
        self.display = display
        self.env = dict(os.environ, DISPLAY=display)

    def run(self, *args, timeout=60, check=True):
        result = subprocess.run(list(args), env=self.env, capture_output=True, text=True,
                                timeout=timeout)
        if check and result.returncode != 0:
            raise DriverError("%s failed (%d): %s" % (" ".join(args), result.returncode,
                                                     result.stderr.strip()))
        return result.stdout

    def xdotool(self, *args, **kw):
        return self.run("xdotool", *args, **kw)

    # Windows -------------------------------------------------------------------------------

    def visible_windows(self, pid=None):
        """Ids of the mapped top-level windows that have a title, of process `pid` if given."""
        out = self.xdotool("search", "--onlyvisible", "--name", ".", check=False)
        ids = [int(w) for w in out.split()]
        if pid is not None:
            ids = [w for w in ids if self.window_pid(w) == pid]
        return ids

    def window_pid(self, window):
        out = self.xdotool("getwindowpid", str(window), check=False).strip()
        return int(out) if out.isdigit() else None

    def window_name(self, window):
        return self.xdotool("getwindowname", str(window), check=False).rstrip("\n")

    def window_kind(self, window):
        """"popup" for menus, drop-down lists and tool tips (which Qt also titles with the
        program's name), "dialog" for boxes and dialogs, "normal" for a main window."""
        info = self.run("xwininfo", "-id", str(window), check=False)
        if re.search(r"Override Redirect State:\s+yes", info):
            return "popup"
        props = self.run("xprop", "-id", str(window), "_NET_WM_WINDOW_TYPE", "WM_TRANSIENT_FOR",
                         check=False)
        if "_NET_WM_WINDOW_TYPE_DIALOG" in props or "WM_TRANSIENT_FOR(WINDOW)" in props:
            return "dialog"
        return "normal"

    def find_windows(self, title_pattern, pid=None, kind=None):
        """Visible windows whose title matches, of process `pid` and of `kind` if given."""
        regex = re.compile(title_pattern)
        return [w for w in self.visible_windows(pid) if regex.search(self.window_name(w))
                and (kind is None or self.window_kind(w) == kind)]

    def wait_window(self, title_pattern, pid=None, kind=None, exclude=(), timeout=60):
        """Waits for a visible window whose title matches and that is not in `exclude`."""
        def found():
            ids = [w for w in self.find_windows(title_pattern, pid, kind) if w not in exclude]
            return ids[0] if ids else None
        return wait_until(found, timeout, "a window titled /%s/" % title_pattern)

    def wait_gone(self, window, timeout=60):
        wait_until(lambda: window not in self.visible_windows(), timeout,
                   "window %d to close" % window)

    def geometry(self, window):
        """(x, y, width, height) of the window's client area on the screen."""
        out = self.run("xwininfo", "-id", str(window))
        field = lambda name: int(re.search(r"%s:\s+(-?\d+)" % name, out).group(1))
        return (field("Absolute upper-left X"), field("Absolute upper-left Y"),
                field("Width"), field("Height"))

    def frame_extents(self, window):
        """(left, right, top, bottom) widths of the frame a window manager put around the window,
        or None while it has not framed it."""
        out = self.run("xprop", "-id", str(window), "_NET_FRAME_EXTENTS", check=False)
        numbers = re.findall(r"\d+", out.split("=", 1)[1]) if "=" in out else []
        return tuple(int(n) for n in numbers) if len(numbers) == 4 else None

    def allowed_actions(self, window):
        """What the window manager lets a user do with the window (_NET_WM_ALLOWED_ACTIONS)."""
        out = self.run("xprop", "-id", str(window), "_NET_WM_ALLOWED_ACTIONS", check=False)
        return re.findall(r"_\w+", out.split("=", 1)[1]) if "=" in out else []

    def size_hints(self, window):
        """Minimum and maximum size the program asks for: ((w, h) or None, (w, h) or None)."""
        out = self.run("xprop", "-id", str(window), "WM_NORMAL_HINTS")
        def size(kind):
            m = re.search(r"program specified %s size: (\d+) by (\d+)" % kind, out)
            return (int(m.group(1)), int(m.group(2))) if m else None
        return size("minimum"), size("maximum")

    def close_window(self, window):
        """Asks the window to close, as a window manager's close button does."""
        lib = _libx11()
        dpy = lib.XOpenDisplay(self.display.encode())
        if not dpy:
            raise DriverError("cannot open display %s" % self.display)
        try:
            event = _XEvent()
            event.xclient.type = 33  # ClientMessage
            event.xclient.window = window
            event.xclient.message_type = lib.XInternAtom(dpy, b"WM_PROTOCOLS", 0)
            event.xclient.format = 32
            event.xclient.data[0] = lib.XInternAtom(dpy, b"WM_DELETE_WINDOW", 0)
            event.xclient.data[1] = 0  # CurrentTime
            if not lib.XSendEvent(dpy, window, 0, 0, ctypes.byref(event)):
                raise DriverError("could not send the close request to window %d" % window)
            lib.XFlush(dpy)
        finally:
            lib.XCloseDisplay(dpy)

    def selection_text(self, selection="PRIMARY", timeout=10):
        """The text of an X selection (PRIMARY: the text last selected with the mouse, CLIPBOARD:
        the text last copied), asked of its owner as a desktop's paste does; None when nobody
        holds a text there."""
        lib = _libx11()
        dpy = lib.XOpenDisplay(self.display.encode())
        if not dpy:
            raise DriverError("cannot open display %s" % self.display)
        try:
            window = lib.XCreateSimpleWindow(dpy, lib.XDefaultRootWindow(dpy), 0, 0, 1, 1, 0, 0, 0)
            atom = lambda name: lib.XInternAtom(dpy, name, 0)
            target = atom(b"VITRELLO_E2E_PASTE")
            lib.XConvertSelection(dpy, atom(selection.encode()), atom(b"UTF8_STRING"), target, window, 0)
            lib.XFlush(dpy)
            event = _XEvent()
            wait_until(lambda: lib.XCheckTypedWindowEvent(dpy, window, 31, ctypes.byref(event)),  # SelectionNotify
                       timeout, "the owner of the %s selection to answer" % selection)
            kind, bits = ctypes.c_ulong(), ctypes.c_int()
            count, left, data = ctypes.c_ulong(), ctypes.c_ulong(), ctypes.c_void_p()
            lib.XGetWindowProperty(dpy, window, target, 0, 1 << 20, 1, 0, ctypes.byref(kind),
                                   ctypes.byref(bits), ctypes.byref(count), ctypes.byref(left),
                                   ctypes.byref(data))
            if not data.value:
                return None
            try:
                return ctypes.string_at(data.value, count.value).decode("utf-8", errors="replace")
            finally:
                lib.XFree(data)
        finally:
            lib.XCloseDisplay(dpy)

    def cursor_image(self):
        """The pointer as the screen shows it now: (width, height, xhot, yhot, alpha bytes)."""
        x11 = _libx11()
        fixes = ctypes.cdll.LoadLibrary(ctypes.util.find_library("Xfixes") or "libXfixes.so.3")
        fixes.XFixesQueryVersion.argtypes = [ctypes.c_void_p, ctypes.POINTER(ctypes.c_int),
                                             ctypes.POINTER(ctypes.c_int)]
        fixes.XFixesGetCursorImage.restype = ctypes.POINTER(_XFixesCursorImage)
        fixes.XFixesGetCursorImage.argtypes = [ctypes.c_void_p]
        x11.XFree.argtypes = [ctypes.c_void_p]
        dpy = x11.XOpenDisplay(self.display.encode())
        if not dpy:
            raise DriverError("cannot open display %s" % self.display)
        try:
            major, minor = ctypes.c_int(6), ctypes.c_int(0)
            if not fixes.XFixesQueryVersion(dpy, ctypes.byref(major), ctypes.byref(minor)):
                raise DriverError("the X server lacks the XFIXES extension")
            image = fixes.XFixesGetCursorImage(dpy)
            if not image:
                raise DriverError("the pointer image cannot be read")
            try:
                c = image.contents
                alpha = bytes((c.pixels[i] >> 24) & 0xFF for i in range(c.width * c.height))
                return c.width, c.height, c.xhot, c.yhot, alpha
            finally:
                x11.XFree(image)
        finally:
            x11.XCloseDisplay(dpy)

    # Input ---------------------------------------------------------------------------------

    def focus(self, window):
        # Without a window manager nobody hands out the keyboard focus; take it explicitly.
        self.xdotool("windowraise", str(window))
        self.xdotool("windowfocus", "--sync", str(window))

    def click(self, window, x, y, button=1):
        """Clicks at (x, y) inside the window's client area."""
        self.xdotool("mousemove", "--window", str(window), "--sync", str(x), str(y))
        self.xdotool("click", str(button))

    def mousemove(self, window, x, y):
        self.xdotool("mousemove", "--window", str(window), "--sync", str(x), str(y))

    def drag(self, window, start, end):
        """Presses the left button at start and lets it go at end, both inside the window."""
        self.mousemove(window, *start)
        self.xdotool("mousedown", "1")
        self.mousemove(window, *end)
        self.xdotool("mouseup", "1")

    def double_click(self, window, x, y):
        self.xdotool("mousemove", "--window", str(window), "--sync", str(x), str(y))
        self.xdotool("click", "--repeat", "2", "--delay", "80", "1")

    def key(self, *keys):
        self.xdotool("key", "--delay", "40", *keys)

    def type(self, text):
        self.xdotool("type", "--delay", "15", "--", text)

    # Pictures ------------------------------------------------------------------------------

    def screenshot(self, path, window="root"):
        """Saves a PNG of one window (or the whole screen) with ImageMagick's import."""
        self.run("import", "-window", str(window), path)
        return path


class App:
    """The program under test, started with the sandbox's environment."""

    def __init__(self, program, env, log_path):
        self.log_path = log_path
        self.log = open(log_path, "wb")
        self.process = subprocess.Popen([program], env=env, stdin=subprocess.DEVNULL,
                                        stdout=self.log, stderr=subprocess.STDOUT,
                                        cwd=env["HOME"], start_new_session=True)
        self.pid = self.process.pid

    def running(self):
        return self.process.poll() is None

    def wait_exit(self, timeout=30):
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            raise DriverError("the program did not end within %g s" % timeout)

    def stop(self):
        """Ends the program if a failed test left it running."""
        if self.process.poll() is None:
            os.killpg(self.process.pid, signal.SIGKILL)
            self.process.wait()
        self.log.close()

    def output(self):
        if not self.log.closed:
            self.log.flush()
        with open(self.log_path, encoding="utf-8", errors="replace") as f:
            return f.read()
