#!/usr/bin/env python3
"""Checks that the program's targets keep to their layers (cmake/layers.txt).

Reads the target graph CMake writes with --graphviz, the compile database of the build and the
#include lines of the sources, and fails (exit code 1) when
  - a target links or includes a target of a layer below it ("upward" use),
  - targets link or include each other in a cycle,
  - a library or program under src/ or sim/ is not placed in a layer,
  - a target compiles a source outside its folder, or a folder holds two libraries.

  check_layers.py --root REPO --dot targets.dot --compile-commands compile_commands.json
                  [--layers cmake/layers.txt]
"""

import argparse
import json
import os
import re
import shlex
import sys
from collections import defaultdict

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc")
INCLUDE_RE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)
NODE_RE = re.compile(r'^\s*"(node\d+)"\s*\[\s*label\s*=\s*"([^"]*)"\s*,\s*shape\s*=\s*(\w+)')
EDGE_RE = re.compile(r'^\s*"(node\d+)"\s*->\s*"(node\d+)"')
OBJECT_TARGET_RE = re.compile(r"CMakeFiles/([^/]+)\.dir/")
# Folders whose targets sit above every layer (they may use anything) and are not listed.
TOP_FOLDERS = ("tests", "bench", "fuzz")
CHECKED_FOLDERS = ("src", "sim")


class Layers:
    """The declaration: layer order, each target's layer and folder."""

    def __init__(self, text, origin="layers"):
        self.order = []          # layer names, bottom up
        self.layer_of = {}       # target -> layer index
        self.folder_of = {}      # target -> folder (relative, '/'-separated)
        self.errors = []
        current = None
        for number, raw in enumerate(text.splitlines(), 1):
            line = raw.split("#", 1)[0].strip()
            if not line:
                continue
            if line.startswith("[") and line.endswith("]"):
                name = line[1:-1].strip()
                if name in self.order:
                    self.errors.append(f"{origin}:{number}: layer [{name}] declared twice")
                self.order.append(name)
                current = len(self.order) - 1
                continue
            parts = line.split()
            if current is None or len(parts) != 2:
                self.errors.append(f"{origin}:{number}: expected '[layer]' or 'target folder', got '{raw.strip()}'")
                continue
            target, folder = parts
            if target in self.layer_of:
                self.errors.append(f"{origin}:{number}: target {target} placed twice")
            self.layer_of[target] = current
            self.folder_of[target] = folder.strip("/")

    def layer_name(self, target):
        return self.order[self.layer_of[target]]


def read_dot(text):
    """Returns ({target: shape}, [(from, to)]) from CMake's --graphviz output."""
    labels, shapes, edges = {}, {}, []
    for line in text.splitlines():
        m = NODE_RE.match(line)
        if m:
            node, label, shape = m.groups()
            if node.startswith("legend"):
                continue
            labels[node] = label
            shapes[label] = shape
            continue
        m = EDGE_RE.match(line)
        if m:
            edges.append(m.groups())
    return shapes, [(labels[a], labels[b]) for a, b in edges if a in labels and b in labels]


def read_compile_commands(entries, root):
    """Returns {target: [source paths relative to root]} for the sources inside root."""
    sources = defaultdict(list)
    root = os.path.realpath(root)
    for entry in entries:
        output = entry.get("output")
        if not output:
            args = entry.get("arguments") or shlex.split(entry.get("command", ""))
            output = next((args[i + 1] for i, a in enumerate(args[:-1]) if a in ("-o", "/Fo")), "")
        m = OBJECT_TARGET_RE.search(output.replace("\\", "/"))
        if not m:
            continue
        path = entry["file"]
        if not os.path.isabs(path):
            path = os.path.join(entry.get("directory", ""), path)
        path = os.path.realpath(path)
        if os.path.commonpath([root, path]) != root:
            continue  # outside the repository
        rel = os.path.relpath(path, root).replace(os.sep, "/")
        if rel.split("/", 1)[0] not in CHECKED_FOLDERS + TOP_FOLDERS:
            continue  # generated in the build tree
        sources[m.group(1)].append(rel)
    return sources


def owning_folder(path, folders):
    """The longest declared folder that contains path (or None)."""
    best = None
    for folder in folders:
        if path == folder or path.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def find_cycle(nodes, edges):
    """One cycle of the directed graph as a list of nodes (first == last), or None."""
    succ = defaultdict(list)
    for a, b in edges:
        succ[a].append(b)
    colour = dict.fromkeys(nodes, 0)  # 0 unseen, 1 on the path, 2 done
    for start in sorted(nodes):
        if colour[start]:
            continue
        path, stack = [start], [iter(sorted(succ[start]))]
        colour[start] = 1
        while stack:
            nxt = next(stack[-1], None)
            if nxt is None:
                colour[path.pop()] = 2
                stack.pop()
                continue
            if colour.get(nxt, 2) == 1:
                return path[path.index(nxt):] + [nxt]
            if colour.get(nxt, 2) == 0:
                colour[nxt] = 1
                path.append(nxt)
                stack.append(iter(sorted(succ[nxt])))
    return None


