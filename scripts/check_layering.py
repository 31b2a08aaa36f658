#!/usr/bin/env python3
"""Checks that the lower libraries include nothing of the layers above them.

The game's records (records/) stand below the chess library (chess/), and
both below the game model (game/): no source of records/ includes a header
of chess/ or game/, and no source of chess/ includes a header of game/.
Every file of a folder counts, its tests, fuzz targets, benchmarks and tools
included.

Includes name headers without their folder, so an include is taken to mean
a header of an upper folder when a header of that name lies there and none
of that name lies beside the including file or in its own folder. The check
prints every such include and fails.

    check_layering.py SOURCE-FOLDER
"""

import os
import re
import sys

# Each lower folder with the folders above it that it must not include.
LAYERS = {
    "records": ("chess", "game"),
    "chess": ("game",),
}
SOURCE_SUFFIXES = (".h", ".hpp", ".inc", ".cpp", ".cc", ".c")
SKIPPED_FOLDERS = {".git", "node_modules", "corpus"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def source_files(folder):
    for parent, folders, files in os.walk(folder):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_FOLDERS)
        for name in sorted(files):
            if name.endswith(SOURCE_SUFFIXES):
                yield os.path.join(parent, name)


def headers_by_name(folder):
    """Every header of the folder by the names an include may give it."""
    found = {}
    for path in source_files(folder):
        if path.endswith(SOURCE_SUFFIXES[:3]):
            found.setdefault(os.path.basename(path), []).append(path)
    return found


def names_header(include, paths):
    """True when the include names one of the paths (a file name, or a
    relative path that ends one of them)."""
    suffix = os.sep + os.path.normpath(include)
    return any(("/" + path).endswith(suffix) for path in paths)


def violations(root):
    found = []
    for lower, uppers in LAYERS.items():
        lower_folder = os.path.join(root, lower)
        if not os.path.isdir(lower_folder):
            continue
        own = headers_by_name(lower_folder)
        above = {upper: headers_by_name(os.path.join(root, upper)) for upper in uppers}
        for path in source_files(lower_folder):
            with open(path, encoding="utf-8", errors="replace") as source:
                text = source.read()
            for match in INCLUDE.finditer(text):
                include = match.group(1)
                if os.path.exists(os.path.join(os.path.dirname(path), include)):
                    continue
                name = os.path.basename(include)
                if names_header(include, own.get(name, [])):
                    continue
                for upper, headers in above.items():
                    targets = [h for h in headers.get(name, []) if names_header(include, [h])]
                    if targets:
                        line = text.count("\n", 0, match.start()) + 1
                        found.append(f"{os.path.relpath(path, root)}:{line}: includes \"{include}\" "
                                     f"({os.path.relpath(targets[0], root)}): {lower}/ must not "
                                     f"include {upper}/")
    return found


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    found = violations(sys.argv[1])
    for line in found:
        print(line)
    if found:
        sys.exit(1)
    print("the records and the chess library include nothing of the layers above them")


if __name__ == "__main__":
    main()
