#!/usr/bin/env python3
"""End-to-end tests of the real Vitrello program in a virtual X server.

    vitrello_e2e.py CASE --program PATH --artefacts DIR [--build-dir DIR]

CASE is one of:
  startup    the window opens with its title, size and place, and closing it ends the program
  scenario   a user's whole session: samples, a file by the file dialog, a folder tree, the
             colour Magenta, a run; then a session whose output folder is missing, one that
             saves beside the originals, and one of JPEG photos and anti-aliased drawings made
             transparent with a tolerance of 10 %
  installed  `cmake --install` into a private prefix; the installed program and its desktop entry
  close_during_run  closing the window while converters work stops them and leaves no debris
  stop       "Stop" while converters work: they stop, the box says "Stopped." and what was
             converted (copied whole with Ctrl+C), and only whole results are left
  signals    SIGTERM, SIGINT and SIGHUP end the program as closing its window does (code 0, the
             one-window socket gone): with the start-up's box "Your choices cannot be saved"
             open, sent before its event loop runs, and with a box of the window open
  window_manager  under Openbox: the frames and option buttons clean white and the window's
             background the button face, by the pixels of a screenshot; the window's frame
             centred on the available area; no maximising among the allowed actions
  screenshot not a test: saves a picture of the window with the samples listed (--output FILE)
             and one of the preview of a sample (--preview-output FILE), in a home folder of
             choice (--home DIR, with the program installed in it) so that the paths shown
             are a user's; scripts/screenshot.sh gives both

The program is driven only from outside, with mouse clicks on its controls and keys on its
boxes and dialogs. Screenshots and the program's output are kept in DIR/CASE as artefacts."""

import argparse
import os
import shutil
import signal
import socket
import subprocess
import sys
import traceback

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from xdriver import SKIP, App, DriverError, require_tools, wait_until  # noqa: E402
from e2esession import (FRAMES, MAIN_TITLE, SCREEN, Session, check, check_like_converter, check_transparent_copy,  # noqa: E402
                        control_centre, control_rect, draw_picture, magick, rgba_pixels, sha256, tree_state)

