#!/usr/bin/env python3
"""Fault tests of the catalogue on a real disk, each against catalogue_child (one catalogue
operation in a process of its own):

  kill         SIGKILLs the child at every filesystem call of every kind of rewrite (strace's
               syscall injection), then checks every file
  full-disk    runs every kind of rewrite on a small tmpfs filled up to a few free pages
  read-only    runs every operation, each on the catalogue of its kind, on a tmpfs mounted
               read-only
  two-process  two children editing one catalogue at once, one holding the lock while the
               other waits, and two starts over an old version stamp

After each run every file must be the old or the new version of itself: nothing lost, nothing
cut, no backup gone. Each rewrite is also judged with its backup as one: wherever the file no
longer holds its old content (replaced, or deleted), its backup must hold it. Each check prints its figures on a last line starting with "figures:" and
exits 1 when a file was lost or damaged. full-disk and read-only need to mount a tmpfs (root);
where that is refused they run the filesystem seam's fault tests of zv_unit_translator instead
and say so.
"""

import argparse
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time
import xml.etree.ElementTree as ET

TEMPORARY = re.compile(r"\.tmp\.(\d+|[0-9a-f]{16})$")
FILESYSTEM_CALLS = ["open", "openat", "creat", "write", "pwrite64", "fsync", "fdatasync", "close",
                    "rename", "renameat", "renameat2", "link", "linkat", "unlink", "unlinkat",
                    "mkdir", "mkdirat", "flock", "ftruncate"]
MARKER_CALLS = ["access", "faccessat", "faccessat2"]

DEFAULT = ('<translations><meta><metatag value="name">Default</metatag></meta>'
           '<text><entry value="Welcome">Welcome</entry><entry value="Error">Error</entry></text>'
           '<version>0.2.7</version></translations>\n')
UNSTAMPED = DEFAULT.replace("<version>0.2.7</version>", "<version>0.1</version>")
GERMAN = ('<translations><meta><metatag value="name">Deutsch</metatag><metatag value="old tag">x</metatag>'
          '</meta><text><entry value="Welcome">Willkommen</entry><entry value="gone">weg</entry></text>'
          '</translations>\n')
CANDIDATES = '<candidates><candidate value="Old"><found>a.cpp:1</found></candidate></candidates>\n'
MISSING = "<missing><lang>sv</lang></missing>\n"
EARLIER_BACKUP = "<translations><meta /><text /></translations>\n"


def usual():
    return {"default.xml": DEFAULT, "de.xml": GERMAN, "candidates": CANDIDATES,
            "missing_locale": MISSING, "backups/de_old_1700000001.xml": EARLIER_BACKUP}


def variant(**changes):
    files = usual()
    for name, content in changes.items():
        name = name.replace("__", ".")
        if content is None:
            files.pop(name, None)
        else:
            files[name] = content
    return files


# The backups the child's clock (1700000000 s) gives: the next free second after the earlier one.
DE_BACKUP = "backups/de_old_1700000002.xml"

# (label, child kind, catalogue before, the files it rewrites: (file, the backup of its old content
# or None where it keeps none))
REWRITES = [
    ("settext", "settext", usual(), [("de.xml", DE_BACKUP)]),
    ("deltext", "deltext", usual(), [("de.xml", DE_BACKUP)]),
    ("setmeta", "setmeta", usual(), [("de.xml", DE_BACKUP)]),
    ("delmeta", "delmeta", usual(), [("de.xml", DE_BACKUP)]),
    ("cleanup", "cleanup", usual(), [("de.xml", DE_BACKUP)]),
    ("dry cleanup", "dry-cleanup", usual(), [("de.xml", DE_BACKUP)]),
    ("create_file", "create_file", usual(), [("de.xml", None)]),
    ("delete", "delete", usual(), [("de.xml", "backups/de_deleted_1700000001.xml")]),
    ("candidate", "candidate", usual(), [("candidates", None)]),
    ("first candidate", "candidate", variant(candidates=None), [("candidates", None)]),
    ("candidate over a broken log", "candidate",
     variant(candidates='<candidates><candidate value="a"><found>x:1</fo'),
     [("candidates", "backups/candidates_broken_1700000001.xml")]),
    ("del_candidate", "del_candidate", usual(), [("candidates", None)]),
    ("missing locale", "missing-locale", usual(), [("missing_locale", None)]),
    ("version stamp", "start", variant(default__xml=UNSTAMPED),
     [("default.xml", "backups/default_old_1700000001.xml")]),
]


