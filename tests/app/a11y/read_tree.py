#!/usr/bin/python3
"""read_tree.py STEP... -- PROGRAM ARGS...: starts the accessibility bus, starts PROGRAM on it and
reads its windows as a screen reader does (AT-SPI). Steps, run in order:
  wait:REGEX       until a widget's name or text matches REGEX
  wait:NAME>REGEX  the same, among the widgets inside the one named NAME
  press:NAME       the default action of the menu item, page tab or button named NAME
  dump         prints the whole tree as one JSON line: role, name, text, showing, children
Runs inside an X screen and a private session bus (xvfb-run -a dbus-run-session -- ...). Ends
PROGRAM and the bus at the end; exits 1 with the last tree on stderr when a step fails."""
import json
import os
import re
import subprocess
import sys
import time

BUS_LAUNCHER = "/usr/libexec/at-spi-bus-launcher"
STEP_TIMEOUT = 60.0


def fail(message):
    print("read_tree: " + message, file=sys.stderr)
    sys.exit(1)


def node(acc, depth=0):
    if acc is None or depth > 40:
        return None
    entry = {"role": acc.getRoleName(), "name": acc.name or "", "text": "", "showing": True}
    try:
        text = acc.queryText()
        entry["text"] = text.getText(0, min(text.characterCount, 2000))
    except NotImplementedError:
        pass
    entry["showing"] = acc.getState().contains(pyatspi.STATE_SHOWING)
    entry["children"] = [c for c in (node(acc.getChildAtIndex(i), depth + 1)
                                     for i in range(acc.childCount)) if c is not None]
    return entry


def walk(entry):
    yield entry
    for child in entry["children"]:
        yield from walk(child)


def application(pid):
    desktop = pyatspi.Registry.getDesktop(0)
    for i in range(desktop.childCount):
        app = desktop.getChildAtIndex(i)
        if app is not None and app.get_process_id() == pid:
            return app
    return None


def snapshot(pid):
    app = application(pid)
    if app is None:
        return None
    try:
        return node(app)
    except Exception:  # a widget went away while it was read: read again
        return None


PRESSABLE = ("menu item", "page tab", "push button")


def find_pressable(acc, name, depth=0):
    if acc is None or depth > 40:
        return None
    # Tab captions carry padding spaces that say nothing.
    if acc.getRoleName() in PRESSABLE and (acc.name or "").strip() == name:
        return acc
    for i in range(acc.childCount):
        found = find_pressable(acc.getChildAtIndex(i), name, depth + 1)
        if found is not None:
            return found
    return None


def matches(tree, scope, expression):
    for outer in walk(tree):
        if scope is None or outer["name"] == scope:
            if any(expression.search(e["name"]) or expression.search(e["text"])
                   for e in walk(outer) if e is not outer):
                return True
    return False


def wait_for(pid, pattern):
    scope, _, pattern = pattern.rpartition(">") if ">" in pattern else (None, "", pattern)
    expression = re.compile(pattern)
    deadline = time.monotonic() + STEP_TIMEOUT
    tree = None
    while time.monotonic() < deadline:
        tree = snapshot(pid) or tree
        if tree and matches(tree, scope, expression):
            return tree
        time.sleep(0.5)
    print(json.dumps(tree, indent=1), file=sys.stderr)
    fail(f"nothing matched {pattern!r} within {STEP_TIMEOUT:.0f} s")


def press(pid, name):
    app = application(pid)
    item = find_pressable(app, name) if app else None
    if item is None:
        fail(f"nothing to press named {name!r}")
    item.queryAction().doAction(0)


def main(argv):
    if "--" not in argv or argv.index("--") + 1 >= len(argv):
        fail("usage: read_tree.py STEP... -- PROGRAM ARGS...")
    steps, program = argv[:argv.index("--")], argv[argv.index("--") + 1:]
    if not os.environ.get("DISPLAY") or not os.environ.get("DBUS_SESSION_BUS_ADDRESS"):
        fail("needs an X screen and a session bus (xvfb-run -a dbus-run-session -- ...)")
    if not os.access(BUS_LAUNCHER, os.X_OK):
        fail(f"{BUS_LAUNCHER} is missing (apt-get install at-spi2-core)")
    bus = subprocess.Popen([BUS_LAUNCHER, "--launch-immediately"],
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    env = dict(os.environ, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1")
    env.pop("QT_QPA_PLATFORM", None)
    window = None
    try:
        global pyatspi
        try:
            import pyatspi
        except ImportError:
            fail("python3-pyatspi is missing (apt-get install python3-pyatspi)")
        time.sleep(0.5)
        window = subprocess.Popen(program, env=env)
        for step in steps:
            kind, _, argument = step.partition(":")
            if window.poll() is not None:
                fail(f"{program[0]} ended with {window.returncode} before {step!r}")
            if kind == "wait":
                wait_for(window.pid, argument)
            elif kind == "press":
                press(window.pid, argument)
            elif kind == "dump":
                tree = snapshot(window.pid) or snapshot(window.pid)
                if tree is None:
                    fail(f"{program[0]} is not on the accessibility bus")
                print(json.dumps(tree), flush=True)
            else:
                fail(f"unknown step {step!r}")
    finally:
        for process in (window, bus):
            if process is not None and process.poll() is None:
                process.terminate()
                try:
                    process.wait(10)
                except subprocess.TimeoutExpired:
                    process.kill()


if __name__ == "__main__":
    main(sys.argv[1:])
