#!/usr/bin/env python3
"""Checks that scripts/packages lists every Debian package the project uses.

A package already installed on a machine by hand hides a missing install
step: the build and the tests pass there and fail on a fresh machine. This
check finds what the project really used, without trusting what happens to
be installed:

- from each build folder given with --build: every header the compilers
  read (ninja's dependency log) and every library the programs link
  (build.ninja);
- from each trace given with --trace (strace output of execve and open
  calls, as scripts/test.sh writes it when QUORVIN_TRACE is set): every
  program run and every file opened.

Each file is traced to the Debian packages that own it (every link on the
way, so a development package's "libfoo.so" link counts as well as the
library behind it). Each such package must be one that installing the
listed packages brings: a listed package, or one reached from them through
Depends, Pre-Depends and Recommends (apt installs recommended packages), or
part of a bare Debian system (priority "required", essential, apt). The
check prints every package that is missing, with files that needed it, and
fails.
"""

import argparse
import os
import re
import subprocess
import sys
from collections import defaultdict

DPKG_INFO = "/var/lib/dpkg/info"
# Folders whose files come from the system at run time, not from packages.
VOLATILE_PREFIXES = ("/proc/", "/sys/", "/dev/", "/tmp/", "/run/", "/var/tmp/",
                     "/var/cache/", "/var/lib/", "/etc/ld.so.cache",
                     # The C library opens message catalogues and locale
                     # aliases where they exist and does without them.
                     "/usr/share/locale/", "/usr/lib/locale/")
# Files a program reads only because they are there: Python's start-up reads
# every .pth file in its package folders, whichever packages put them there.
READ_WHEN_PRESENT = re.compile(r"^/usr/(?:local/)?lib/python3[^/]*/(?:dist|site)-packages/[^/]+\.pth$")
# Where a merged /usr system keeps the same file under two names.
MERGED_USR_FOLDERS = ("/bin/", "/sbin/", "/lib/", "/lib32/", "/lib64/", "/libx32/")


def read_listed_packages(folder):
    listed = {}
    for name in sorted(os.listdir(folder)):
        if not name.endswith(".txt"):
            continue
        with open(os.path.join(folder, name), encoding="utf-8") as lines:
            for line in lines:
                package = line.split("#", 1)[0].strip()
                if package:
                    listed.setdefault(package, name)
    return listed


def merged_usr_aliases(path):
    aliases = [path]
    for folder in MERGED_USR_FOLDERS:
        if path.startswith(folder):
            aliases.append("/usr" + path)
        elif path.startswith("/usr" + folder):
            aliases.append(path[len("/usr"):])
    return aliases


def read_file_owners(paths):
    """The packages that own each of the given paths, from dpkg's file lists."""
    wanted = {alias: path for path in paths for alias in merged_usr_aliases(path)}
    owners = defaultdict(set)
    for name in os.listdir(DPKG_INFO):
        if not name.endswith(".list"):
            continue
        package = name[:-len(".list")].split(":", 1)[0]
        with open(os.path.join(DPKG_INFO, name), encoding="utf-8", errors="replace") as lines:
            for line in lines:
                path = wanted.get(line.rstrip("\n"))
                if path:
                    owners[path].add(package)
    return owners


class InstalledPackages:
    """The installed packages with their relations, from dpkg's status."""

    FIELDS = ("Package", "Status", "Priority", "Essential", "Pre-Depends", "Depends",
              "Recommends", "Provides")

    def __init__(self):
        form = "\\t".join("${%s}" % field for field in self.FIELDS) + "\\n"
        out = subprocess.run(["dpkg-query", "-W", "-f=" + form], check=True,
                             capture_output=True, text=True).stdout
        self.relations = {}
        self.base = set()
        self.providers = defaultdict(set)
        for line in out.splitlines():
            package, status, priority, essential, pre, depends, recommends, provides = \
                (line.split("\t") + [""] * len(self.FIELDS))[:len(self.FIELDS)]
            if not status.endswith(" installed"):
                continue
            self.relations[package] = [pre, depends, recommends]
            if priority == "required" or essential == "yes" or package == "apt":
                self.base.add(package)
            for virtual in self.names(provides):
                self.providers[virtual].add(package)

    @staticmethod
    def names(field):
        return [re.sub(r"[\s(:].*", "", alt.strip()) for alt in field.split(",") if alt.strip()]

    def resolve(self, name):
        if name in self.relations:
            return {name}
        return set(self.providers.get(name, ()))

    def clause_choice(self, clause):
        """The installed packages that satisfy one clause "a | b | c": apt takes
        the first alternative it can, so only the first one present counts."""
        for alternative in clause.split("|"):
            chosen = self.resolve(re.sub(r"[\s(:].*", "", alternative.strip()))
            if chosen:
                return chosen
        return set()

    def closure(self, roots):
        reached = set()
        pending = [p for root in roots for p in self.resolve(root)]
        while pending:
            package = pending.pop()
            if package in reached:
                continue
            reached.add(package)
            for field in self.relations.get(package, ()):
                for clause in field.split(","):
                    if clause.strip():
                        pending.extend(self.clause_choice(clause) - reached)
        return reached