def lay_out(folder, files):
    for name, content in files.items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii") as out:
            out.write(content)


def snapshot(folder):
    """Every file of the catalogue but its lock: name -> bytes."""
    files = {}
    for sub in ("", "backups"):
        where = os.path.join(folder, sub)
        if not os.path.isdir(where):
            continue
        for name in os.listdir(where):
            path = os.path.join(where, name)
            if name == ".lock" or not os.path.isfile(path):
                continue
            with open(path, "rb") as f:
                files[os.path.join(sub, name) if sub else name] = f.read()
    return files


def well_formed(content):
    try:
        ET.fromstring(content)
        return True
    except ET.ParseError:
        return False


def damage(before, after, now, rewrites):
    """What `now` lost against `before` and `after`: a list of texts, and the temporaries left.

    Each file alone must be its old or its new self. Each rewrite with a backup is judged as a
    whole: once its file no longer holds the old content, the backup must (a new file without
    its new backup, or a deleted file without one, has lost the old content). A backup that is
    there while the file is still old is a second copy of the old content and loses nothing."""
    problems = []
    temporaries = [name for name in now if TEMPORARY.search(name)]
    old_contents = set(before.values())
    for name in sorted(set(before) | set(after) | set(now)):
        if TEMPORARY.search(name):
            continue
        if now.get(name) not in (before.get(name), after.get(name)):
            state = "missing" if name not in now else "neither old nor new"
            problems.append(f"{name}: {state}")
        elif name in now and now[name] not in old_contents and not well_formed(now[name]):
            problems.append(f"{name}: not well-formed")
    for target, backup in rewrites:
        if backup is None or now.get(target) == before.get(target):
            continue
        if now.get(backup) != before.get(target):
            state = "new" if target in now else "gone"
            problems.append(f"{target} is {state} but {backup} does not hold its old content")
    return problems, temporaries


def check_rewrites(label, before, after, rewrites):
    """The table's rewrites against an undisturbed run, so that a wrong row cannot pass unjudged."""
    for target, backup in rewrites:
        if after.get(target) == before.get(target):
            raise SystemExit(f"{label}: {target} is not rewritten even undisturbed")
        if backup is not None and after.get(backup) != before.get(target):
            raise SystemExit(f"{label}: {backup} does not hold the old {target} even undisturbed")
    changed = {name for name in set(before) | set(after) if before.get(name) != after.get(name)}
    named = {name for rewrite in rewrites for name in rewrite if name is not None}
    if changed - named:
        raise SystemExit(f"{label}: changes {sorted(changed - named)}, which the table does not name")


def run_child(child, folder, kind, *extra, timeout=60):
    return subprocess.run([child, folder, kind, *extra], stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                          text=True, timeout=timeout)


def reference(child, label, kind, files, rewrites, scratch):
    folder = tempfile.mkdtemp(dir=scratch)
    lay_out(folder, files)
    before = snapshot(folder)
    result = run_child(child, folder, kind)
    if result.returncode != 0:
        raise SystemExit(f"{kind} fails even undisturbed: {result.stdout}")
    after = snapshot(folder)
    shutil.rmtree(folder)
    check_rewrites(label, before, after, rewrites)
    return after


def traced_steps(child, files, kind, scratch):
    """The filesystem calls of the operation, in order, each as (call, its number among all calls of
    that name in the process), from a trace of one undisturbed run."""
    folder = tempfile.mkdtemp(dir=scratch)
    lay_out(folder, files)
    log = os.path.join(scratch, "trace")
    subprocess.run(["strace", "-qq", "-o", log, "-e", "trace=" + ",".join(FILESYSTEM_CALLS + MARKER_CALLS),
                    child, folder, kind], stdout=subprocess.DEVNULL, check=True, timeout=60)
    seen, steps, marked = {}, [], False
    with open(log) as trace:
        for line in trace:
            match = re.match(r"(\w+)\(", line)
            if not match:
                continue
            call = match.group(1)
            if call in MARKER_CALLS:
                marked = marked or "zv-fault-marker" in line
                continue
            seen[call] = seen.get(call, 0) + 1
            if marked:
                steps.append((call, seen[call]))
    shutil.rmtree(folder)
    if not marked:
        raise SystemExit("the child's marker is not in the trace")
    return steps


