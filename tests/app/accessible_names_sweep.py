#!/usr/bin/env python3
"""What a screen reader finds on every screen of the tour, in four languages.

Runs the kiosk's tour (`kivo --tour DIR --tour-wait`) on a private X server
(Xvfb) with Qt's AT-SPI bridge on, inside the D-Bus session this script is
started in (dbus-run-session), and at every screen reads the kiosk's
accessibility tree with a real AT-SPI client (pyatspi). On each screen:

  - every element a customer can operate (focusable, or of an operable role:
    button, text field, list, list item, dial, ...) has a non-empty name and
    a role;
  - in French, Dutch and German no name (or part of a name) is an English
    text of the kiosk's string tables that has a translation of its own
    (list items, which show catalogue data, aside);
  - no two such elements share a name unless they do the same thing: the
    same role and the same name, and they are listed in KNOWN_SAME as
    elements that open the same place.

Prints the counts per screen and language; exits 1 naming every fault, 77
(skipped) only when the accessibility bus cannot be reached.
"""

import argparse
import json
import os
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

SKIP = 77

OPERABLE_ROLES = {
    "push button", "toggle button", "check box", "radio button", "text", "entry", "password text", "list",
    "list item", "table cell", "dial", "slider", "spin button", "combo box", "menu item", "link", "page tab",
}

# Names that two elements of one screen may share because they do the same
# thing; none so far.
KNOWN_SAME = set()


def string_tables(folder):
    tables = {}
    for language in ("en", "fr", "nl", "de"):
        root = ET.parse(os.path.join(folder, language + ".ts")).getroot()
        table = {}
        for message in root.iter("message"):
            source = message.findtext("source")
            translation = message.findtext("translation") or ""
            table[source] = translation
        tables[language] = table
    return tables


def english_only(tables, language):
    """English texts that `language` translates differently."""
    english = tables["en"]
    other = tables[language]
    return {text for key, text in english.items()
            if text and "%" not in text and other.get(key, text) != text}


def start_xvfb():
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    os.close(write_end)
    with os.fdopen(read_end) as pipe:
        number = pipe.readline().strip()
    if not number:
        xvfb.kill()
        raise RuntimeError("Xvfb did not start")
    return xvfb, ":" + number


def find_application(pyatspi, pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        try:
            if app is not None and app.get_process_id() == pid:
                return app
        except Exception:  # an application that went away meanwhile
            continue
    return None


def operable_elements(pyatspi, app):
    """(name, role, path) of every showing element a customer can operate."""
    found = []
    stack = [(app, "")]
    while stack:
        node, path = stack.pop()
        try:
            states = node.getState()
            role = node.getRoleName()
            name = node.name or ""
            count = node.childCount
        except Exception:
            continue
        if node is not app and not states.contains(pyatspi.STATE_SHOWING):
            continue
        here = path + "/" + role
        if node is not app and (role in OPERABLE_ROLES or states.contains(pyatspi.STATE_FOCUSABLE)):
            found.append((name.strip(), role, here))
        for i in range(count):
            child = node.getChildAtIndex(i)
            if child is not None:
                stack.append((child, here))
    return found


def check_screen(elements, language, leaked):
    faults = []
    names = {}
    for name, role, path in elements:
        if not name:
            faults.append("an element without a name: %s" % path)
        if not role or role == "unknown":
            faults.append("an element without a role: %r at %s" % (name, path))
        # A list item shows catalogue data (a fragrance, a note, an accord),
        # which has no translation of its own where the catalogue has none.
        if leaked and role != "list item":
            parts = {name} | set(name.replace(". ", ", ").split(", "))
            english = sorted(p for p in parts if p in leaked)
            if english:
                faults.append("English in a %s name: %r (%s)" % (language, name, path))
        if name:
            names.setdefault(name, []).append(role)
    for name, roles in names.items():
        if len(roles) > 1 and not (name in KNOWN_SAME and len(set(roles)) == 1):
            faults.append("%d elements named %r (%s)" % (len(roles), name, ", ".join(roles)))
    return faults


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--kivo", required=True)
    parser.add_argument("--strings", required=True)
    args = parser.parse_args()

    if not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        print("SKIP: no D-Bus session (run under dbus-run-session)")
        return SKIP
    try:
        import pyatspi
    except ImportError as error:  # a missing package is a fault, not a skip
        print("the AT-SPI client is missing (scripts/install-deps installs python3-pyatspi): %s" % error)
        return 1
    try:
        pyatspi.Registry.getDesktop(0).childCount
    except Exception as error:  # the accessibility bus cannot start here
        print("SKIP: the AT-SPI bus cannot be reached: %s" % error)
        return SKIP

    tables = string_tables(args.strings)
    xvfb, display = start_xvfb()
    faults = []
    counts = []
    try:
        with tempfile.TemporaryDirectory() as scratch:
            env = dict(os.environ)
            env.update({
                "DISPLAY": display, "QT_QPA_PLATFORM": "xcb", "QT_ACCESSIBILITY": "1",
                "QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "KIVO_DATA_DIR": os.path.join(scratch, "documents"),
                "KIVO_CONFIG_DIR": os.path.join(scratch, "etc"), "LANG": "en_GB.UTF-8",
            })
            env.pop("WAYLAND_DISPLAY", None)
            kivo = subprocess.Popen([args.kivo, "--tour", os.path.join(scratch, "tour"), "--tour-wait"],
                                    stdin=subprocess.PIPE, stdout=subprocess.PIPE, env=env, text=True)
            app = None
            for line in kivo.stdout:
                line = line.strip()
                if not line.startswith("{"):
                    continue
                stop = json.loads(line)
                if app is None:
                    app = find_application(pyatspi, kivo.pid)
                    if app is None:
                        faults.append("the kiosk does not show on the AT-SPI bus")
                        kivo.kill()
                        break
                # Names as the kiosk gives them now: the client's cache may
                # hold those of earlier widgets that had the same path.
                app.clear_cache()
                elements = operable_elements(pyatspi, app)
                language = stop["language"] if stop["language"] in tables else "en"
                here = check_screen(elements, language,
                                    english_only(tables, language) if language != "en" else set())
                counts.append("%-2s %-28s %3d elements, %d faults" % (stop["language"], stop["screen"],
                                                                      len(elements), len(here)))
                faults += ["%s %s: %s" % (stop["language"], stop["screen"], fault) for fault in here]
                kivo.stdin.write("\n")
                kivo.stdin.flush()
            kivo.stdin.close()
            if kivo.wait(timeout=60) != 0 and not faults:
                faults.append("the tour failed (exit status %d)" % kivo.returncode)
    finally:
        xvfb.kill()
        xvfb.wait()
    print("\n".join(counts))
    if not counts:
        faults.append("the tour showed no screen")
    if faults:
        print("\n".join(faults))
        return 1
    print("%d screens, every operable element named, with a role, in its language" % len(counts))
    return 0


if __name__ == "__main__":
    sys.exit(main())
