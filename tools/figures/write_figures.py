#!/usr/bin/env python3
"""Writes docs/figures.md, the last runs' figures, from the tools' own output, so that no figure is kept by hand.

Reads build/bench/summary.json (scripts/bench), build/bench/web.json (scripts/bench --web),
build/soak/report.json (scripts/soak) and build/soak/web.json (scripts/soak --web) where they exist, and replaces
what stands between <!-- figures:begin --> and <!-- figures:end --> in docs/figures.md. Each table says when its run was;
a report that is not under build/ keeps the figures its last run wrote.
"""
import datetime
import json
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
BEGIN, END = "<!-- figures:begin -->", "<!-- figures:end -->"


def when(path):
    t = datetime.datetime.fromtimestamp(os.path.getmtime(path), datetime.timezone.utc)
    return t.strftime("%Y-%m-%d %H:%M UTC")


def load(rel):
    path = os.path.join(ROOT, rel)
    if not os.path.exists(path):
        return None, None
    with open(path) as f:
        return json.load(f), when(path)


def number(v):
    if isinstance(v, bool):
        return "yes" if v else "no"
    if isinstance(v, int) or (isinstance(v, float) and v.is_integer() and abs(v) >= 1e4):
        return f"{int(v):,}".replace(",", " ")
    if isinstance(v, float):
        return f"{v:.4g}" if abs(v) < 1e4 else f"{v:.0f}"
    return str(v)


def targets_table(targets):
    rows = ["| figure | measured | limit | met |", "|---|---|---|---|"]
    for t in targets:
        rows.append(f"| `{t['name']}` | {number(t['value'])} | {number(t['limit'])} | {'yes' if t['met'] else '**no**'} |")
    return rows


def bench_section(summary, date):
    out = [f"`scripts/bench`, run {date} (build/bench/summary.json):", ""]
    out += targets_table(summary.get("targets", []))
    scenes = summary.get("scenes", [])
    if scenes:
        keys = [k for k in ("frame_ms_median", "frame_ms_p99", "baseline_ms_median", "ratio", "texture_mb") if k in scenes[0]]
        out += ["", "| scene | size | " + " | ".join(f"`{k}`" for k in keys) + " |", "|---|---|" + "---|" * len(keys)]
        for s in scenes:
            out.append(f"| {s['name']} | {s['size']} | " + " | ".join(number(s.get(k, "")) for k in keys) + " |")
    return out


def flat_section(title, data, date):
    out = [f"{title}, run {date}:", "", "| figure | value |", "|---|---|"]
    for k, v in data.items():
        if isinstance(v, (int, float, str, bool)):
            out.append(f"| `{k}` | {number(v)} |")
    return out


# Each section's first line starts with its command, as the sections below write it.
SECTIONS = [
    ("`scripts/bench`,", "build/bench/summary.json", lambda d, date: bench_section(d, date)),
    ("`scripts/bench --web`", "build/bench/web.json",
     lambda d, date: flat_section("`scripts/bench --web` (build/bench/web.json)", d, date)),
    ("`scripts/soak`", "build/soak/report.json",
     lambda d, date: flat_section("`scripts/soak` (build/soak/report.json)", d, date)),
    ("`scripts/soak --web`", "build/soak/web.json",
     lambda d, date: flat_section("`scripts/soak --web` (build/soak/web.json)", d, date)),
]


def old_sections(block):
    """The sections the page has now, by their first line's command."""
    found, current = {}, None
    for line in block.strip("\n").split("\n"):
        starts = [k for k, _, _ in SECTIONS if line.startswith(k + " ") or line.startswith(k)]
        if starts and line.startswith("`scripts/"):
            current = max(starts, key=len)
            found[current] = []
        if current:
            found[current].append(line)
    return {k: "\n".join(v).strip("\n").split("\n") for k, v in found.items()}


def main():
    readme = os.path.join(ROOT, "docs", "figures.md")
    with open(readme) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"write_figures: docs/figures.md has no {BEGIN} ... {END} section")
    head, rest = text.split(BEGIN, 1)
    block, tail = rest.split(END, 1)
    kept = old_sections(block)
    parts, written = [], []
    for key, rel, section in SECTIONS:
        data, date = load(rel)
        if data:
            parts += section(data, date) + [""]
            written.append(rel)
        elif key in kept:
            parts += kept[key] + [""]
    if not written:
        sys.exit("write_figures: no bench or soak output under build/; run scripts/bench or scripts/soak first")
    with open(readme, "w") as f:
        f.write(head + BEGIN + "\n" + "\n".join(parts).rstrip() + "\n" + END + tail)
    print("docs/figures.md: figures written from", ", ".join(written))


if __name__ == "__main__":
    main()
