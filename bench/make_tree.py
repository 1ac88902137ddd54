#!/usr/bin/env python3
"""Makes a deterministic, realistic folder tree for the search benchmarks.

  make_tree.py DEST --entries 1000000 [--seed 7] [--zips 300]

Folder sizes are skewed (most folders small, a few huge), depth goes up to 12, extensions
follow a rough desktop mix (about 3.5 % .mp3), one name in twenty is non-ASCII, and a few
hundred small zip archives hold entries of their own. File sizes are set without writing
data (sparse files), so a million entries take little disk. The same arguments always give
the same tree.
"""
import argparse
import os
import random
import sys
import zipfile

EXTENSIONS = [  # (extension, weight)
    ("txt", 9), ("jpg", 12), ("png", 6), ("mp3", 3.5), ("wma", 0.5), ("pdf", 4), ("doc", 3),
    ("docx", 3), ("xls", 1.5), ("html", 4), ("js", 6), ("py", 4), ("c", 3), ("h", 3),
    ("cpp", 2), ("o", 2), ("log", 3), ("ini", 1), ("dll", 3), ("exe", 1), ("json", 4),
    ("xml", 3), ("svg", 2), ("gif", 1.5), ("avi", 0.5), ("mp4", 1), ("wav", 0.5), ("md", 2),
    ("csv", 1), ("", 4.5),
]
WORDS = ("report summer photo track invoice notes draft final backup album song video "
         "project data index main test readme config setup holiday family music movie "
         "letter budget plan scan image archive client server cache module build").split()
ACCENTED = ["café", "naïve", "Müller", "Ärger", "résumé", "Łódź", "Øresund", "Ελλάδα",
            "Москва", "日本語", "niño", "façade"]


def pick_extension(rng, cumulative, total):
    x = rng.random() * total
    for ext, edge in cumulative:
        if x < edge:
            return ext
    return cumulative[-1][0]


def make_name(rng, index):
    word = rng.choice(ACCENTED) if rng.random() < 0.05 else rng.choice(WORDS)
    style = rng.random()
    if style < 0.4:
        return f"{word}{index}"
    if style < 0.7:
        return f"{word}_{rng.choice(WORDS)}_{index}"
    return f"{word.capitalize()} {rng.randint(1, 999)} ({index})"


def folder_sizes(rng, folders, files):
    # A log-normal spread: most folders hold a handful of files, a few hold thousands.
    weights = [rng.lognormvariate(0, 1.6) for _ in range(folders)]
    scale = files / sum(weights)
    sizes = [int(w * scale) for w in weights]
    for i in range(files - sum(sizes)):
        sizes[i % folders] += 1
    return sizes


def build_folders(rng, dest, count):
    paths = [dest]
    depth = {dest: 0}
    for i in range(1, count):
        # Prefer recent folders as parents so that deep chains form, up to depth 12.
        parent = paths[-1 - int(rng.expovariate(0.05)) % len(paths)]
        while depth[parent] >= 12:
            parent = rng.choice(paths[: max(1, len(paths) // 4)])
        path = os.path.join(parent, make_name(rng, i))
        os.makedirs(path, exist_ok=True)
        paths.append(path)
        depth[path] = depth[parent] + 1
    return paths


def write_zip(rng, path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_STORED) as archive:
        for i in range(entries):
            folder = f"{rng.choice(WORDS)}/" if rng.random() < 0.4 else ""
            name = f"{folder}{make_name(rng, i)}.{rng.choice(['txt', 'jpg', 'mp3', 'c'])}"
            archive.writestr(name, b"x" * rng.randint(0, 64))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("dest")
    parser.add_argument("--entries", type=int, default=1_000_000)
    parser.add_argument("--seed", type=int, default=7)
    parser.add_argument("--zips", type=int, default=300)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    os.makedirs(args.dest, exist_ok=True)
    if os.listdir(args.dest):
        sys.exit(f"make_tree: {args.dest} is not empty")

    folders = max(1, args.entries // 12)
    files = args.entries - folders
    paths = build_folders(rng, os.path.abspath(args.dest), folders)
    cumulative, edge = [], 0.0
    for ext, weight in EXTENSIONS:
        edge += weight
        cumulative.append((ext, edge))
    zip_every = max(1, files // max(1, args.zips))
    index = 0
    for folder, size in zip(paths, folder_sizes(rng, len(paths), files)):
        for _ in range(size):
            index += 1
            name = make_name(rng, index)
            if index % zip_every == 0:
                write_zip(rng, os.path.join(folder, name + ".zip"), rng.randint(1, 40))
                continue
            ext = pick_extension(rng, cumulative, edge)
            path = os.path.join(folder, f"{name}.{ext}" if ext else name)
            with open(path, "wb") as handle:
                handle.truncate(int(rng.paretovariate(1.2) * 1000) if rng.random() < 0.9 else 0)
            stamp = 1_300_000_000 + rng.randint(0, 450_000_000)
            os.utime(path, (stamp, stamp))
    print(f"make_tree: {len(paths)} folders, {files} files in {args.dest}", file=sys.stderr)


if __name__ == "__main__":
    main()