def check_kill(args):
    if shutil.which("strace") is None:
        print("strace is missing: scripts/install-deps installs it")
        return 1
    scratch = tempfile.mkdtemp(prefix="zv_faults_")
    tried = lost = temporaries = not_killed = stale = 0
    try:
        for label, kind, files, rewrites in REWRITES:
            after = reference(args.child, label, kind, files, rewrites, scratch)
            steps = traced_steps(args.child, files, kind, scratch)
            kind_lost = 0
            for call, number in steps:
                folder = tempfile.mkdtemp(dir=scratch)
                lay_out(folder, files)
                before = snapshot(folder)
                result = subprocess.run(
                    ["strace", "-qq", "-o", "/dev/null", "-e", "trace=" + call,
                     "-e", f"inject={call}:signal=SIGKILL:when={number}", args.child, folder, kind],
                    stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, timeout=60)
                tried += 1
                if "ok" in result.stdout.split() or result.returncode == 0:
                    not_killed += 1
                    print(f"{label}: not killed at {call} #{number}")
                problems, left = damage(before, after, snapshot(folder), rewrites)
                temporaries += len(left)
                for problem in problems:
                    print(f"{label}: killed at {call} #{number}: {problem}")
                kind_lost += len(problems)
                # The kill must not leave the folder locked.
                if run_child(args.child, folder, "hold", "--hold-ms", "0").returncode != 0:
                    print(f"{label}: killed at {call} #{number}: the catalogue stays locked")
                    kind_lost += 1
                # The next rewrite, by another process, removes what the killed one left.
                if left:
                    run_child(args.child, folder, kind)
                    remaining = [name for name in snapshot(folder) if TEMPORARY.search(name)]
                    for name in remaining:
                        print(f"{label}: killed at {call} #{number}: {name} stays after the next rewrite")
                    stale += len(remaining)
                shutil.rmtree(folder)
            lost += kind_lost
            print(f"{label}: {len(steps)} kill points, {kind_lost} files lost")
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"figures: kill points tried={tried} files lost={lost} runs not killed={not_killed} "
          f"temporaries left by killed runs={temporaries} still there after the next rewrite={stale}")
    return 1 if lost or not_killed or stale else 0