def is_ours(path, own_folders):
    return any(path == folder or path.startswith(folder + "/") for folder in own_folders)


def library_for_flag(name):
    """The files a link line's -l<name> stands for, as the compiler finds
    them: the shared library (or, failing that, the archive)."""
    for file_name in ("lib%s.so" % name, "lib%s.a" % name):
        found = subprocess.run(["cc", "-print-file-name=" + file_name], check=True,
                               capture_output=True, text=True).stdout.strip()
        if os.path.isabs(found) and os.path.isfile(found):
            return {os.path.normpath(found)}
    return set()


def files_of_build(build, own_folders):
    """Headers from ninja's dependency log and libraries from the link lines.
    CMakeCache.txt is not read: CMake records there what optional searches
    happened to find too (X11 extensions, GLU), used or not."""
    found, flags = set(), set()
    deps = subprocess.run(["ninja", "-C", build, "-t", "deps"], check=True,
                          capture_output=True, text=True).stdout
    for dependency in {line.strip() for line in deps.splitlines() if line.startswith("    /")}:
        if os.path.isfile(dependency):
            found.add(os.path.normpath(dependency))
    with open(os.path.join(build, "build.ninja"), encoding="utf-8", errors="replace") as rules:
        for line in rules:
            if line.lstrip().startswith(("LINK_LIBRARIES", "LINK_FLAGS", "build ")):
                for word in line.split():
                    if word.startswith("/") and os.path.isfile(word.rstrip(":")):
                        found.add(os.path.normpath(word.rstrip(":")))
                    elif word.startswith("-l") and len(word) > 2:
                        flags.add(word[2:])
    for name in flags:
        found.update(library_for_flag(name))
    return {path for path in found if not is_ours(path, own_folders)}


TRACE_CALL = re.compile(r'^(?:\d+\s+)?(?:\[pid\s+\d+\]\s+)?(execve|execveat|openat|open)\((.*)\)\s+=\s+\d+')
QUOTED = re.compile(r'"((?:[^"\\]|\\.)*)"')


def files_of_trace(trace, own_folders):
    programs, files = set(), set()
    with open(trace, encoding="utf-8", errors="replace") as lines:
        for line in lines:
            match = TRACE_CALL.match(line)
            if not match:
                continue
            quoted = QUOTED.search(match.group(2))
            if not quoted:
                continue
            path = quoted.group(1)
            if not path.startswith("/"):
                continue
            path = os.path.normpath(path)
            if is_ours(path, own_folders) or path.startswith(VOLATILE_PREFIXES) or not os.path.isfile(path):
                continue
            if READ_WHEN_PRESENT.match(path):
                continue
            (programs if match.group(1).startswith("exec") else files).add(path)
    return programs, files


def link_chain(path):
    """The path, every symbolic link it passes through, and the file at the end."""
    chain = [path]
    seen = {path}
    while os.path.islink(path):
        path = os.path.normpath(os.path.join(os.path.dirname(path), os.readlink(path)))
        if path in seen:
            break
        seen.add(path)
        chain.append(path)
    real = os.path.realpath(path)
    if real not in seen:
        chain.append(real)
    return chain


def owners_of(path, owners):
    needed = set()
    for step in link_chain(path):
        needed |= owners.get(step, set())
    return needed


def main():
    root = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--packages", default=os.path.join(root, "scripts", "packages"),
                        help="the folder of package lists (default: scripts/packages)")
    parser.add_argument("--build", action="append", default=[], help="a configured and built build folder")
    parser.add_argument("--trace", action="append", default=[], help="an strace output file")
    args = parser.parse_args()

    own_folders = [root] + [os.path.abspath(b) for b in args.build]
    listed = read_listed_packages(args.packages)
    installed = InstalledPackages()
    unknown = sorted(p for p in listed if not installed.resolve(p))
    brought = installed.closure(set(listed)) | installed.closure(installed.base)

    used, programs = set(), set()
    for build in args.build:
        used |= files_of_build(build, own_folders)
    for trace in args.trace:
        run, opened = files_of_trace(trace, own_folders)
        programs |= run
        used |= run | opened
    owners = read_file_owners({step for path in used for step in link_chain(path)})

    needed_by = defaultdict(list)
    unowned_programs = set()
    for path in sorted(used):
        packages = owners_of(path, owners)
        if not packages and path in programs:
            unowned_programs.add(path)
        for package in packages:
            needed_by[package].append(path)

    missing = sorted(p for p in needed_by if p not in brought)
    for path in sorted(unowned_programs):
        print("note: %s was run but belongs to no Debian package" % path)
    for package in unknown:
        print("listed but not installed: %s (%s)" % (package, listed[package]))
    for package in missing:
        examples = ", ".join(sorted(set(needed_by[package]))[:3])
        print("missing from scripts/packages: %s (needed for %s)" % (package, examples))
    print("%d packages used, %d brought by the lists, %d missing" %
          (len(needed_by), len(brought), len(missing)))
    return 1 if missing or unknown else 0


if __name__ == "__main__":
    sys.exit(main())
