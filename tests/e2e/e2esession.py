"""What the end-to-end cases share: the controls' places in the window, picture and file
checks, and a Session that starts the program in a sandbox and drives it."""

import hashlib
import os
import shutil
import subprocess

from xdriver import App, DriverError, Sandbox, WindowManager, X, XServer, wait_until  # noqa: F401


MAIN_TITLE = r"^Vitrello$"
ERROR_TITLE = r"^Application Error$"
ADD_FILES_TITLE = r"^Add File\(s\) - Hold Ctrl or Shift to select multiple files$"
PICK_FOLDER_TITLE = r"^Please select folder:$"
SCREEN = (1280, 1024)

# Places of the controls, in twips (15 per pixel) relative to their container; a control in a
# frame lists the frame first.
FRAME1 = (120, 3690, 7800, 1180)
FRAME3 = (120, 4940, 7800, 1815)
FRAME2 = (480, 510, 6840, 820)
FRAMES = {"Frame1": [FRAME1], "Frame3": [FRAME3], "Frame2": [FRAME3, FRAME2]}
CONTROLS = {
    "ListView1": [(120, 120, 7800, 2535)],
    "PushButton2": [(120, 2750, 3840, 405)],
    "PushButton3": [(4080, 2750, 3840, 405)],
    "PushButton4": [(120, 3260, 3840, 405)],
    "PushButton5": [(4080, 3260, 3840, 405)],
    "Combo1": [FRAME1, (240, 300, 4335, 345)],
    "Spin1": [FRAME1, (6075, 300, 1500, 345)],
    "Option1": [FRAME3, (240, 270, 3615, 255)],
    "Option2": [FRAME3, (240, 1410, 3615, 255)],
    "Text1": [FRAME3, FRAME2, (240, 90, 5670, 345)],
    "PushButton7": [FRAME3, FRAME2, (6000, 90, 600, 345)],
    "PushButton8": [(120, 6870, 7800, 405)],
}


def control_rect(name):
    """(left, top, width, height) of a control in the main window's client area, in pixels."""
    chain = CONTROLS.get(name) or FRAMES[name]
    left = sum(place[0] for place in chain)
    top = sum(place[1] for place in chain)
    _, _, width, height = chain[-1]
    return round(left / 15), round(top / 15), round(width / 15), round(height / 15)


def control_centre(name):
    """The centre of a control in the main window's client area, in pixels."""
    chain = CONTROLS[name]
    left = sum(place[0] for place in chain)
    top = sum(place[1] for place in chain)
    _, _, width, height = chain[-1]
    return round((left + width / 2) / 15), round((top + height / 2) / 15)


def check(condition, message):
    if not condition:
        raise AssertionError(message)


def sha256(path):
    with open(path, "rb") as f:
        return hashlib.sha256(f.read()).hexdigest()


def tree_state(root, skip=()):
    """Every file below root with its size and digest, and every folder, keyed by relative path."""
    state = {}
    for folder, dirs, files in os.walk(root):
        rel = os.path.relpath(folder, root)
        dirs[:] = [d for d in dirs if os.path.normpath(os.path.join(rel, d)) not in skip]
        for d in dirs:
            state[os.path.normpath(os.path.join(rel, d)) + "/"] = "folder"
        for name in files:
            path = os.path.join(folder, name)
            state[os.path.normpath(os.path.join(rel, name))] = sha256(path)
    return state


# Pictures ------------------------------------------------------------------------------------

def magick(*args):
    subprocess.run(["convert", *args], check=True, capture_output=True)


def draw_picture(path, background, shapes, size="48x32"):
    """A small picture drawn by the converter: a background colour and filled shapes."""
    args = ["-size", size, "xc:" + background]
    for colour, primitive in shapes:
        args += ["-fill", colour, "-draw", primitive]
    magick(*args, path)


def rgba_pixels(path):
    """(width, height, bytes) of the first frame as 8-bit RGBA."""
    size = subprocess.run(["identify", "-format", "%w %h\\n", path], check=True,
                          capture_output=True, text=True).stdout.split("\n")[0].split()
    width, height = int(size[0]), int(size[1])
    raw = subprocess.run(["convert", path + "[0]", "-depth", "8", "rgba:-"], check=True,
                         capture_output=True).stdout
    check(len(raw) == width * height * 4, "%s: unexpected pixel data" % path)
    return width, height, raw


