#!/usr/bin/python3
"""What a screen reader finds of a running program, read from the desktop's accessibility
bus (AT-SPI) with its Python client.

  read-accessible.py --start         brings the bus and its registry up, for programs
                                     started afterwards to join
  read-accessible.py PID             one line per object in the program's windows:
                                     window TAB role TAB name TAB text (line feeds as \\n)
  read-accessible.py PID --changes S counts the program's text changes during S seconds
"""
import sys

import pyatspi
from gi.repository import GLib


def clean(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", " ")


def text_of(accessible):
    try:
        return accessible.queryText().getText(0, -1)
    except NotImplementedError:
        return ""


def program(pid):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.get_process_id() == pid:
            return application
    return None


def walk(window, accessible):
    for child in accessible:
        if child is None:
            continue
        print("\t".join([clean(window), child.getRoleName(), clean(child.name),
                         clean(text_of(child))]))
        walk(window, child)


def list_objects(pid):
    application = program(pid)
    if application is None:
        return
    for window in application:
        if window is not None:
            walk(window.name, window)


def count_changes(pid, seconds):
    changes = []

    def changed(event):
        try:
            if event.source.get_process_id() == pid:
                changes.append(event.type)
        except GLib.Error:
            pass

    pyatspi.Registry.registerEventListener(changed, "object:text-changed")
    GLib.timeout_add(int(seconds * 1000), pyatspi.Registry.stop)
    pyatspi.Registry.start()
    # Each change is told as the old text's removal and the new one's insertion.
    print("inserted %d" % sum(1 for change in changes if change.endswith("insert")))


def main(argv):
    if argv[1:] == ["--start"]:
        pyatspi.Registry.getDesktop(0)
        return 0
    pid = int(argv[1])
    if len(argv) == 4 and argv[2] == "--changes":
        count_changes(pid, float(argv[3]))
    else:
        list_objects(pid)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
