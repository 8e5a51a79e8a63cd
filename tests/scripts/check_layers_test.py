#!/usr/bin/env python3
"""Runs scripts/check-layers on small trees built in a temporary folder."""

import importlib.machinery
import importlib.util
import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layers")

# A tree whose every floor includes the floors below it, the way the product does.
CLEAN = {
    "platform/base/CString.h": ["#pragma once"],
    "platform/net/HttpGet.h": ['#include "platform/base/CString.h"'],
    "platform/ui/Wnd.h": ['#include "platform/base/CString.h"'],
    "platform/web/PagelensView.h": ['#include "include/IPagelensView.h"', '#include "platform/ui/Wnd.h"'],
    "include/IPagelensView.h": ['#include "platform/ui/Wnd.h"'],
    "include/InstalledService.h": ["#pragma once"],
    "common/Log.h": ['#include "platform/base/CString.h"', '#include "include/InstalledService.h"'],
    "common/draw/MemDC.cpp": ['#include "MemDC.h"', '#include "platform/ui/Wnd.h"'],
    "common/draw/MemDC.h": ["#pragma once"],
    "marketdata/Centre.cpp": ['#include "common/Log.h"', '#include "platform/net/HttpGet.h"'],
    "chart/Pane.h": ['#include "common/draw/MemDC.h"'],
    "widgets/MyEdit.h": ['#include "platform/web/PagelensView.h"', '#include "common/Log.h"'],
    "quotes/ChartCtrl.cpp": ['#include "chart/Pane.h"', '#include "widgets/MyEdit.h"', "#include <vector>"],
    "replay/ReplayBar.cpp": ['#include "quotes/ChartCtrl.h"', '#include "Bar.h"', "#include <net/if.h>"],
    "replay/Bar.h": ["#pragma once"],
    "shell/main.cpp": ['#include "replay/Bar.h"', '#include "quotes/ChartCtrl.h"', '#include "widgets/MyEdit.h"'],
    "sim/main.cpp": ['#include "SimWorld.h"', "#include <httplib.h>"],
    "sim/SimWorld.h": ["#pragma once"],
    "tests/quotes/ChartTest.cpp": ['#include "shell/main.h"', '#include "sim/SimWorld.h"'],
    "bench/Bench.cpp": ['#include "shell/main.h"'],
}


def write_tree(root, files):
    for path, lines in files.items():
        full = os.path.join(root, path)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "wb") as f:
            f.write(lines if isinstance(lines, bytes) else ("\n".join(lines) + "\n").encode())


def load_script():
    loader = importlib.machinery.SourceFileLoader("check_layers", SCRIPT)
    module = importlib.util.module_from_spec(importlib.util.spec_from_loader("check_layers", loader))
    loader.exec_module(module)
    return module


CHECK = load_script()


def offences_in(files):
    """The offences the check finds, without a process of its own."""
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        return CHECK.check(root)[1]


def run_check(files):
    with tempfile.TemporaryDirectory() as root:
        write_tree(root, files)
        done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


def with_file(path, *lines):
    files = dict(CLEAN)
    files[path] = list(files.get(path, ["#pragma once"])) + list(lines)
    return files