def check_transparent_copy(source, output, key=(255, 0, 255)):
    """The output shows the source with alpha 0 exactly where the source had the key colour.

    Returns how many pixels became transparent. Lossy formats are only checked to be readable."""
    check(os.path.isfile(output), "missing output %s" % output)
    if os.path.splitext(source)[1].lower() not in (".png", ".gif", ".bmp", ".tif", ".tiff"):
        rgba_pixels(output)
        return 0
    w1, h1, a = rgba_pixels(source)
    w2, h2, b = rgba_pixels(output)
    check((w1, h1) == (w2, h2), "%s: size %dx%d, expected %dx%d" % (output, w2, h2, w1, h1))
    cleared = 0
    for i in range(0, len(a), 4):
        if a[i + 3] != 255:
            continue  # already see-through in the source; nothing to say about it
        if tuple(a[i:i + 3]) == key:
            check(b[i + 3] == 0, "%s: pixel %d keeps the key colour" % (output, i // 4))
            cleared += 1
        else:
            check(b[i:i + 4] == a[i:i + 4], "%s: pixel %d changed from %s to %s"
                  % (output, i // 4, tuple(a[i:i + 4]), tuple(b[i:i + 4])))
    return cleared


def converted_rgba(source, colour, fuzz=0):
    """(width, height, bytes) of `convert source -fuzz FUZZ% -transparent COLOUR` as 8-bit RGBA:
    the command-line converter's answer, to hold the program's result against."""
    raw = subprocess.run(["convert", source + "[0]", "-fuzz", "%g%%" % fuzz, "-transparent", colour,
                          "-depth", "8", "rgba:-"], check=True, capture_output=True).stdout
    width, height, _ = rgba_pixels(source)
    return width, height, raw


def check_like_converter(source, output, colour, fuzz):
    """The output is a PNG that equals `convert source -fuzz FUZZ% -transparent COLOUR`: the same
    alpha everywhere, the same colour wherever a pixel shows.

    Returns (pixels made transparent, pixels the exact colour alone makes transparent)."""
    check(os.path.isfile(output), "missing output %s" % output)
    with open(output, "rb") as f:
        check(f.read(8) == b"\x89PNG\r\n\x1a\n", "%s is not a PNG file" % output)
    w1, h1, expected = converted_rgba(source, colour, fuzz)
    w2, h2, actual = rgba_pixels(output)
    check((w1, h1) == (w2, h2), "%s: size %dx%d, expected %dx%d" % (output, w2, h2, w1, h1))
    for i in range(0, len(expected), 4):
        alpha = expected[i + 3]
        check(actual[i + 3] == alpha and (alpha == 0 or actual[i:i + 3] == expected[i:i + 3]),
              "%s: pixel %d is %s, the command-line converter gives %s"
              % (output, i // 4, tuple(actual[i:i + 4]), tuple(expected[i:i + 4])))
    exact = converted_rgba(source, colour)[2]
    return actual[3::4].count(0), exact[3::4].count(0)


# A session in the virtual X server -----------------------------------------------------------

class Session:
    def __init__(self, args, case):
        self.program = os.path.abspath(args.program)
        self.artefacts = os.path.join(os.path.abspath(args.artefacts), case)
        if os.path.exists(self.artefacts):
            shutil.rmtree(self.artefacts)
        os.makedirs(self.artefacts)
        self.sandbox = Sandbox(os.path.join(self.artefacts, "sandbox"), getattr(args, "home", None))
        self.server = None
        self.x = None
        self.apps = []
        self.shots = 0
        self.window_manager = None

    def __enter__(self):
        self.server = XServer(*SCREEN, log_path=os.path.join(self.artefacts, "xvfb.log")).__enter__()
        self.x = X(self.server.display)
        return self

    def __exit__(self, exc_type, exc, tb):
        if exc_type is not None:
            self.screenshot("failure")
        for app in self.apps:
            app.stop()
            if exc_type is not None:
                print("--- output of the program (%s) ---\n%s" % (app.log_path, app.output()))
        if self.window_manager:
            self.window_manager.__exit__(exc_type, exc, tb)
        self.server.__exit__(exc_type, exc, tb)
        return False

    def start_window_manager(self, margins):
        """Starts Openbox, keeping the screen edges (top, bottom, left, right) free."""
        self.window_manager = WindowManager(self.server.display, self.sandbox.environment(self.server.display),
                                            self.artefacts, margins).__enter__()
        return self.window_manager

    def screenshot(self, label, window="root"):
        self.shots += 1
        path = os.path.join(self.artefacts, "%02d-%s.png" % (self.shots, label))
        try:
            self.x.screenshot(path, window)
        except Exception as error:  # a picture is a help, never a reason to fail
            print("screenshot %s failed: %s" % (label, error))
        return path

    def start(self, program=None):
        """Starts the program and returns (app, id of its main window)."""
        log = os.path.join(self.artefacts, "program-%d.log" % (len(self.apps) + 1))
        app = App(program or self.program, self.sandbox.environment(self.server.display), log)
        self.apps.append(app)
        main = self.wait_for(app, MAIN_TITLE, "normal", timeout=60)
        return app, main

    def raise_on_error_box(self, app):
        if self.x.find_windows(ERROR_TITLE, pid=app.pid, kind="dialog"):
            self.screenshot("application-error")
            raise DriverError("the program showed an \"Application Error\" box (see the screenshot)")

    def wait_for(self, app, title, kind, timeout):
        """Waits for a window of the program; ends the test if the program ends or shows an
        "Application Error" box instead."""
        def found():
            if not app.running():
                raise DriverError("the program ended unexpectedly (exit code %s)" % app.process.poll())
            self.raise_on_error_box(app)
            ids = self.x.find_windows(title, pid=app.pid, kind=kind)
            return ids[0] if ids else None
        return wait_until(found, timeout, "a window titled /%s/" % title)

    def wait_box(self, app, main, title=MAIN_TITLE, timeout=60):
        """Waits for a box or dialog of the program and gives it the keyboard."""
        window = self.wait_for(app, title, "dialog", timeout)
        self.x.focus(window)
        return window

    def click(self, main, control):
        self.x.focus(main)
        self.x.click(main, *control_centre(control))

    def close_and_wait(self, app, main):
        self.x.close_window(main)
        code = app.wait_exit(30)
        check(code == 0, "the program ended with exit code %d after the close request" % code)

    def setting(self, key):
        if not os.path.exists(self.sandbox.settings_file):
            return None
        return self.sandbox.read_settings().get(key)

    def wait_setting(self, key, value, timeout=30):
        wait_until(lambda: self.setting(key) == value, timeout,
                   "the setting %s to become %r (it is %r)" % (key, value, self.setting(key)))

    # Steps a user takes -----------------------------------------------------------------------

    def load_samples_answer_no(self, app, main):
        self.click(main, "PushButton5")
        question = self.wait_box(app, main)
        self.screenshot("samples-question")
        self.x.key("alt+n")
        self.x.wait_gone(question)
        check(self.sandbox.opened() == [], "answering No opened %s" % self.sandbox.opened())

    def add_file_by_dialog(self, app, main, path):
        self.click(main, "PushButton2")
        dialog = self.wait_box(app, main, ADD_FILES_TITLE)
        self.x.key("ctrl+a")
        self.x.type(path)
        self.screenshot("file-dialog")
        self.x.key("Return")
        self.x.wait_gone(dialog)

    def add_folder_tree(self, app, main, extension, folder):
        self.click(main, "PushButton3")
        prompt = self.wait_box(app, main)
        self.x.key("ctrl+a")
        self.x.type(extension)
        self.screenshot("extension-prompt")
        self.x.key("Return")
        self.x.wait_gone(prompt)
        picker = self.wait_box(app, main, PICK_FOLDER_TITLE)
        self.x.key("ctrl+a")
        self.x.type(folder)
        self.screenshot("folder-picker")
        self.x.key("Return")
        self.x.wait_gone(picker)
        self.wait_setting("LastFolder", folder)

    def choose_colour(self, main, name, index):
        self.click(main, "Combo1")  # opens the drop-down list, which takes the keyboard
        self.x.type(name[0].lower())
        self.x.key("Return")
        self.wait_setting("Combo1", str(index))

    def set_tolerance(self, main, percent):
        self.click(main, "Spin1")
        self.x.key("ctrl+a")  # selects the number, not the " %" after it
        self.x.type(str(percent))
        self.wait_setting("Tolerance", str(percent))

    def type_output_folder(self, main, folder):
        self.click(main, "Text1")
        self.x.key("ctrl+a")
        self.x.type(folder)
        self.wait_setting("Output Folder", folder)

    def start_run_and_close_final_box(self, app, main, label, timeout=600):
        self.click(main, "PushButton8")
        box = self.wait_box(app, main, timeout=timeout)
        self.screenshot(label)
        self.x.key("Return")
        self.x.wait_gone(box)

    def box_text(self, box):
        """The text of a box without an icon, selected with the mouse as a user can: from just
        before its first letter (the darkest pixels nearest the top) to the box's far corner."""
        width, height, pixels = rgba_pixels(self.screenshot("box-text", box))
        dark = [(i // 4 % width, i // 4 // width) for i in range(0, len(pixels), 4)
                if sum(pixels[i:i + 3]) < 200]
        check(dark, "the box shows no text")
        top = min(y for _, y in dark)
        left = min(x for x, y in dark if y < top + 10)
        self.x.drag(box, (left - 1, top + 3), (width - 2, height - 2))
        return self.x.selection_text() or ""

    def start_run_and_read_final_box(self, app, main, label, timeout=600):
        """Starts a run and returns the text of the box that ends it."""
        self.click(main, "PushButton8")
        box = self.wait_box(app, main, timeout=timeout)
        self.screenshot(label)
        text = self.box_text(box)
        self.x.key("Return")
        self.x.wait_gone(box)
        return text


# The cases -----------------------------------------------------------------------------------
