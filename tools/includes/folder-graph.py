#!/usr/bin/env python3
"""The include graph between the folders of one source tree, from its `#include "..."` lines.

    tools/includes/folder-graph.py [--root src] [--prefix game] [--order a,b,c] [--check]

Prints one line per folder-to-folder edge with the number of includes behind it, then every cycle
between folders. With --order (lowest first) it also lists each include that points upward, from
a folder to one later in the order; --check makes any upward include or cycle fail (exit status 1).
Files directly in the prefix folder form the folder "." and count as the lowest of all, except the
umbrella files (--umbrella, by name without extension), which form the folder "*" on top of all.
"""

import argparse
import collections
import pathlib
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"')


def FolderOf(relative, umbrella):
    path = pathlib.PurePosixPath(relative)
    if len(path.parts) > 1:
        return path.parts[0]
    return "*" if path.stem in umbrella else "."


def ReadEdges(root, prefix, umbrella):
    base = root / prefix
    edges = collections.defaultdict(list)  # (from, to) -> ["file:line -> include"]
    for path in sorted(base.rglob("*")):
        if path.suffix not in (".hpp", ".cpp", ".h", ".cc"):
            continue
        source = FolderOf(path.relative_to(base).as_posix(), umbrella)
        for number, line in enumerate(path.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match or not match.group(1).startswith(prefix + "/"):
                continue
            target = FolderOf(match.group(1)[len(prefix) + 1:], umbrella)
            if target != source:
                where = f"{path.relative_to(root).as_posix()}:{number}"
                edges[(source, target)].append(f"{where} -> {match.group(1)}")
    return edges


def Cycles(edges):
    """The strongly connected groups of more than one folder (Tarjan)."""
    graph = collections.defaultdict(set)
    for source, target in edges:
        graph[source].add(target)
        graph.setdefault(target, set())
    index, low, stack, onStack, groups = {}, {}, [], set(), []

    def Visit(node):
        index[node] = low[node] = len(index)
        stack.append(node)
        onStack.add(node)
        for nextNode in sorted(graph[node]):
            if nextNode not in index:
                Visit(nextNode)
                low[node] = min(low[node], low[nextNode])
            elif nextNode in onStack:
                low[node] = min(low[node], index[nextNode])
        if low[node] == index[node]:
            group = []
            while True:
                member = stack.pop()
                onStack.discard(member)
                group.append(member)
                if member == node:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for node in sorted(graph):
        if node not in index:
            Visit(node)
    return groups


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=str(pathlib.Path(__file__).resolve().parents[2] / "src"))
    parser.add_argument("--prefix", default="game")
    parser.add_argument("--umbrella", default="GameRegistration", help="top files of the prefix folder, comma-separated")
    parser.add_argument("--order", default="", help="folders, lowest first")
    parser.add_argument("--check", action="store_true", help="fail on an upward include or a cycle")
    args = parser.parse_args()

    edges = ReadEdges(pathlib.Path(args.root), args.prefix, set(filter(None, args.umbrella.split(","))))
    for (source, target), lines in sorted(edges.items()):
        print(f"{source} -> {target}: {len(lines)}")
    failed = False
    for group in Cycles(edges):
        print("cycle: " + " ".join(group))
        failed = True
    if args.order:
        rank = {name: at for at, name in enumerate(["."] + args.order.split(",") + ["*"])}
        for (source, target), lines in sorted(edges.items()):
            if source not in rank or target not in rank:
                print(f"not in the order: {source} -> {target}")
                failed = True
            elif rank[target] > rank[source]:
                failed = True
                for line in lines:
                    print("upward: " + line)
    return 1 if failed and args.check else 0


if __name__ == "__main__":
    sys.exit(main())