def case_startup(args):
    with Session(args, "startup") as s:
        app, main = s.start()
        left, top, width, height = s.x.geometry(main)
        s.screenshot("window", main)
        check((width, height) == (538, 528), "window size %dx%d, expected 538x528" % (width, height))
        check(abs(left - (SCREEN[0] - width) // 2) <= 1 and abs(top - (SCREEN[1] - height) // 2) <= 1,
              "window at %d,%d is not centred on the %dx%d screen" % (left, top, *SCREEN))
        minimum, maximum = s.x.size_hints(main)
        check(minimum == maximum == (538, 528),
              "the window can be resized (minimum %s, maximum %s)" % (minimum, maximum))
        s.close_and_wait(app, main)
        check(s.setting("Combo1") == "15", "the colour index was not stored at start-up")
        check(s.setting("Output Folder") == s.sandbox.desktop + "/",
              "the output folder stored at start-up is %r" % s.setting("Output Folder"))
    print("startup: window 538x528 centred, closed, program ended with 0")


# Screen edges Openbox keeps free in the window-manager case (top, bottom, left, right), as
# panels do: the available area is then not the screen, and not centred on it either way.
PANEL_MARGINS = (0, 40, 64, 0)
# Boxes inside the frames; the frames' own white is judged around them.
BOXES_IN_FRAMES = ("Combo1", "Spin1", "Text1", "PushButton7")
# Places of the window's own background, between and around the controls.
WINDOW_BACKGROUND = ((4, 4), (268, 197), (533, 300), (4, 430))


def check_white_frames(shot, client):
    """Each frame, option buttons included, shows one clean white in the screenshot: white
    covers most of it and no other light colour covers a patch (letters' edges are light colours
    of a few pixels each). The window around the frames shows one colour that is not white."""
    width, _, pixels = rgba_pixels(shot)
    colour = lambda x, y: tuple(pixels[4 * ((client[1] + y) * width + client[0] + x):][:3])
    boxes = [control_rect(name) for name in BOXES_IN_FRAMES]
    inside = lambda x, y, r: r[0] - 1 <= x <= r[0] + r[2] and r[1] - 1 <= y <= r[1] + r[3]
    for frame in sorted(FRAMES):
        left, top, w, h = control_rect(frame)
        counts, total = {}, 0
        for y in range(top, top + h):
            for x in range(left, left + w):
                if any(inside(x, y, box) for box in boxes):
                    continue
                total += 1
                rgb = colour(x, y)
                if min(rgb) >= 200:
                    counts[rgb] = counts.get(rgb, 0) + 1
        white = counts.pop((255, 255, 255), 0)
        check(white > total * 3 // 4, "%s is white in only %d of %d pixels" % (frame, white, total))
        for rgb, count in counts.items():
            check(count < total // 100, "%s shows %s in %d of its %d pixels" % (frame, rgb, count, total))
        print("window_manager: %s white in %d of %d pixels, no other light shade" % (frame, white, total))
    face = {colour(x, y) for x, y in WINDOW_BACKGROUND}
    check(len(face) == 1 and face != {(255, 255, 255)},
          "the window's background shows %s, expected one button-face colour" % sorted(face))


def case_window_manager(args):
    with Session(args, "window_manager") as s:
        wm = s.start_window_manager(PANEL_MARGINS)
        area = wm.work_area(s.x)
        app, main = s.start()
        extents = wait_until(lambda: s.x.frame_extents(main), 30, "openbox to frame the window")
        check(extents[2] > 0, "openbox gave the window no title bar: %s" % (extents,))
        s.x.xdotool("mousemove", "0", "0")  # the pointer away: no control shows its hover look
        wait_still(s, "root", "window")
        shot = s.screenshot("screen")

        left, top, width, height = s.x.geometry(main)
        check((width, height) == (538, 528), "window size %dx%d, expected 538x528" % (width, height))
        check_white_frames(shot, (left, top))

        # The frame, title bar included, centred on the available area (doubled: no halves).
        frame = (left - extents[0], top - extents[2], width + extents[0] + extents[1],
                 height + extents[2] + extents[3])
        off_x = (2 * frame[0] + frame[2]) - (2 * area[0] + area[2])
        off_y = (2 * frame[1] + frame[3]) - (2 * area[1] + area[3])
        check(abs(off_x) <= 4 and abs(off_y) <= 4,
              "the frame %s is off the centre of the available area %s by %.1f, %.1f pixels"
              % (frame, area, off_x / 2, off_y / 2))
        print("window_manager: frame %s centred on the available area %s (off by %.1f, %.1f)"
              % (frame, area, off_x / 2, off_y / 2))

        minimum, maximum = s.x.size_hints(main)
        check(minimum == maximum == (538, 528),
              "the window can be resized (minimum %s, maximum %s)" % (minimum, maximum))
        actions = s.x.allowed_actions(main)
        check("_NET_WM_ACTION_CLOSE" in actions and "_NET_WM_ACTION_MOVE" in actions,
              "openbox allows the window only %s" % actions)
        refused = [a for a in actions if a.startswith("_NET_WM_ACTION_MAXIMIZE") or a == "_NET_WM_ACTION_RESIZE"]
        check(not refused, "openbox lets the user %s the window" % refused)
        print("window_manager: allowed %s" % " ".join(actions))
        s.close_and_wait(app, main)


def make_inputs(root):
    """The user's pictures: one for the file dialog and a folder tree with odd names.

    Returns (dialog file, tree folder, tree files that "png" adds, tree files it leaves out)."""
    key = "magenta"
    single = os.path.join(root, "pictures", "single")
    tree = os.path.join(root, "pictures", "photo tree")
    deeper = os.path.join(tree, "sub dir", "deeper \u00fcn\u00ef")
    os.makedirs(single)
    os.makedirs(deeper)
    dialog_file = os.path.join(single, "dialog pick.gif")
    draw_picture(dialog_file, "navy", [(key, "rectangle 0,0 19,31"), ("yellow", "rectangle 30,4 40,12")])
    added = {
        os.path.join(tree, "top.png"):
            ("white", [(key, "rectangle 4,4 20,20"), ("#00ff00", "circle 35,16 40,16")]),
        os.path.join(tree, "Upper Case.PNG"):
            (key, [("black", "rectangle 10,10 30,20")]),
        os.path.join(tree, "quote's $(echo x) & more.png"):
            ("#fe00ff", [(key, "rectangle 0,0 5,5")]),  # next to the key colour, which stays
        os.path.join(tree, "sub dir", "inner.png"):
            ("gold", [(key, "rectangle 40,0 47,31")]),
        os.path.join(deeper, "c\u00f8d\u00e9 \u0436.png"):
            ("white", [(key, "rectangle 1,1 2,2"), ("red", "rectangle 5,5 9,9")]),
    }
    for path, (background, shapes) in added.items():
        draw_picture(path, background, shapes)
    left_out = [os.path.join(tree, "sub dir", "skip.gif"), os.path.join(tree, "~lock.png")]
    for path in left_out:
        draw_picture(path, key, [])
    with open(os.path.join(tree, "notes.txt"), "w") as f:
        f.write("not a picture\n")
    left_out.append(os.path.join(tree, "notes.txt"))
    return dialog_file, tree, sorted(added), left_out


def make_real_pictures(root):
    """Pictures as people have them, all on white: JPEG photos saved at quality 85, whose
    background is only nearly white, and PNG drawings with anti-aliased edges.

    Returns (folder, JPEG files, PNG files)."""
    folder = os.path.join(root, "pictures", "real pictures")
    os.makedirs(folder)
    jpegs = [os.path.join(folder, "beach ball.jpg"), os.path.join(folder, "product shot.jpeg")]
    magick("-size", "200x150", "xc:white", "-fill", "#d04020", "-draw", "circle 100,75 100,28",
           "-fill", "#f0c040", "-draw", "ellipse 100,75 47,12 0,360", "-blur", "0x1.2",
           "-seed", "7", "-attenuate", "0.4", "+noise", "Gaussian", "-quality", "85", jpegs[0])
    magick("-size", "160x120", "xc:white", "-fill", "#3a7bd5", "-draw", "roundrectangle 30,30 130,90 12,12",
           "-quality", "85", jpegs[1])
    pngs = [os.path.join(folder, "logo.png"), os.path.join(folder, "signature sketch.png")]
    draw_picture(pngs[0], "white", [("navy", "circle 50,50 50,15"), ("#e03070", "polygon 100,15 150,85 80,85")],
                 size="160x100")
    magick("-size", "120x60", "xc:white", "-fill", "none", "-stroke", "#207040", "-strokewidth", "3",
           "-draw", "line 10,50 110,8", "-draw", "bezier 10,10 60,70 110,10", pngs[1])
    return folder, jpegs, pngs


def sample_files(program):
    folder = os.path.join(os.path.dirname(os.path.realpath(program)), "Samples")
    if not os.path.isdir(folder):
        return []
    return sorted(os.path.join(folder, name) for name in os.listdir(folder)
                  if os.path.isfile(os.path.join(folder, name)))


def recorded_samples(settings):
    """The sample paths the program recorded in "Snapshot" (scrambled with its key)."""
    key = b"mossgate"
    plain = bytearray()
    for i, ch in enumerate(settings.get("Snapshot", "")):
        value = ord(ch) - key[i % len(key)]
        plain.append(value + 255 if value <= 0 else value)
    text = plain.decode("utf-8", errors="replace")
    return text.split("|") if text else []


def case_scenario(args):
    with Session(args, "scenario") as s:
        sb = s.sandbox
        dialog_file, tree, tree_files, _ = make_inputs(sb.root)
        samples = sample_files(s.program)
        inputs = samples + [dialog_file] + tree_files
        names = [os.path.basename(p) for p in inputs]
        check(len(set(names)) == len(names), "test inputs must have distinct names: %s" % names)
        before = {p: sha256(p) for p in inputs}
        tree_before = tree_state(os.path.join(sb.root, "pictures"))

        # First session: fill the list three ways, choose Magenta, convert into the desktop folder.
        app, main = s.start()
        s.load_samples_answer_no(app, main)
        s.add_file_by_dialog(app, main, dialog_file)
        s.add_folder_tree(app, main, "png", tree)
        s.choose_colour(main, "Magenta", 7)
        s.screenshot("before-run", main)
        done_text = s.start_run_and_read_final_box(app, main, "done-box")
        check(done_text.startswith("Done."), "the box after the run says:\n%s" % done_text)
        s.screenshot("after-run", main)
        s.close_and_wait(app, main)

        # The results: one transparent copy per input in the desktop folder, nothing else anywhere.
        outputs = sorted(os.listdir(sb.desktop))
        check(outputs == sorted(names), "desktop folder holds %s, expected %s" % (outputs, sorted(names)))
        cleared = 0
        for path in inputs:
            cleared += check_transparent_copy(path, os.path.join(sb.desktop, os.path.basename(path)))
        check(cleared > 0, "no pixel became transparent")
        for path, digest in before.items():
            check(sha256(path) == digest, "input %s was changed" % path)
        check(tree_state(os.path.join(sb.root, "pictures")) == tree_before,
              "files appeared or disappeared next to the inputs")
        check(os.listdir(sb.tmp) == [], "left in the temporary folder: %s" % os.listdir(sb.tmp))

        settings = sb.read_settings()
        expected = {"Combo1": "7", "Output Folder": sb.desktop + "/", "Extension": "png",
                    "LastFolder": tree}
        for key, value in expected.items():
            check(settings.get(key) == value, "setting %s is %r, expected %r" % (key, settings.get(key), value))
        # The save option was left as it came, so it is either not stored or stored as it shows.
        check(settings.get("Option1") in (None, "True") and settings.get("Option2") in (None, "False"),
              "save options stored as %r/%r" % (settings.get("Option1"), settings.get("Option2")))
        check(sorted(recorded_samples(settings)) == samples,
              "the recorded samples are %s, expected %s" % (recorded_samples(settings), samples))
        print("scenario: %d files converted, %d pixels made transparent, settings kept"
              % (len(inputs), cleared))

        # Second session: the output folder is missing, so the run refuses and writes nothing.
        missing = os.path.join(sb.root, "no such folder")
        untouched = {"home/.config", "home/.cache", "home/.local", "runtime"}
        everything_before = tree_state(sb.root, skip=untouched)
        app, main = s.start()
        s.load_samples_answer_no(app, main)
        s.add_folder_tree(app, main, "png", tree)
        s.type_output_folder(main, missing)
        refused_text = s.start_run_and_read_final_box(app, main, "missing-folder-box")
        s.close_and_wait(app, main)
        check(refused_text.startswith("Folder does not exist."),
              "the box after the second run says:\n%s" % refused_text)
        check(not os.path.exists(missing), "the missing output folder was created")
        after = tree_state(sb.root, skip=untouched)
        check(after == everything_before, "the refused run changed files: %s"
              % sorted(set(after.items()) ^ set(everything_before.items())))
        check(sb.read_settings().get("Output Folder") == missing, "the typed output folder was not stored")
        print("scenario: a run with a missing output folder wrote nothing")

        # Third session: results beside the originals, which keep their names; the copies get "_tr".
        app, main = s.start()
        s.add_folder_tree(app, main, "png", tree)
        s.click(main, "Option2")
        s.wait_setting("Option2", "True")
        s.start_run_and_close_final_box(app, main, "beside-originals-box")
        s.close_and_wait(app, main)
        expected_tree = dict(tree_before)
        for path in tree_files:
            stem, extension = os.path.splitext(path)
            copy = stem + "_tr" + extension
            check_transparent_copy(path, copy)
            expected_tree[os.path.relpath(copy, os.path.join(sb.root, "pictures"))] = sha256(copy)
        check(tree_state(os.path.join(sb.root, "pictures")) == expected_tree,
              "beside the originals there should be exactly one _tr copy each")
        settings = sb.read_settings()
        check((settings.get("Option1"), settings.get("Option2")) == ("False", "True"),
              "save options stored as %r/%r" % (settings.get("Option1"), settings.get("Option2")))
        print("scenario: %d copies with _tr beside their originals" % len(tree_files))

        # Fourth session: photos and anti-aliased drawings on white, converted with a tolerance of
        # 10 %, beside their originals as chosen before. JPEG cannot hold transparency, so the
        # photos' results are PNG files.
        folder, jpegs, pngs = make_real_pictures(sb.root)
        originals = {name: sha256(os.path.join(folder, name)) for name in os.listdir(folder)}
        app, main = s.start()
        s.add_folder_tree(app, main, "*", folder)
        s.choose_colour(main, "White", 15)
        s.set_tolerance(main, 10)
        s.screenshot("tolerance-before-run", main)
        text = s.start_run_and_read_final_box(app, main, "saved-as-png-box")
        s.close_and_wait(app, main)
        check("Done." in text and "2 results were saved as PNG because their format cannot hold "
              "transparency." in text and "failed" not in text, "the final box says:\n%s" % text)
        results = {}
        for path in jpegs + pngs:
            results[path] = os.path.splitext(path)[0] + "_tr.png"
        check(sorted(os.listdir(folder)) == sorted(list(originals) + [os.path.basename(p) for p in results.values()]),
              "beside the originals are %s" % sorted(os.listdir(folder)))
        for name, digest in originals.items():
            check(sha256(os.path.join(folder, name)) == digest, "the original %s was changed" % name)
        for source, result in results.items():
            cleared, exact = check_like_converter(source, result, "white", 10)
            check(rgba_pixels(result)[2][3] == 0, "%s: the corner of the white background shows" % result)
            check(cleared > exact, "%s: the tolerance made no near-white pixel transparent (%d pixels, "
                  "as many as the exact colour)" % (result, cleared))
            print("scenario: %s: %d pixels transparent with 10 %% tolerance, %d without"
                  % (os.path.basename(result), cleared, exact))
        check(sb.read_settings().get("Tolerance") == "10", "the tolerance was not kept")


def cursor_file_shape(path):
    """(width, height, xhot, yhot, alpha bytes) of the first picture of a .CUR file."""
    with open(path, "rb") as f:
        head = f.read(22)
    check(head[2:4] == b"\x02\x00", "%s is not a cursor file" % path)
    xhot, yhot = int.from_bytes(head[10:12], "little"), int.from_bytes(head[12:14], "little")
    width, height, rgba = rgba_pixels(path)
    return width, height, xhot, yhot, bytes(rgba[3::4])


def check_hand_pointer(s, main, cursor_file):
    """Over a push button the screen shows the hand from cursor_file; over the list, not."""
    expected = cursor_file_shape(cursor_file)
    s.x.mousemove(main, *control_centre("PushButton2"))
    wait_until(lambda: s.x.cursor_image() == expected, 10,
               "the hand pointer of %s over a push button" % cursor_file)
    s.x.mousemove(main, *control_centre("ListView1"))
    wait_until(lambda: s.x.cursor_image() != expected, 10, "the default pointer over the list")


def child_processes(pid):
    """Ids and command names of the running processes whose parent is pid."""
    children = {}
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open("/proc/%s/stat" % entry) as f:
                stat = f.read()
        except OSError:
            continue
        name = stat[stat.index("(") + 1:stat.rindex(")")]
        fields = stat[stat.rindex(")") + 2:].split()
        if int(fields[1]) == pid and fields[0] != "Z":
            children[int(entry)] = name
    return children


def case_close_during_run(args):
    with Session(args, "close_during_run") as s:
        sb = s.sandbox
        folder = os.path.join(sb.root, "big pictures")
        os.makedirs(folder)
        first = os.path.join(folder, "big-01.png")
        magick("-size", "2400x2400", "gradient:magenta-navy", "-fill", "magenta",
               "-draw", "rectangle 0,0 600,600", first)
        for i in range(2, 9):
            shutil.copyfile(first, os.path.join(folder, "big-%02d.png" % i))
        before = tree_state(folder)

        app, main = s.start()
        s.add_folder_tree(app, main, "png", folder)
        s.choose_colour(main, "Magenta", 7)
        s.click(main, "PushButton8")
        converters = wait_until(lambda: child_processes(app.pid), 60, "a converter to start")
        s.screenshot("during-run", main)
        s.close_and_wait(app, main)

        # A converter left running would also leave its unfinished output behind (checked below).
        wait_until(lambda: not any(child_pid_alive(pid) for pid in converters), 2,
                   "the converters %s to stop" % converters)
        check(tree_state(folder) == before, "the inputs changed")
        check(os.listdir(sb.tmp) == [], "left in the temporary folder: %s" % os.listdir(sb.tmp))
        for name in os.listdir(sb.desktop):
            check(name.startswith("big-") and name.endswith(".png"),
                  "a half-written or temporary file was left on the desktop: %s" % name)
            check_transparent_copy(os.path.join(folder, name), os.path.join(sb.desktop, name))
        print("close_during_run: %s stopped with the window; %d finished results, nothing half-written"
              % (sorted(converters.values()), len(os.listdir(sb.desktop))))


def case_stop(args):
    with Session(args, "stop") as s:
        sb = s.sandbox
        folder = os.path.join(sb.root, "big pictures")
        os.makedirs(folder)
        first = os.path.join(folder, "big-01.png")
        magick("-size", "2400x2400", "gradient:magenta-navy", "-fill", "magenta",
               "-draw", "rectangle 0,0 600,600", first)
        for i in range(2, 17):
            shutil.copyfile(first, os.path.join(folder, "big-%02d.png" % i))
        before = tree_state(folder)

        app, main = s.start()
        s.add_folder_tree(app, main, "png", folder)
        s.choose_colour(main, "Magenta", 7)
        s.click(main, "PushButton8")
        converters = wait_until(lambda: child_processes(app.pid), 60, "a converter to start")
        # Stopped once the first result is there, as a user who sees the run go: a second click
        # at once would be a double-click.
        wait_until(lambda: os.listdir(sb.desktop), 60, "a first result")
        s.screenshot("during-run", main)
        # The pointer leaves the button and comes back, as a user's hand does between two clicks.
        s.x.mousemove(main, 5, 5)
        s.click(main, "PushButton8")  # it reads "Stop" now
        box = s.wait_box(app, main, timeout=60)
        s.screenshot("stopped-box")
        s.x.key("ctrl+c")
        text = s.x.selection_text("CLIPBOARD") or ""
        s.x.key("Return")
        s.x.wait_gone(box)
        s.screenshot("after-stop", main)

        check(text.startswith("Stopped."), "the box after Stop says:\n%s" % text)
        wait_until(lambda: not any(child_pid_alive(pid) for pid in converters), 10,
                   "the converters %s to stop" % converters)
        results = sorted(os.listdir(sb.desktop))
        told = 0 if "No file was converted." in text else int(text.split("\n")[2].split()[0])
        check(told == len(results), "the box tells %d converted files, the desktop holds %s" % (told, results))
        check(0 < len(results) < 16, "the run was not stopped: %d files were converted" % len(results))
        check("not converted because the run was stopped" in text, "the box says:\n%s" % text)
        check(tree_state(folder) == before, "the inputs changed")
        check(os.listdir(sb.tmp) == [], "left in the temporary folder: %s" % os.listdir(sb.tmp))
        for name in results:
            check_transparent_copy(os.path.join(folder, name), os.path.join(sb.desktop, name))
        s.close_and_wait(app, main)
        print("stop: %d of 16 files converted before the stop, nothing half-written" % len(results))


def settings_unwritable(sandbox, unwritable):
    """Makes the settings folder a plain file, which no one, root included, can write a file
    in; or a folder again."""
    if os.path.isdir(sandbox.config):
        shutil.rmtree(sandbox.config)
    elif os.path.exists(sandbox.config):
        os.remove(sandbox.config)
    if unwritable:
        open(sandbox.config, "w").close()
    else:
        os.makedirs(sandbox.config)


def start_app(s, label):
    app = App(s.program, s.sandbox.environment(s.server.display),
              os.path.join(s.artefacts, "program-%s.log" % label))
    s.apps.append(app)
    return app


def check_ended_as_closed(s, app, what):
    """The program ends soon with code 0, its one-window socket and lock file gone."""
    code = app.wait_exit(15)
    check(code == 0, "%s: the program ended with %d" % (what, code))
    left = [name for name in os.listdir(s.sandbox.runtime) if name.startswith("vitrello")]
    check(left == [], "%s: left in the runtime folder: %s" % (what, left))


def case_signals(args):
    with Session(args, "signals") as s:
        sb = s.sandbox
        settings_unwritable(sb, True)
        for name in ("SIGTERM", "SIGINT", "SIGHUP"):
            app = start_app(s, "startup-box-" + name)
            s.wait_for(app, MAIN_TITLE, "dialog", timeout=60)
            s.screenshot("startup-box-" + name)
            check(not s.x.find_windows(MAIN_TITLE, pid=app.pid, kind="normal"),
                  "the window opened before the start-up's box")
            os.kill(app.pid, getattr(signal, name))
            check_ended_as_closed(s, app, "%s with the start-up's box open" % name)

        # A window that takes the connection and never greets holds the next start before its
        # event loop, in its wait for the greeting; the signal comes then. Once the wait is
        # over the start opens a window of its own, whose box would leave the signal unheard.
        with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as silent:
            address = os.path.join(sb.runtime, "vitrello.socket")
            silent.bind(address)
            silent.listen(1)
            silent.settimeout(60)
            app = start_app(s, "before-event-loop")
            peer, _ = silent.accept()
            os.kill(app.pid, signal.SIGTERM)
            peer.close()
            code = app.wait_exit(15)
            check(code == 0, "SIGTERM before the event loop: the program ended with %d" % code)
            os.remove(address)
        check("does not answer" in app.output(), "the start did not wait for the silent window:\n%s"
              % app.output())

        settings_unwritable(sb, False)
        app, main = s.start()
        s.click(main, "PushButton5")
        s.wait_box(app, main)
        s.screenshot("samples-question")
        os.kill(app.pid, signal.SIGTERM)
        check_ended_as_closed(s, app, "SIGTERM with the window's question open")
    print("signals: SIGTERM, SIGINT and SIGHUP ended the program with 0 during the start-up's box, "
          "before the event loop, and during a box of the window")


def child_pid_alive(pid):
    try:
        with open("/proc/%d/stat" % pid) as f:
            return f.read().split(")")[-1].split()[0] != "Z"
    except OSError:
        return False


def case_installed(args):
    if not args.build_dir:
        raise DriverError("--build-dir is needed for the installed case")
    with Session(args, "installed") as s:
        prefix = os.path.join(s.artefacts, "prefix")
        result = subprocess.run(["cmake", "--install", args.build_dir, "--prefix", prefix],
                                capture_output=True, text=True)
        with open(os.path.join(s.artefacts, "install.log"), "w") as f:
            f.write(result.stdout + result.stderr)
        check(result.returncode == 0, "cmake --install failed:\n" + result.stderr)

        launcher = os.path.join(prefix, "bin", "vitrello")
        check(os.access(launcher, os.X_OK), "no program in %s/bin" % prefix)
        appdir = os.path.dirname(os.path.realpath(launcher))
        check(os.path.realpath(appdir).startswith(os.path.realpath(prefix)),
              "bin/vitrello leads outside the prefix: %s" % appdir)
        for name in ("HAND-M.CUR", "drag.ico"):
            check(os.path.isfile(os.path.join(appdir, name)), "%s is not beside the installed program" % name)
        check(os.path.isdir(os.path.join(appdir, "Samples")), "Samples is not beside the installed program")
        # The program runs its converter from its own folder (the run below uses it).
        check(os.access(os.path.join(appdir, "vitrello-convert"), os.X_OK),
              "the converter vitrello-convert is not beside the installed program")
        entry = os.path.join(prefix, "share", "applications", "vitrello.desktop")
        check(os.path.isfile(entry), "no desktop entry at %s" % entry)
        icon = os.path.join(prefix, "share", "icons", "hicolor", "64x64", "apps", "vitrello.png")
        check(os.path.isfile(icon), "no icon at %s" % icon)
        validate = subprocess.run(["desktop-file-validate", entry], capture_output=True, text=True)
        check(validate.returncode == 0 and not validate.stdout.strip(),
              "desktop-file-validate: " + validate.stdout + validate.stderr)
        with open(entry) as f:
            lines = dict(l.strip().split("=", 1) for l in f if "=" in l)
        check(lines.get("Exec") == "vitrello %F" and lines.get("Icon") == "vitrello",
              "the entry starts %r with icon %r" % (lines.get("Exec"), lines.get("Icon")))

        # The installed program, started through bin/, finds its samples and converts them.
        samples = sample_files(launcher)
        check(samples, "no sample files were installed")
        app, main = s.start(launcher)
        check_hand_pointer(s, main, os.path.join(appdir, "HAND-M.CUR"))
        s.load_samples_answer_no(app, main)
        s.choose_colour(main, "Magenta", 7)
        s.start_run_and_close_final_box(app, main, "done-box")
        s.screenshot("after-run", main)
        s.close_and_wait(app, main)
        recorded = recorded_samples(s.sandbox.read_settings())
        check(sorted(recorded) == samples,
              "the installed program recorded the samples %s, expected %s" % (recorded, samples))
        outputs = sorted(os.listdir(s.sandbox.desktop))
        check(outputs == sorted(os.path.basename(p) for p in samples),
              "desktop folder holds %s after converting the installed samples %s" % (outputs, samples))
        for path in samples:
            check_transparent_copy(path, os.path.join(s.sandbox.desktop, os.path.basename(path)))
        print("installed: %d files under %s, desktop entry valid, %d samples converted"
              % (sum(len(f) for _, _, f in os.walk(prefix)), prefix, len(samples)))


def wait_still(s, window, what, timeout=30):
    """Waits until the window looks the same for a second: whatever it was drawing is drawn."""
    last = [None]

    def still():
        with open(s.screenshot(what, window), "rb") as f:
            picture = f.read()
        same = picture == last[0]
        last[0] = picture
        return same
    wait_until(still, timeout, "the %s to be drawn" % what, interval=1)


def case_screenshot(args):
    """Not a test: the pictures for the README, the window with the samples in the list and the
    preview of one of them."""
    with Session(args, "screenshot") as s:
        # A home with only a Pictures folder, which the program then takes as the output folder;
        # the samples are listed from the program's folder. Shown paths all lie in the home.
        home = s.sandbox.home
        os.rmdir(s.sandbox.desktop)
        os.makedirs(os.path.join(home, "Pictures"), exist_ok=True)
        program_folder = os.path.dirname(os.path.realpath(args.program))
        check(not args.home or program_folder.startswith(home + os.sep),
              "the samples in %s would show a path outside the home %s" % (program_folder, home))
        app, main = s.start()
        s.load_samples_answer_no(app, main)
        s.choose_colour(main, "White", 15)
        s.set_tolerance(main, 10)
        s.x.mousemove(main, *control_centre("PushButton8"))
        window = s.screenshot("window", main)

        # The preview of the logo on white: select the first entry, then the next until the
        # preview that Space opens shows the logo.
        s.x.click(main, control_centre("ListView1")[0], 33)  # the first row, below the header
        for _ in sample_files(args.program):
            s.x.key("space")
            preview = s.wait_for(app, r"^Preview: ", None, timeout=30)
            if s.x.window_name(preview) == "Preview: kestrel-logo-on-white.png":
                break
            s.x.focus(main)
            s.x.key("Down")
        else:
            raise DriverError("the logo is not among the samples")
        s.x.mousemove(preview, 1, 1)
        wait_still(s, preview, "preview")
        preview_shot = s.screenshot("preview", preview)
        s.x.close_window(preview)
        s.close_and_wait(app, main)
        for source, target in ((window, args.output), (preview_shot, args.preview_output)):
            os.makedirs(os.path.dirname(os.path.abspath(target)), exist_ok=True)
            shutil.copyfile(source, target)
            print("screenshot: %s" % target)


CASES = {"startup": case_startup, "scenario": case_scenario, "installed": case_installed,
         "close_during_run": case_close_during_run, "stop": case_stop, "signals": case_signals, "window_manager": case_window_manager,
         "screenshot": case_screenshot}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("case", choices=sorted(CASES))
    parser.add_argument("--program", required=True)
    parser.add_argument("--artefacts", required=True)
    parser.add_argument("--build-dir")
    parser.add_argument("--output", default="vitrello.png",
                        help="where the screenshot case puts the picture of the window")
    parser.add_argument("--preview-output", default="preview.png",
                        help="where the screenshot case puts the picture of the preview")
    parser.add_argument("--home", help="the home folder the screenshot case gives the program")
    args = parser.parse_args()

    missing = require_tools("Xvfb", "xdotool", "xwininfo", "xprop", "import", "convert", "identify")
    if args.case == "installed":
        missing += require_tools("cmake", "desktop-file-validate")
    if args.case == "window_manager":
        missing += require_tools("openbox")
    if missing:
        print("SKIP: missing tools: %s (scripts/setup.sh installs them)" % " ".join(missing))
        return SKIP
    try:
        CASES[args.case](args)
    except (AssertionError, DriverError, subprocess.SubprocessError, OSError) as error:
        print("FAIL (%s): %s" % (args.case, error))
        traceback.print_exc()
        print("artefacts: %s" % os.path.join(os.path.abspath(args.artefacts), args.case))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
