#!/usr/bin/env python3
"""The layer check names each offence at the line an editor shows it on, also
after text that the compiler reads across several lines."""

import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from check_layers_test import offences_in, with_file  # noqa: E402

UP = '#include "shell/AppSettings.h"'


class OffenceLines(unittest.TestCase):
    def test_an_offence_after_text_read_across_lines_is_named_at_its_own_line(self):
        cases = [
            # the lines added to the chart control (its line 4 on), the lines of the offences
            (["/* the settings", "   come from the shell", "*/", UP], [7]),
            (["auto page = R\"(", "<p>", "</p>", ")\";", UP], [8]),
            (["#define LONG_NAME \\", "    1 + \\", "    2", UP], [7]),
            (["int x = 1 /* one", "two */ + 2; " + UP.replace("#", "// #"), UP], [6]),
            (["#define A \\", "  1", "/*", "*/", 'auto s = R"x(', ')x";', UP, "#define B \\", "  2", UP], [10, 13]),
            ([UP, "/*", "", "*/", "#include \\", ' "shell/AppSettings.h"', UP], [4, 8, 10]),
        ]
        for lines, expected in cases:
            with self.subTest(lines=lines):
                out = [line for line in offences_in(with_file("quotes/ChartCtrl.cpp", *lines))
                       if not line.startswith("cycle")]
                named = [int(line.split(":")[1]) for line in out]
                self.assertEqual(named, expected, out)
                for line in out:
                    self.assertIn("quotes -> shell: points up", line)


if __name__ == "__main__":
    unittest.main()