class Tmpfs:
    """A small tmpfs of its own, or the reason there is none."""

    def __init__(self, size):
        self.path = tempfile.mkdtemp(prefix="zv_tmpfs_")
        result = subprocess.run(["mount", "-t", "tmpfs", "-o", f"size={size},mode=0755", "zv_faults", self.path],
                                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
        self.refused = result.stdout.strip() or f"mount status {result.returncode}" if result.returncode else None

    def remount_read_only(self):
        subprocess.run(["mount", "-o", "remount,ro", self.path], check=True)

    def close(self):
        if not self.refused:
            subprocess.run(["umount", self.path], check=True)
        os.rmdir(self.path)


def seam_instead(args, why):
    print(f"cannot mount a tmpfs ({why}): running the filesystem seam's fault tests instead")
    result = subprocess.run([args.unit, "--gtest_filter=FaultInjection.*:WriteLocking.*"])
    print(f"figures: tmpfs=refused seam tests status={result.returncode}")
    return 1 if result.returncode else 0


def fill(folder, free_pages):
    """Fills the filesystem of `folder`, then frees `free_pages` pages again."""
    filler = os.path.join(folder, "filler.bin")
    fd = os.open(filler, os.O_WRONLY | os.O_CREAT)
    try:
        while os.write(fd, b"\0" * 4096) > 0:
            pass
    except OSError:
        pass
    finally:
        os.close(fd)
    size = os.path.getsize(filler)
    os.truncate(filler, max(0, size - free_pages * 4096))


def check_full_disk(args):
    probe = Tmpfs("256k")
    probe.close()
    if probe.refused:
        return seam_instead(args, probe.refused)
    scratch = tempfile.mkdtemp(prefix="zv_faults_")
    tried = succeeded = refused = lost = 0
    try:
        for label, kind, files, rewrites in REWRITES:
            after = reference(args.child, label, kind, files, rewrites, scratch)
            for free_pages in (0, 1, 2, 4):
                disk = Tmpfs("256k")
                try:
                    folder = os.path.join(disk.path, "catalogue")
                    lay_out(folder, files)
                    fill(disk.path, free_pages)
                    before = snapshot(folder)
                    result = run_child(args.child, folder, kind)
                    now = snapshot(folder)
                finally:
                    disk.close()
                tried += 1
                problems, left = damage(before, after, now, rewrites)
                problems += [f"temporary left behind: {name}" for name in left]
                if result.returncode == 0:
                    succeeded += 1
                    # A start logs a stamp it cannot write and goes on.
                    if now != after and not (kind == "start" and now == before):
                        problems.append("reported success without the new state")
                elif result.returncode == 3 and "No space left" in result.stdout:
                    refused += 1
                else:
                    problems.append(f"status {result.returncode}: {result.stdout.strip()}")
                for problem in problems:
                    print(f"{label}, {free_pages} free pages: {problem}")
                lost += len(problems)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"figures: full-disk runs={tried} succeeded={succeeded} refused with the disk full={refused} "
          f"files lost={lost}")
    return 1 if lost else 0


def check_read_only(args):
    disk = Tmpfs("1m")
    if disk.refused:
        disk.close()
        return seam_instead(args, disk.refused)
    # Each operation on the catalogue its kind is run on in the other checks, each in a folder of
    # its own; a lookup on an old stamp, which start-up cannot write.
    operations = [(label, kind, files) for label, kind, files, _ in REWRITES]
    operations.append(("lookup", "lookup", variant(default__xml=UNSTAMPED)))
    tried = lost = 0
    try:
        folders = []
        for number, (_, _, files) in enumerate(operations):
            folders.append(os.path.join(disk.path, f"catalogue{number}"))
            lay_out(folders[-1], files)
        disk.remount_read_only()
        for folder, (label, kind, _) in zip(folders, operations):
            before = snapshot(folder)
            result = run_child(args.child, folder, kind)
            tried += 1
            problems, _ = damage(before, before, snapshot(folder), [])
            if kind in ("start", "lookup"):
                # Starting and looking up work; the stamp that cannot be written is logged.
                if result.returncode != 0 or (kind == "lookup" and "Willkommen" not in result.stdout):
                    problems.append(f"did not start: {result.stdout.strip()}")
            elif result.returncode != 3 or "Read-only file system" not in result.stdout:
                problems.append(f"status {result.returncode} without a clear error: {result.stdout.strip()}")
            for problem in problems:
                print(f"{label}: {problem}")
            lost += len(problems)
    finally:
        disk.close()
    print(f"figures: read-only operations={tried} files lost or unclear={lost}")
    return 1 if lost else 0


def parse_texts(content):
    root = ET.fromstring(content)
    return {entry.get("value"): entry.text for entry in root.find("text")}


