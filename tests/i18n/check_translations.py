#!/usr/bin/env python3
"""Fails when a text a program shows has no translation.

lupdate reads the program's sources into copies of its .ts files (the committed files stay as they
are), and every message of the copies must then be translated: a text that is new or changed in the
sources comes in unfinished and is listed, and so is an empty translation, a translation that drops
or adds a placeholder (%1, %n) or loses the access key (&) its source text has. lupdate's own warnings
fail the check too: a tr() it cannot place in a context would never be found at run time.

    check_translations.py --lupdate PATH --root REPO --folders gui platform shell -- a_de.ts a_fr.ts
"""

import argparse
import re
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET
from pathlib import Path

PLACEHOLDER = re.compile(r"%(?:L?\d{1,2}|L?n)")
# lupdate's diagnostics name the source line: "path/file.cpp:42: Qualifying with unknown ...".
DIAGNOSTIC = re.compile(r"^\S+:\d+: ")


def source_files(root, folders):
    files = []
    for folder in folders:
        base = root / folder
        if not base.is_dir():
            raise SystemExit(f"check_translations: no folder {base}")
        files += sorted(p for p in base.rglob("*") if p.suffix in (".cpp", ".h"))
    return files


def placeholders(text):
    return sorted(PLACEHOLDER.findall(text.replace("%%", "")))


def has_access_key(text):
    # A doubled "&" is a literal ampersand, not an access key.
    return "&" in text.replace("&&", "")


def message_problems(source, translation):
    """What is wrong with one message's translation, as short phrases; empty when nothing is."""
    kind = translation.get("type")
    if kind in ("vanished", "obsolete"):
        return []  # no longer in the sources
    if kind == "unfinished":
        return ["not translated (new or changed text)"]
    forms = translation.findall("numerusform")
    texts = [f.text or "" for f in forms] if forms else [translation.text or ""]
    problems = []
    for text in texts:
        if not text.strip():
            problems.append("empty translation")
            continue
        if placeholders(text) != placeholders(source):
            problems.append(f"placeholders {placeholders(source)} became {placeholders(text)} in {text!r}")
        if has_access_key(source) and not has_access_key(text):
            problems.append(f"access key lost in {text!r}")
    return problems


def ts_problems(ts_path):
    problems = []
    root = ET.parse(ts_path).getroot()
    if not root.get("language"):
        problems.append(f"{ts_path.name}: no language set")
    for context in root.iter("context"):
        name = context.findtext("name")
        for message in context.iter("message"):
            source = message.findtext("source") or ""
            translation = message.find("translation")
            if translation is None:
                problems.append(f"{ts_path.name}: {name}: {source!r}: no translation element")
                continue
            for problem in message_problems(source, translation):
                problems.append(f"{ts_path.name}: {name}: {source!r}: {problem}")
    return problems


def check(lupdate, root, folders, ts_files):
    problems = []
    sources = source_files(root, folders)
    with tempfile.TemporaryDirectory() as work:
        work = Path(work)
        listing = work / "sources.lst"
        listing.write_text("".join(f"{p}\n" for p in sources))
        for ts in ts_files:
            if not ts.is_file():
                problems.append(f"{ts}: missing")
                continue
            copy = work / ts.name
            shutil.copyfile(ts, copy)
            run = subprocess.run(
                [lupdate, "-I", str(root), "-no-obsolete", "-locations", "none", f"@{listing}", "-ts", str(copy)],
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True)
            if run.returncode != 0:
                problems.append(f"{ts.name}: lupdate failed ({run.returncode}):\n{run.stdout}")
                continue
            problems += [f"{ts.name}: lupdate: {line}" for line in run.stdout.splitlines() if DIAGNOSTIC.match(line)]
            problems += ts_problems(copy)
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--lupdate", required=True)
    parser.add_argument("--root", required=True, type=Path)
    parser.add_argument("--folders", required=True, nargs="+")
    parser.add_argument("ts", nargs="+", type=Path)
    args = parser.parse_args(argv)
    problems = check(args.lupdate, args.root.resolve(), args.folders, args.ts)
    for problem in problems:
        print(problem)
    if problems:
        print(f"check_translations: {len(problems)} problem(s); run the update_translations target and "
              "translate what it marks unfinished")
        return 1
    print(f"check_translations: every text of {', '.join(t.name for t in args.ts)} is translated")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
