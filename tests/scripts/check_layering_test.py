#!/usr/bin/env python3
"""The layering check (scripts/check-layering) on small planted trees: each
forbidden include is named with its file and line, and the allowed ones pass."""

import os
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "check-layering")

# (file, include line, the reason the check must give; None: allowed)
CASES = [
    ("src/core/bad.cpp", '#include "shell/entry.h"', "core/ includes only platform/"),
    ("src/core/good.cpp", '#include "platform/files/paths.h"', None),
    ("src/platform/window/bad.cpp", '#include "core/memory.h"', "platform/ includes nothing of the game"),
    ("src/platform/raster/good.cpp", '#include "platform/display/ddraw_objects.h"', None),
    ("src/platform/input/bad.cpp", '#include "platform/display/ddraw_objects.h"', "private to src/platform/display/"),
    ("src/shell/bad_private.cpp", '#include "platform/window/window_backend.h"', "private to src/platform/window/"),
    ("src/shell/bad_internal.cpp", '#include "platform/backend.h"', "private to src/platform/"),
    ("src/shell/bad_d3d.cpp", '#include "engine/d3d/device.h"', "engine/d3d/ is private to the engine"),
    ("src/shell/good.cpp", '#include "engine/glide.h"', None),
    ("src/shell/bad_testing.cpp", '#include "platform/display/ddraw_testing.h"', "for tests and its own component"),
    ("src/platform/display/good_testing.cpp", '#include "platform/display/ddraw_testing.h"', None),
    ("src/world/bad_sdl.cpp", "#include <SDL.h>", "only src/platform/ names SDL"),
    ("src/car/bad_system.cpp", "#include <unistd.h>", "game code reaches the system through src/platform/ only"),
    ("src/engine/bad.cpp", '#include "mission/mscript.h"', "the engine reads game state only through"),
    ("src/engine/good.cpp", '#include "world/daynight.h"', None),
    ("src/engine/d3d/good.cpp", '#include "frontend/config.h"', None),
    ("tools/datakit/bad.cpp", '#include "world/level.h"', "the data kit includes none of the game"),
    ("tools/datakit/good.cpp", '#include "datakit/bytes.h"', None),
    ("tests/fuzz/good.cpp", '#include "world/level.h"', None),
    ("tests/shell/good.cpp", '#include "platform/display/ddraw_testing.h"', None),
    ("tests/platform/bad_sdl.cpp", "#include <SDL.h>", "only src/platform/ names SDL"),
    ("tests/shell/bad_sdl.cpp", "#include <SDL2/SDL.h>", "only src/platform/ names SDL"),
]


def run(root):
    done = subprocess.run([sys.executable, SCRIPT, root], capture_output=True, text=True)
    return done.returncode, done.stdout.splitlines()


class PlantedIncludes(unittest.TestCase):
    def test_each_forbidden_include_is_named_with_its_line(self):
        with tempfile.TemporaryDirectory() as root:
            for path, include, _ in CASES:
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    # Two lines before the include, so the line number is checked.
                    f.write("// planted\n\n" + include + "\n")
            code, lines = run(root)
            self.assertEqual(code, 1)
            for path, include, why in CASES:
                with self.subTest(path=path):
                    named = [l for l in lines if l.startswith(f"{path}:3: {include}: ")]
                    if why is None:
                        self.assertEqual(named, [])
                    else:
                        self.assertEqual(len(named), 1, lines)
                        self.assertIn(why, named[0])
            self.assertEqual(len(lines), sum(1 for c in CASES if c[2] is not None), lines)

    def test_a_tree_that_keeps_the_rules_passes_silently(self):
        with tempfile.TemporaryDirectory() as root:
            for path, include, why in CASES:
                if why is not None:
                    continue
                os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
                with open(os.path.join(root, path), "w") as f:
                    f.write(include + "\n")
            self.assertEqual(run(root), (0, []))

    def test_an_include_inside_a_comment_is_no_include(self):
        with tempfile.TemporaryDirectory() as root:
            os.makedirs(os.path.join(root, "src/core"))
            with open(os.path.join(root, "src/core/x.cpp"), "w") as f:
                f.write('// #include "shell/entry.h" would make core depend on the shell\n')
            self.assertEqual(run(root), (0, []))


if __name__ == "__main__":
    unittest.main()
