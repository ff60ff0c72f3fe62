#!/usr/bin/python3
"""Asks the program's window through AT-SPI, as a screen reader would, once every INTERVAL seconds until
the program named NAME leaves the desktop or SECONDS have passed. Prints one line per query: the time since
the start, how long the answer took, and what came back (the window's name and the names of its controls).
Usage: accessibility_probe.py NAME SECONDS [INTERVAL]"""
import sys
import time

import pyatspi


def find(name):
    for application in pyatspi.Registry.getDesktop(0):
        if application is not None and application.name == name:
            return application
    return None


def ask(application):
    window = application.getChildAtIndex(0)
    names = [window.getChildAtIndex(i).name for i in range(window.childCount)]
    return window.name, names


def main():
    name, seconds = sys.argv[1], float(sys.argv[2])
    interval = float(sys.argv[3]) if len(sys.argv) > 3 else 1.0
    start = time.monotonic()
    application = None
    while time.monotonic() - start < seconds:
        asked = time.monotonic()
        try:
            application = application or find(name)
            answer = ask(application) if application else "not on the desktop yet"
        except Exception as error:  # an unanswered call ends in a timeout error
            answer = "no answer: %s" % str(error).splitlines()[0]
        took = time.monotonic() - asked
        print("%6.1f s  %5.0f ms  %s" % (asked - start, took * 1000, answer), flush=True)
        time.sleep(max(0.0, interval - took))


main()