def resolve_include(name, including_file, root):
    """The repository file an #include "name" refers to, relative to root (or None)."""
    here = os.path.dirname(including_file)
    for candidate in (os.path.join("src", name), name, os.path.join(here, name)):
        candidate = os.path.normpath(candidate).replace(os.sep, "/")
        if candidate.startswith("../"):
            continue
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    return None


def check(root, layers, shapes, link_edges, sources):
    """Returns (errors, summary) for one build of the repository at root."""
    errors = list(layers.errors)
    folders = set(layers.folder_of.values())
    libraries = {t for t, shape in shapes.items() if shape != "egg"}

    # Every project target is placed, and placed in its own folder.
    project = set()
    for target, files in sorted(sources.items()):
        top = files[0].split("/", 1)[0]
        if target not in layers.layer_of:
            if top in TOP_FOLDERS:
                continue
            errors.append(f"{target} ({files[0]}) is not placed in a layer")
            continue
        project.add(target)
        for f in files:
            owner = owning_folder(f, folders)
            if owner != layers.folder_of[target]:
                errors.append(f"{target} compiles {f}, which is outside its folder {layers.folder_of[target]}/"
                              + (f" (in {owner}/)" if owner else ""))
    project |= {t for t in layers.layer_of if t in shapes}
    by_folder = defaultdict(list)
    for target in sorted(project):
        if target in libraries and target in sources:
            by_folder[layers.folder_of[target]].append(target)
    for folder, targets in sorted(by_folder.items()):
        if len(targets) > 1:
            errors.append(f"folder {folder}/ holds several libraries: {', '.join(targets)}")

    # Which target each file of the checked folders belongs to: the library of its folder, or
    # the program of its folder when the folder has no library.
    folder_target = {}
    for target in sorted(project, key=lambda t: (t not in libraries, t)):
        folder_target.setdefault(layers.folder_of[target], target)

    include_edges = defaultdict(list)  # (from, to) -> examples
    for top in CHECKED_FOLDERS:
        for base, dirs, files in os.walk(os.path.join(root, top)):
            dirs.sort()
            for name in sorted(files):
                if not name.endswith(SOURCE_SUFFIXES):
                    continue
                rel = os.path.relpath(os.path.join(base, name), root).replace(os.sep, "/")
                owner = owning_folder(rel, folder_target)
                if owner is None:
                    continue
                with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as fh:
                    text = fh.read()
                for inc in INCLUDE_RE.findall(text):
                    target_file = resolve_include(inc, rel, root)
                    if target_file is None:
                        continue
                    inc_owner = owning_folder(target_file, folder_target)
                    if inc_owner is None:
                        continue
                    a, b = folder_target[owner], folder_target[inc_owner]
                    if a != b:
                        include_edges[(a, b)].append(f"{rel} includes \"{inc}\"")

    links = {(a, b) for a, b in link_edges if a in project and b in project and a != b}
    for a, b in sorted(links):
        if layers.layer_of[b] > layers.layer_of[a]:
            errors.append(f"upward link: {a} [{layers.layer_name(a)}] -> {b} [{layers.layer_name(b)}]")
    for (a, b), where in sorted(include_edges.items()):
        if layers.layer_of[b] > layers.layer_of[a]:
            errors.append(f"upward include: {a} [{layers.layer_name(a)}] -> {b} [{layers.layer_name(b)}]: {where[0]}")

    all_edges = links | set(include_edges)
    cycle = find_cycle(project, all_edges)
    if cycle:
        steps = []
        for a, b in zip(cycle, cycle[1:]):
            kind = "links" if (a, b) in links else "includes"
            example = f" ({include_edges[(a, b)][0]})" if kind == "includes" else ""
            steps.append(f"{a} {kind} {b}{example}")
        errors.append("cycle: " + "; ".join(steps))

    summary = (f"{len(project)} targets in {len(layers.order)} layers, {len(links)} links and "
               f"{len(include_edges)} include dependencies between them")
    return errors, summary


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", required=True, help="the repository")
    parser.add_argument("--dot", required=True, help="cmake --graphviz output")
    parser.add_argument("--compile-commands", required=True, help="compile_commands.json of the build")
    parser.add_argument("--layers", help="the layer declaration (default: ROOT/cmake/layers.txt)")
    args = parser.parse_args(argv)
    layers_path = args.layers or os.path.join(args.root, "cmake", "layers.txt")
    with open(layers_path, encoding="utf-8") as fh:
        layers = Layers(fh.read(), os.path.relpath(layers_path))
    with open(args.dot, encoding="utf-8") as fh:
        shapes, edges = read_dot(fh.read())
    with open(args.compile_commands, encoding="utf-8") as fh:
        sources = read_compile_commands(json.load(fh), args.root)
    if not shapes:
        print(f"check_layers: no targets in {args.dot}", file=sys.stderr)
        return 1
    errors, summary = check(os.path.realpath(args.root), layers, shapes, edges, sources)
    for e in errors:
        print(f"check_layers: {e}", file=sys.stderr)
    if errors:
        print(f"check_layers: FAILED ({len(errors)} problems; {summary})", file=sys.stderr)
        return 1
    print(f"check_layers: ok ({summary}; no cycle, nothing upward)")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