def check_two_process(args):
    scratch = tempfile.mkdtemp(prefix="zv_faults_")
    rounds, keys, lost = 10, 8, 0
    try:
        # Two writers at once: every edit of both must be there afterwards.
        for round_number in range(rounds):
            folder = tempfile.mkdtemp(dir=scratch)
            lay_out(folder, usual())
            writers = [subprocess.Popen([args.child, folder, "edit-many", "--count", str(keys), "--prefix", prefix,
                                         "--wait-ms", "20000"], stdout=subprocess.PIPE, text=True)
                       for prefix in ("a", "b")]
            outputs = [writer.communicate(timeout=120)[0] for writer in writers]
            problems = [f"writer: {out.strip()}" for writer, out in zip(writers, outputs) if writer.returncode != 0]
            now = snapshot(folder)
            texts = parse_texts(now["de.xml"]) if well_formed(now.get("de.xml", b"")) else {}
            for prefix in ("a", "b"):
                for i in range(keys):
                    if texts.get(f"{prefix}{i}") != f"text {i}":
                        problems.append(f"de.xml lost {prefix}{i}")
                    if f'value="{prefix} unknown {i}"'.encode() not in now.get("candidates", b""):
                        problems.append(f"candidates lost '{prefix} unknown {i}'")
            backups = [name for name in now if name.startswith("backups/de_old_")]
            if len(backups) != 1 + 2 * keys:
                problems.append(f"{len(backups)} backups of de.xml instead of {1 + 2 * keys}")
            problems += [f"{name}: not well-formed" for name, content in now.items() if not well_formed(content)]
            problems += [f"temporary left behind: {name}" for name in now if TEMPORARY.search(name)]
            for problem in problems:
                print(f"editing round {round_number}: {problem}")
            lost += len(problems)

        # A writer that finds the lock taken waits briefly, then says so and changes nothing.
        folder = tempfile.mkdtemp(dir=scratch)
        lay_out(folder, usual())
        before = snapshot(folder)
        holder = subprocess.Popen([args.child, folder, "hold", "--hold-ms", "60000"], stdout=subprocess.PIPE,
                                  text=True)
        if holder.stdout.readline().strip() != "held":
            lost += 1
            print("the holder did not take the lock")
        start = time.monotonic()
        result = run_child(args.child, folder, "settext", "--wait-ms", "300")
        waited = time.monotonic() - start
        # A holder that dies (killed, here) gives the lock back.
        holder.kill()
        holder.communicate(timeout=30)
        problems, _ = damage(before, before, snapshot(folder), [])
        if result.returncode != 3 or "another program is writing the catalogue" not in result.stdout:
            problems.append(f"the second writer did not fail clearly: {result.stdout.strip()}")
        if waited < 0.3:
            problems.append(f"the second writer gave up after {waited:.2f} s of a 0.3 s wait")
        if run_child(args.child, folder, "settext").returncode != 0:
            problems.append("the lock stayed taken after its holder ended")
        for problem in problems:
            print(f"held lock: {problem}")
        lost += len(problems)

        # Two starts over an old stamp: one stamps, the other finds it stamped. Without the lock about
        # one pair in ten lost default.xml; 200 pairs would show such a race about twenty times.
        starts = 200
        for round_number in range(starts):
            folder = tempfile.mkdtemp(dir=scratch)
            lay_out(folder, variant(default__xml=UNSTAMPED))
            children = [subprocess.Popen([args.child, folder, "start", "--wait-ms", "20000"], stdout=subprocess.PIPE,
                                         text=True) for _ in range(2)]
            outputs = [child.communicate(timeout=60)[0] for child in children]
            now = snapshot(folder)
            problems = [f"start: {out.strip()}" for child, out in zip(children, outputs) if child.returncode != 0]
            if b"<version>0.2.7</version>" not in now.get("default.xml", b""):
                problems.append("default.xml is missing or unstamped")
            stamps = [name for name in now if name.startswith("backups/default_old_")]
            if len(stamps) != 1 or now[stamps[0]] != UNSTAMPED.encode():
                problems.append(f"backups of default.xml: {stamps}")
            for problem in problems:
                print(f"start round {round_number}: {problem}")
            lost += len(problems)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
    print(f"figures: two-process editing rounds={rounds} (2 x {keys} edits and candidates each) "
          f"held-lock rounds=1 double starts={starts} files or edits lost={lost}")
    return 1 if lost else 0


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("check", choices=["kill", "full-disk", "read-only", "two-process"])
    parser.add_argument("--child", required=True)
    parser.add_argument("--unit", help="zv_unit_translator, for the seam's tests where no tmpfs can be mounted")
    args = parser.parse_args()
    checks = {"kill": check_kill, "full-disk": check_full_disk, "read-only": check_read_only,
              "two-process": check_two_process}
    return checks[args.check](args)


if __name__ == "__main__":
    sys.exit(main())
