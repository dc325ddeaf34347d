#!/usr/bin/env python3
"""The layering check on small fixture repositories: it passes a clean graph and names each fault."""

import json
import os
import subprocess
import sys
import tempfile
import unittest

CHECKER = os.environ.get("GRINDLE_CHECK_LAYERS",
                         os.path.join(os.path.dirname(__file__), "..", "..", "scripts", "check_layers.py"))

LAYERS = """
[base]
grindle_a    src/a
[middle]
grindle_b    src/b
grindle_b2   src/b2
[top]
grindle_c    src/c
grindle-c    src/c
"""

# A clean fixture: c uses b, b uses a; b2 uses a; the program grindle-c fronts grindle_c; a test
# links everything.
FILES = {
    "src/a/a.h": "#pragma once\n",
    "src/a/a.cpp": '#include "a/a.h"\n#include <vector>\n',
    "src/b/b.h": '#pragma once\n#include "a/a.h"\n',
    "src/b/b.cpp": '#include "b/b.h"\n',
    "src/b2/b2.h": "#pragma once\n",
    "src/b2/b2.cpp": '#include "b2/b2.h"\n#include "a/a.h"\n',
    "src/c/c.h": '#pragma once\n#include "b/b.h"\n',
    "src/c/c.cpp": '#include "c/c.h"\n#include "c.h"\n',
    "src/c/main.cpp": '#include "c/c.h"\n',
    "tests/c/c_test.cpp": '#include "c/c.h"\n',
}
TARGETS = {
    "grindle_a": ("octagon", ["src/a/a.cpp"]),
    "grindle_b": ("octagon", ["src/b/b.cpp"]),
    "grindle_b2": ("octagon", ["src/b2/b2.cpp"]),
    "grindle_c": ("octagon", ["src/c/c.cpp"]),
    "grindle-c": ("egg", ["src/c/main.cpp"]),
    "c_tests": ("egg", ["tests/c/c_test.cpp"]),
    "fmt::fmt": ("doubleoctagon", []),
}
LINKS = [("grindle_b", "grindle_a"), ("grindle_b2", "grindle_a"), ("grindle_c", "grindle_b"),
         ("grindle_c", "fmt::fmt"), ("grindle-c", "grindle_c"), ("c_tests", "grindle_c"),
         ("c_tests", "grindle_b2")]


def dot_text(targets, links):
    names = sorted(targets)
    node = {n: f"node{i}" for i, n in enumerate(names)}
    lines = ['digraph "fixture" {', "subgraph clusterLegend {",
             '  legendNode0 [ label = "Executable", shape = egg ];', "}"]
    for n in names:
        lines.append(f'    "{node[n]}" [ label = "{n}", shape = {targets[n][0]} ];')
    for a, b in links:
        lines.append(f'    "{node[a]}" -> "{node[b]}" [ style = dotted ] // {a} -> {b}')
    lines.append("}")
    return "\n".join(lines) + "\n"


