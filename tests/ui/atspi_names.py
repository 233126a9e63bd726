#!/usr/bin/python3
# Prints what a screen reader hears of one application over AT-SPI: for every entry field
# "entry<TAB>window<TAB>role<TAB>name", for every picture
# "picture<TAB>window<TAB>name<TAB>description<TAB>actions", then "done".
import sys

import pyatspi

ENTRY_ROLES = {"text", "password text", "entry"}
PICTURE_ROLES = {"image", "icon"}


def window_of(path):
    for node in reversed(path):
        if node[0] in ("dialog", "frame", "window"):
            return node[1]
    return ""


# A hidden field (the strip of unwritten records while there are none) is no field the
# operator meets.
def showing(node):
    try:
        return node.getState().contains(pyatspi.STATE_SHOWING)
    except Exception:
        return True


def walk(node, path):
    try:
        role = node.getRoleName()
        name = node.name or ""
    except Exception:
        return
    here = path + [(role, name)]
    if role in ENTRY_ROLES and showing(node):
        print("entry\t%s\t%s\t%s" % (window_of(path), role, name))
    elif role in PICTURE_ROLES:
        actions = []
        try:
            action = node.queryAction()
            actions = [action.getName(i) for i in range(action.nActions)]
        except Exception:
            pass
        print("picture\t%s\t%s\t%s\t%s" % (window_of(path), name,
                                           (node.description or "").replace("\n", "\\n"),
                                           ",".join(actions)))
    for child in node:
        if child is not None:
            walk(child, here)


def main():
    wanted = sys.argv[1]
    for app in pyatspi.Registry.getDesktop(0):
        if app is not None and app.name == wanted:
            walk(app, [])
    print("done")
    sys.stdout.flush()


main()
