#!/usr/bin/env python3
"""How soon a change on disk is found by `kavo find` while `kavo image watch` runs, and what
the watcher costs while nothing changes.

  watch_latency.py KAVO TREE [--changes 10] [--idle 60]

TREE is a folder made by make_tree.py (it is changed: probe files are added and removed).
The tree is mapped as drive W: in a private program folder; the image is built, the watch
started, and then, one at a time, a probe file is made in a folder of the tree and `kavo find`
is run every 0.1 s until it lists the probe. The time from the file's creation to the first
find that lists it is the latency (it includes one find's own run, tens of milliseconds, and
up to 0.1 s of the pause). Then the
watcher is left alone for --idle seconds and its processor time (utime + stime from
/proc/PID/stat) over that span is reported.
"""
import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time


def run_find(kavo, env, word):
    out = subprocess.run([kavo, "find", word], env=env, capture_output=True, text=True)
    return word in out.stdout


def cpu_ticks(pid):
    with open(f"/proc/{pid}/stat") as stat:
        fields = stat.read().rsplit(")", 1)[1].split()
    return int(fields[11]) + int(fields[12])  # utime, stime (fields 14 and 15)


def wait_for_line(stream, text, timeout):
    end = time.monotonic() + timeout
    lines = []
    while time.monotonic() < end:
        line = stream.readline()
        if not line:
            break
        lines.append(line.rstrip("\n"))
        if text in line:
            return lines
    sys.exit("no line with %r from the watch; it wrote:\n%s" % (text, "\n".join(lines)))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kavo")
    parser.add_argument("tree")
    parser.add_argument("--changes", type=int, default=10)
    parser.add_argument("--idle", type=float, default=60)
    args = parser.parse_args()
    tree = os.path.abspath(args.tree)
    home = tempfile.mkdtemp(prefix="kavo-watch-bench-")
    env = dict(os.environ, KAVO_HOME=home, KAVO_DRIVES=f"W:={tree}:HD")

    started = time.monotonic()
    subprocess.run([args.kavo, "image", "build", "W:\\"], env=env, check=True,
                   capture_output=True)
    print(f"image build: {time.monotonic() - started:.2f} s")
    folders = [root for root, _, _ in os.walk(tree)]
    print(f"folders in the tree: {len(folders)}")

    watch = subprocess.Popen([args.kavo, "image", "watch", "W:\\"], env=env,
                             stderr=subprocess.PIPE, text=True)
    try:
        first = wait_for_line(watch.stderr, "made from the whole drive", 600)
        print("first image:", first[-1])
        rng = random.Random(7)
        latencies = []
        update_lines = []
        for i in range(args.changes):
            word = f"watchprobe{i}x{rng.randrange(10**6)}"
            path = os.path.join(rng.choice(folders), word + ".txt")
            made = time.monotonic()
            with open(path, "w") as probe:
                probe.write("probe")
            # A pause between finds: back to back they would take a core from the watcher.
            while not run_find(args.kavo, env, word):
                if time.monotonic() - made > 30:
                    sys.exit(f"{word} was not found within 30 s")
                time.sleep(0.1)
            latencies.append(time.monotonic() - made)
            seen = wait_for_line(watch.stderr, " updated in ", 30)
            for line in seen:
                if "through" in line:
                    print(line.removeprefix("kavo: "))  # how the drive is watched
            update_lines += seen[-1:]
            os.remove(path)
            update_lines += wait_for_line(watch.stderr, " updated in ", 30)[-1:]
        latencies.sort()
        print(f"change -> found by kavo find, {len(latencies)} changes: "
              f"median {statistics.median(latencies):.3f} s, "
              f"max {latencies[-1]:.3f} s, min {latencies[0]:.3f} s")
        took = sorted(float(line.split(" updated in ")[1].split(" s")[0]) for line in update_lines)
        print(f"image updates ({len(took)}, half after a probe was made, half after it was "
              f"removed): median {statistics.median(took):.2f} s, max {took[-1]:.2f} s")

        ticks_per_second = os.sysconf("SC_CLK_TCK")
        before = cpu_ticks(watch.pid)
        time.sleep(args.idle)
        used = cpu_ticks(watch.pid) - before
        print(f"idle {args.idle:.0f} s: {used} ticks of {1 / ticks_per_second:.3f} s "
              f"= {used / ticks_per_second:.3f} s of processor time")
    finally:
        watch.terminate()
        code = watch.wait()
        print(f"watch ended with status {code}")
        subprocess.run(["rm", "-rf", home])


if __name__ == "__main__":
    main()
