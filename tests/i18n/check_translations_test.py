#!/usr/bin/env python3
"""The translation check finds each kind of fault in a small program made here, and passes it once
every text is translated.

    check_translations_test.py --lupdate PATH
"""

import argparse
import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_translations  # noqa: E402

LUPDATE = None

SOURCE = """#include <QObject>
class Window : public QObject {
    Q_OBJECT
    void build() {
        tr("&Open");
        tr("Copied %1 of %2");
        tr("%n files", nullptr, 2);
        tr("Ready");
    }
};
"""

GOOD = {"&Open": "Ö&ffnen", "Copied %1 of %2": "%1 von %2 kopiert", "%n files": ["%n Datei", "%n Dateien"],
        "Ready": "Bereit"}


def ts_text(translations):
    """A German .ts file of the Window context with the given translations (None: unfinished)."""
    messages = []
    for source, text in translations.items():
        escaped = source.replace("&", "&amp;")
        if isinstance(text, list):
            forms = "".join(f"<numerusform>{t.replace('&', '&amp;')}</numerusform>" for t in text)
            messages.append(f'<message numerus="yes"><source>{escaped}</source>'
                            f"<translation>{forms}</translation></message>")
        elif text is None:
            messages.append(f'<message><source>{escaped}</source><translation type="unfinished"/></message>')
        else:
            messages.append(f"<message><source>{escaped}</source>"
                            f"<translation>{text.replace('&', '&amp;')}</translation></message>")
    return ('<?xml version="1.0" encoding="utf-8"?>\n<!DOCTYPE TS>\n<TS version="2.1" language="de_DE">'
            f"<context><name>Window</name>{''.join(messages)}</context></TS>\n")


class CheckTranslationsTest(unittest.TestCase):
    def setUp(self):
        self.tmp = tempfile.TemporaryDirectory()
        self.root = Path(self.tmp.name)
        (self.root / "win").mkdir()
        self.source = self.root / "win" / "window.cpp"
        self.source.write_text(SOURCE)
        self.ts = self.root / "app_de.ts"

    def tearDown(self):
        self.tmp.cleanup()

    def check(self, translations):
        self.ts.write_text(ts_text(translations))
        before = self.ts.read_bytes()
        with contextlib.redirect_stdout(io.StringIO()):
            problems = check_translations.check(LUPDATE, self.root, ["win"], [self.ts])
        self.assertEqual(self.ts.read_bytes(), before, "the committed .ts file must stay as it was")
        return problems

    def test_complete_translations_pass(self):
        self.assertEqual(self.check(GOOD), [])

    def test_each_fault_is_named(self):
        cases = [
            ("missing text", {k: v for k, v in GOOD.items() if k != "Ready"}, "'Ready': not translated"),
            ("unfinished text", {**GOOD, "Ready": None}, "'Ready': not translated"),
            ("changed source text", {**{k: v for k, v in GOOD.items() if k != "Ready"}, "Ready!": "Bereit!"},
             "'Ready': not translated"),
            ("empty translation", {**GOOD, "Ready": ""}, "'Ready': empty translation"),
            ("empty plural form", {**GOOD, "%n files": ["%n Datei", ""]}, "'%n files': empty translation"),
            ("dropped placeholder", {**GOOD, "Copied %1 of %2": "%1 kopiert"},
             "placeholders ['%1', '%2'] became ['%1']"),
            ("added placeholder", {**GOOD, "Ready": "Bereit %1"}, "placeholders [] became ['%1']"),
            ("plural form without %n", {**GOOD, "%n files": ["eine Datei", "%n Dateien"]},
             "placeholders ['%n'] became []"),
            ("lost access key", {**GOOD, "&Open": "Öffnen"}, "access key lost in 'Öffnen'"),
        ]
        for name, translations, expected in cases:
            with self.subTest(name):
                problems = self.check(translations)
                self.assertEqual(len(problems), 1, problems)
                self.assertIn(expected, problems[0])
                self.assertIn("app_de.ts: Window:", problems[0])

    def test_a_text_lupdate_cannot_place_fails(self):
        # A class whose header lupdate does not find: the context it would file the text under is a
        # guess, which the program would never look the text up by.
        self.source.write_text(SOURCE + '#include "win/unknown.h"\nvoid Unknown::f() { tr("Lost"); }\n')
        problems = self.check(GOOD)
        self.assertTrue(any("lupdate:" in p and "Unknown" in p for p in problems), problems)

    def test_a_missing_ts_file_fails(self):
        with contextlib.redirect_stdout(io.StringIO()):
            problems = check_translations.check(LUPDATE, self.root, ["win"], [self.root / "app_fr.ts"])
        self.assertEqual(problems, [f"{self.root / 'app_fr.ts'}: missing"])

    def test_main_exits_with_failure_and_lists_the_problems(self):
        self.ts.write_text(ts_text({**GOOD, "Ready": None}))
        out = io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_translations.main(
                ["--lupdate", LUPDATE, "--root", str(self.root), "--folders", "win", "--", str(self.ts)])
        self.assertEqual(status, 1)
        self.assertIn("'Ready': not translated", out.getvalue())


if __name__ == "__main__":
    parser = argparse.ArgumentParser()
    parser.add_argument("--lupdate", required=True)
    args, rest = parser.parse_known_args()
    LUPDATE = args.lupdate
    unittest.main(argv=[sys.argv[0]] + rest, verbosity=2)