class LayeringCheck(unittest.TestCase):
    def run_check(self, files=None, targets=None, links=None, layers=LAYERS):
        """Writes the fixture, runs the checker; returns (exit code, output)."""
        files = FILES if files is None else files
        targets = TARGETS if targets is None else targets
        links = LINKS if links is None else links
        with tempfile.TemporaryDirectory() as root:
            for rel, text in files.items():
                os.makedirs(os.path.dirname(os.path.join(root, rel)), exist_ok=True)
                with open(os.path.join(root, rel), "w", encoding="utf-8") as fh:
                    fh.write(text)
            build = os.path.join(root, "build")
            os.makedirs(build)
            commands = []
            for target, (_, sources) in targets.items():
                for src in sources:
                    folder = os.path.dirname(src)
                    obj = f"{folder}/CMakeFiles/{target}.dir/{os.path.basename(src)}.o"
                    commands.append({"directory": build, "file": os.path.join(root, src),
                                     "command": f"c++ -Isrc -o {obj} -c {os.path.join(root, src)}"})
            # A generated source in the build tree belongs to no folder and is left alone.
            commands.append({"directory": build, "file": os.path.join(build, "gen.cpp"),
                             "output": "src/a/CMakeFiles/grindle_a.dir/gen.cpp.o"})
            # An entry with CMake's newer "output" field.
            commands.append({"directory": build, "file": os.path.join(root, "src/a/a.cpp"),
                             "output": "src/a/CMakeFiles/grindle_a.dir/a.cpp.o"})
            with open(os.path.join(build, "compile_commands.json"), "w", encoding="utf-8") as fh:
                json.dump(commands, fh)
            with open(os.path.join(build, "targets.dot"), "w", encoding="utf-8") as fh:
                fh.write(dot_text(targets, links))
            with open(os.path.join(root, "layers.txt"), "w", encoding="utf-8") as fh:
                fh.write(layers)
            proc = subprocess.run(
                [sys.executable, CHECKER, "--root", root, "--dot", os.path.join(build, "targets.dot"),
                 "--compile-commands", os.path.join(build, "compile_commands.json"),
                 "--layers", os.path.join(root, "layers.txt")],
                capture_output=True, text=True, check=False)
            return proc.returncode, proc.stdout + proc.stderr

    def test_clean_graph_passes(self):
        code, out = self.run_check()
        self.assertEqual(code, 0, out)
        self.assertIn("ok (5 targets in 3 layers", out)
        self.assertIn("no cycle, nothing upward", out)

    def test_each_fault_fails_and_is_named(self):
        def with_file(rel, text):
            return {**FILES, rel: text}

        cases = [
            ("link from a lower layer to a higher one",
             dict(links=LINKS + [("grindle_a", "grindle_b")]),
             ["upward link: grindle_a [base] -> grindle_b [middle]"]),
            ("link cycle inside one layer",
             dict(links=LINKS + [("grindle_b", "grindle_b2"), ("grindle_b2", "grindle_b")]),
             ["cycle: grindle_b links grindle_b2; grindle_b2 links grindle_b"]),
            ("include of a higher layer's header without a link",
             dict(files=with_file("src/a/a.cpp", '#include "a/a.h"\n#include "c/c.h"\n')),
             ["upward include: grindle_a [base] -> grindle_c [top]: src/a/a.cpp includes \"c/c.h\""]),
            ("include cycle inside one layer, from headers",
             dict(files={**with_file("src/b/b.h", '#pragma once\n#include "b2/b2.h"\n'),
                         "src/b2/b2.h": '#pragma once\n#include "b/b.h"\n'}),
             ["cycle: grindle_b includes grindle_b2 (src/b/b.h includes \"b2/b2.h\"); "
              "grindle_b2 includes grindle_b (src/b2/b2.h includes \"b/b.h\")"]),
            ("a library that has no layer",
             dict(files=with_file("src/d/d.cpp", "\n"),
                  targets={**TARGETS, "grindle_d": ("octagon", ["src/d/d.cpp"])}),
             ["grindle_d (src/d/d.cpp) is not placed in a layer"]),
            ("a source outside its target's folder",
             dict(files=with_file("src/b/extra.cpp", "\n"),
                  targets={**TARGETS, "grindle_a": ("octagon", ["src/a/a.cpp", "src/b/extra.cpp"])}),
             ["grindle_a compiles src/b/extra.cpp, which is outside its folder src/a/ (in src/b/)"]),
            ("two libraries in one folder",
             dict(layers=LAYERS.replace("grindle_b2   src/b2", "grindle_b2   src/b"),
                  files=with_file("src/b/b2.cpp", "\n"),
                  targets={**TARGETS, "grindle_b2": ("octagon", ["src/b/b2.cpp"])}),
             ["folder src/b/ holds several libraries: grindle_b, grindle_b2"]),
            ("a malformed declaration",
             dict(layers=LAYERS + "grindle_e\n"),
             ["expected '[layer]' or 'target folder', got 'grindle_e'"]),
        ]
        for name, kwargs, expected in cases:
            with self.subTest(name):
                code, out = self.run_check(**kwargs)
                self.assertEqual(code, 1, out)
                self.assertIn("FAILED", out)
                for text in expected:
                    self.assertIn(text, out)

    def test_tests_may_use_any_layer(self):
        # The test target links the top layer and includes its header; neither is upward.
        code, out = self.run_check(links=LINKS + [("c_tests", "grindle_a")])
        self.assertEqual(code, 0, out)

    def test_empty_graph_is_an_error(self):
        code, out = self.run_check(targets={}, links=[])
        self.assertEqual(code, 1, out)
        self.assertIn("no targets", out)


if __name__ == "__main__":
    unittest.main(verbosity=2)
