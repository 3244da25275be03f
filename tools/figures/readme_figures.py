#!/usr/bin/env python3
"""Writes the README's "last run" figures from the tools' own output, so that no figure is kept by hand.

Reads build/bench/summary.json (scripts/bench), build/bench/web.json (scripts/bench --web) and
build/soak/report.json (scripts/soak) where they exist, and replaces what stands between
<!-- figures:begin --> and <!-- figures:end --> in README.md. Each table says when its run was.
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


def main():
    parts = []
    summary, date = load("build/bench/summary.json")
    if summary:
        parts += bench_section(summary, date) + [""]
    web, date = load("build/bench/web.json")
    if web:
        parts += flat_section("`scripts/bench --web` (build/bench/web.json)", web, date) + [""]
    soak, date = load("build/soak/report.json")
    if soak:
        parts += flat_section("`scripts/soak` (build/soak/report.json)", soak, date) + [""]
    if not parts:
        sys.exit("readme_figures: no bench or soak output under build/; run scripts/bench or scripts/soak first")
    readme = os.path.join(ROOT, "README.md")
    with open(readme) as f:
        text = f.read()
    if BEGIN not in text or END not in text:
        sys.exit(f"readme_figures: README.md has no {BEGIN} ... {END} section")
    head, rest = text.split(BEGIN, 1)
    _, tail = rest.split(END, 1)
    with open(readme, "w") as f:
        f.write(head + BEGIN + "\n" + "\n".join(parts).rstrip() + "\n" + END + tail)
    print("README.md: figures written from", ", ".join(p for p, d in (("bench", summary), ("web", web), ("soak", soak)) if d))


if __name__ == "__main__":
    main()
