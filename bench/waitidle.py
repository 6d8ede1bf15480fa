# SPDX-License-Identifier: GPL-3.0-or-later

# Waits until a desktop program has finished loading what it was given and drawing it, then
# optionally grabs the screen and ends the program. Marble never says when a file has been read
# and drawn, so "done" is told from the outside: for QUIET seconds in a row its threads have
# neither run nor waited to run (the kernel's schedstat: a program starved of CPU by a busy
# machine is waiting, not done) for more than 5 % of each sample interval.
# Prints one line "STATE SECONDS CPU_SECONDS": STATE is loaded, timeout or exited; SECONDS
# runs from the start of this script to the end of the last busy interval (loaded) or to the
# end; CPU_SECONDS is the CPU time the program used.
# Usage: python3 waitidle.py ROOT_PID NAME [--quiet S] [--timeout S] [--screenshot PNG]
#   ROOT_PID: a process that runs the program; NAME: the program's process name, ROOT_PID or
#   a descendant of it.
import argparse
import os
import signal
import sys
import time


def children(pid):
    found = []
    for entry in os.listdir("/proc"):
        if entry.isdigit():
            try:
                with open("/proc/%s/stat" % entry) as stat:
                    if int(stat.read().rsplit(")", 1)[1].split()[1]) == pid:
                        found.append(int(entry))
            except OSError:
                pass
    return found


def find(root, name):
    pending = [root]
    while pending:
        pid = pending.pop()
        try:
            with open("/proc/%d/comm" % pid) as comm:
                if comm.read().strip() == name:
                    return pid
        except OSError:
            continue
        pending.extend(children(pid))
    return None


def demand(pid):
    """Seconds the process's threads have run and have waited to run, added up."""
    total = 0.0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as schedstat:
                ran, waited = schedstat.read().split()[:2]
            total += (int(ran) + int(waited)) / 1e9
        except OSError:
            pass  # a thread that has just ended
    return total


def cpu_seconds(pid):
    with open("/proc/%d/stat" % pid) as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def screenshot(path):
    from PyQt5.QtGui import QGuiApplication

    app = QGuiApplication(["waitidle", "-platform", "xcb"])
    app.primaryScreen().grabWindow(0).save(path)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", type=int)
    parser.add_argument("name")
    parser.add_argument("--quiet", type=float, default=10)
    parser.add_argument("--timeout", type=float, default=600)
    parser.add_argument("--screenshot")
    parser.add_argument("--interval", type=float, default=0.5)
    args = parser.parse_args()
    started = time.time()
    pid = None
    while pid is None and time.time() - started < args.timeout:
        pid = find(args.root, args.name)
        if pid is None:
            time.sleep(0.1)
    if pid is None:
        print("exited %.1f 0" % (time.time() - started))
        return 1
    threshold = 0.05 * args.interval  # timers, a clock in the status bar and the like
    last = 0.0
    used = 0.0
    busy_at = time.time()
    state = "timeout"
    while time.time() - started < args.timeout:
        time.sleep(args.interval)
        try:
            now_demand = demand(pid)
            used = cpu_seconds(pid)
        except OSError:
            state = "exited"
            break
        now = time.time()
        if now_demand - last > threshold:
            busy_at = now
        last = now_demand
        if now - busy_at >= args.quiet:
            state = "loaded"
            break
    elapsed = (busy_at if state == "loaded" else time.time()) - started
    if state == "loaded" and args.screenshot:
        screenshot(args.screenshot)
    print("%s %.1f %.1f" % (state, elapsed, used))
    sys.stdout.flush()
    try:
        os.kill(pid, signal.SIGTERM)
        for _ in range(50):
            time.sleep(0.1)
            os.kill(pid, 0)
        os.kill(pid, signal.SIGKILL)
    except OSError:
        pass  # it has ended
    return 0


sys.exit(main())
