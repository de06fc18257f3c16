#!/usr/bin/env python3
"""What the game writes when a developer runs it from the checkout (its log and
its screenshots) is ignored by git, and the project's own files are not."""

import os
import shutil
import subprocess
import unittest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def ignored(name):
    result = subprocess.run(["git", "-C", ROOT, "check-ignore", "-q", "--no-index", name])
    return result.returncode == 0


@unittest.skipUnless(shutil.which("git") and os.path.exists(os.path.join(ROOT, ".git")), "not a git checkout")
class IgnoredFiles(unittest.TestCase):
    def test_the_games_own_output_is_ignored(self):
        for name in ["debug.log", "PIC_0001.BMP", "PIC_9999.BMP", "build/tavren", "build-fuzz/crashes/x"]:
            with self.subTest(name=name):
                self.assertTrue(ignored(name))

    def test_the_projects_files_are_not(self):
        for name in ["README.md", "src/core/debuglog.cpp", "tests/fuzz/README.md", "docs/debug.log.md", "PIC_1.BMP"]:
            with self.subTest(name=name):
                self.assertFalse(ignored(name))


if __name__ == "__main__":
    unittest.main()