class CheckLayers(unittest.TestCase):
    def test_a_tree_whose_floors_point_down_passes_with_and_without_the_widget_kit(self):
        without_kit = {p: l for p, l in CLEAN.items() if not p.startswith("widgets/")}
        without_kit["quotes/ChartCtrl.cpp"] = ['#include "chart/Pane.h"']
        without_kit["shell/main.cpp"] = ['#include "replay/Bar.h"']
        for files in (CLEAN, without_kit):
            code, out = run_check(files)
            self.assertEqual((code, len(out)), (0, 1), out)

    def test_an_upward_include_fails_naming_its_file_line_and_floors(self):
        # The include is the fourth line of the chart control's file.
        code, out = run_check(with_file("quotes/ChartCtrl.cpp", '#include "shell/MainFrame.h"'))
        self.assertEqual(code, 1)
        self.assertIn('quotes/ChartCtrl.cpp:4: #include "shell/MainFrame.h": quotes -> shell: '
                      "points up", out)

    def test_each_include_against_the_floors_is_one_offence(self):
        cases = [
            # file, the include added to it, what the check says of it (None: nothing)
            ("chart/Pane.h", '#include "marketdata/Centre.h"', "chart -> marketdata: points sideways"),
            ("platform/web/PagelensView.h", '#include "glancer/Panel.h"',
             "platform/web -> glancer: points sideways"),
            ("common/Log.h", '#include "platform/web/PagelensView.h"', "common -> platform/web: points up"),
            ("include/IPagelensView.h", '#include "common/Log.h"', "include -> common: points up"),
            ("platform/base/CString.h", '#include "platform/ui/Wnd.h"', "platform/base -> platform/ui: points up"),
            ("platform/net/HttpGet.h", '#include "platform/ui/Wnd.h"',
             "platform/net -> platform/ui: points sideways"),
            ("widgets/MyEdit.h", '#include "quotes/ChartCtrl.h"', "widgets -> quotes: points up"),
            ("quotes/ChartCtrl.cpp", '#include "replay/Bar.h"', "quotes -> replay: points up"),
            ("replay/Bar.h", '#include "shell/AppSettings.h"', "replay -> shell: points up"),
            ("quotes/ChartCtrl.cpp", '#include "../shell/AppSettings.h"', "quotes -> shell: points up"),
            ("quotes/ChartCtrl.cpp", "#include <shell/main.cpp>", "quotes -> shell: points up"),
            ("quotes/ChartCtrl.cpp", ' #  include "shell/AppSettings.h" // settings', "quotes -> shell: points up"),
            ("sim/main.cpp", '#include "platform/base/CString.h"', "sim -> platform/base: sim is a program apart"),
            ("shell/main.cpp", '#include "sim/SimWorld.h"', "shell -> sim: sim is a program apart"),
            ("shell/main.cpp", '#include "tests/quotes/Fake.h"',
             "shell -> tests: tests is not part of the product"),
            ("tools/Gen.cpp", '#include "common/Log.h"', None),  # not a product folder: not read
        ]
        for path, include, expected in cases:
            with self.subTest(path=path, include=include):
                out = offences_in(with_file(path, include))
                offences = [line for line in out if not line.startswith("cycle")]
                if expected is None:
                    self.assertEqual(out, [])
                    continue
                self.assertEqual(len(offences), 1, out)
                self.assertTrue(offences[0].startswith(path + ":"), offences)
                self.assertIn(include.strip().split(" //")[0].split("include", 1)[1].strip(), offences[0])
                self.assertIn(expected, offences[0])

    def test_an_include_is_read_as_the_compiler_reads_it(self):
        cases = [
            # the lines added to the quote windows' chart control (its line 4 on), what the check says (None: nothing)
            (['#define SETTINGS "shell/AppSettings.h"', "#include SETTINGS"], ":5: #include SETTINGS",
             'SETTINGS ("shell/AppSettings.h"): quotes -> shell: points up'),
            (["#define PANE_H <chart/Pane.h>", "#define PANE PANE_H", "#include PANE"], None, None),
            (["#include WQ_SETTINGS_HEADER"], ":4: #include WQ_SETTINGS_HEADER",
             "a macro not defined as a header name in this file"),
            (['#define HEADER(name) #name', "#include HEADER(shell/AppSettings.h)"], ":5: #include HEADER",
             "a macro not defined as a header name in this file"),
            (["#include \\", ' "shell/AppSettings.h"'], ':4: #include "shell/AppSettings.h"', "points up"),
            (["#inc\\", 'lude "shell/AppSettings.h"'], ':4: #include "shell/AppSettings.h"', "points up"),
            (['#/* the settings */include "shell/AppSettings.h"'], ':4: #include "shell/AppSettings.h"', "points up"),
            (['%:include "shell/AppSettings.h"'], ':4: #include "shell/AppSettings.h"', "points up"),
            (['#include_next "shell/AppSettings.h"'], ':4: #include_next "shell/AppSettings.h"', "points up"),
            (["/*", '#include "shell/AppSettings.h"', "*/", '// #include "shell/AppSettings.h"'], None, None),
            (['auto page = R"(', '#include "shell/AppSettings.h"', ')";'], None, None),
            (["#include /* the settings */", '"shell/AppSettings.h"'], ":4: #include",
             "an include whose header is not on its line"),
        ]
        for lines, where, expected in cases:
            with self.subTest(lines=lines):
                out = offences_in(with_file("quotes/ChartCtrl.cpp", *lines))
                if expected is None:
                    self.assertEqual(out, [])
                    continue
                out = [line for line in out if not line.startswith("cycle")]
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith("quotes/ChartCtrl.cpp" + where), out)
                self.assertIn(expected, out[0])

    def test_every_file_of_a_product_folder_is_read_whatever_its_name(self):
        for path in ("quotes/ChartCtrl.inl", "quotes/detail/Formula.ipp", "quotes/Makefile", "sim/pages/page.html"):
            with self.subTest(path=path):
                out = [line for line in offences_in(with_file(path, '#include "shell/AppSettings.h"'))
                       if not line.startswith("cycle")]
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith(path + ":2: "), out)
        # A picture is not read, even when its bytes happen to hold an include.
        files = dict(CLEAN)
        files["quotes/res/icon.png"] = b'\x89PNG\r\n\x1a\n\x00\xff\n#include "shell/AppSettings.h"\n'
        self.assertEqual(offences_in(files), [])

    def test_a_folder_on_no_floor_is_refused_by_name(self):
        for path in ("feeds/Feed.cpp", "platform/gpu/Surface.h", "feeds/notes.txt"):
            with self.subTest(path=path):
                out = offences_in(with_file(path, '#include "common/Log.h"'))
                self.assertEqual(len(out), 1, out)
                self.assertTrue(out[0].startswith(path.rsplit("/", 1)[0] + "/: a folder on no floor"), out)
                self.assertIn(path, out[0])
        # Folders that are not the product are not read: the tests' and tools' folders, a build, hidden folders.
        files = dict(CLEAN)
        for path in ("tools/Gen.cpp", "docs/floors.md", "build-asan/CMakeFiles/Probe.c", ".cache/clangd/x.h",
                     "out/CMakeCache.txt", "out/Probe.cpp", "assets/config/page.html", "scripts/gen.h"):
            files[path] = ['#include "shell/main.h"']
        self.assertEqual(offences_in(files), [])

    def test_the_depfile_names_every_file_and_folder_read_and_the_stamp_marks_a_pass(self):
        for files, passes in ((CLEAN, True), (with_file("quotes/ChartCtrl.cpp", '#include "shell/Frame.h"'), False)):
            with self.subTest(passes=passes), tempfile.TemporaryDirectory() as root, \
                    tempfile.TemporaryDirectory() as build:
                write_tree(root, files)
                stamp, depfile = os.path.join(build, "layer.stamp"), os.path.join(build, "layer.d")
                done = subprocess.run([sys.executable, SCRIPT, "--depfile", depfile, "--stamp", stamp, root],
                                      capture_output=True, text=True)
                self.assertEqual((done.returncode == 0, os.path.exists(stamp)), (passes, passes), done.stdout)
                with open(depfile, encoding="utf-8") as f:
                    target, deps = f.read().split(":", 1)
                read = {line.strip(" \\") for line in deps.splitlines()} - {""}
                self.assertEqual(target, stamp)
                # The files of the product's folders, and the folders, so that a new file reruns the check.
                expected = {os.path.join(root, p) for p in files if p.split("/")[0] not in ("tests", "bench")}
                expected |= {os.path.dirname(p) for p in expected} | {root, os.path.join(root, "platform")}
                self.assertEqual(read - {os.path.abspath(SCRIPT)}, expected)

    def test_a_cycle_between_folders_fails_once_naming_an_include_of_each_way(self):
        code, out = run_check(with_file("quotes/ChartCtrl.cpp", '#include "replay/Bar.h"'))
        self.assertEqual(code, 1)
        self.assertEqual([line for line in out if line.startswith("cycle")],
                         ["cycle between folders quotes, replay: quotes -> replay (quotes/ChartCtrl.cpp:4), "
                          "replay -> quotes (replay/ReplayBar.cpp:1)"])

        # Three folders: the kit reaches the quote windows, which reach the program.
        files = with_file("quotes/ChartCtrl.cpp", '#include "shell/Frame.h"')
        files["widgets/MyEdit.h"] = CLEAN["widgets/MyEdit.h"] + ['#include "quotes/ChartCtrl.h"']
        files["shell/main.cpp"] = ['#include "widgets/MyEdit.h"', '#include "quotes/ChartCtrl.h"']
        code, out = run_check(files)
        self.assertEqual(code, 1)
        self.assertEqual([line for line in out if line.startswith("cycle")],
                         ["cycle between folders quotes, shell, widgets: quotes -> shell (quotes/ChartCtrl.cpp:4), "
                          "quotes -> widgets (quotes/ChartCtrl.cpp:2), shell -> quotes (shell/main.cpp:2), "
                          "shell -> widgets (shell/main.cpp:1), widgets -> quotes (widgets/MyEdit.h:3)"])

if __name__ == "__main__":
    unittest.main()
