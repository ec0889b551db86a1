#!/usr/bin/env python3
"""Turns the raw results of one bench run (a directory) into the markdown table."""

import json
import statistics
import sys
from pathlib import Path


def med(values):
    return statistics.median(values) if values else float("nan")


def spread(values, fmt):
    if not values:
        return "n/a"
    return f"{fmt.format(med(values))} ({fmt.format(min(values))}–{fmt.format(max(values))})"


def verdict(value, limit, below=False):
    if value != value:  # nan
        return "n/a"
    ok = value < limit if below else value <= limit
    return "met" if ok else "**missed**"


def json_lines(path):
    if not path.exists():
        return []
    return [json.loads(line) for line in path.read_text().splitlines() if line.strip()]


class Table:
    def __init__(self):
        self.rows = []
        self.notes = []

    def row(self, figure, where, program, baseline, ratio, target, result):
        self.rows.append((figure, where, program, baseline, ratio, target, result))

    def failed(self, figure, where, why, target):
        self.rows.append((figure, where, "—", "—", "—", target, f"**failed**: {why}"))

    def render(self):
        head = ("Figure", "Display", "Program: median (min–max)", "Baseline: median (min–max)",
                "Ratio: median (min–max)", "Target", "Result")
        lines = ["| " + " | ".join(head) + " |", "|" + "---|" * len(head)]
        lines += ["| " + " | ".join(r) + " |" for r in self.rows]
        if self.notes:
            lines.append("")
            lines += [f"- {n}" for n in self.notes]
        return "\n".join(lines)


def status_of(results, stage):
    path = results / f"{stage}.status"
    return path.read_text().strip() if path.exists() else "not run"


def startup(results, table):
    where = "Xvfb + openbox"
    status = status_of(results, "startup")
    program, baseline = [], []
    for path in sorted(results.glob("startup-round*.json")):
        for r in json.loads(path.read_text())["results"]:
            (program if r["command"] == "quorvane" else baseline).extend(
                t * 1000 for t in r["times"])
    if status != "ok" or not program or not baseline:
        table.failed("Start-up to first paint, then closed (whole process, wall)", where,
                     status, "≤ 1.15×")
    else:
        ratio = med(program) / med(baseline)
        table.row("Start-up to first paint, then closed (whole process, wall)", where,
                  spread(program, "{:.1f} ms"), spread(baseline, "{:.1f} ms"),
                  f"{ratio:.2f}× (of medians)", "≤ 1.15×", verdict(ratio, 1.15))
    rss = {"quorvane": [], "baseline": []}
    paint = {"quorvane": [], "baseline": []}
    for name in rss:
        path = results / f"rss-{name}.txt"
        if path.exists():
            rss[name] = [int(x) / 1024 for x in path.read_text().split()]
        path = results / f"paint-{name}.txt"
        if path.exists():
            paint[name] = [float(line.split()[0]) for line in path.read_text().splitlines()
                           if line.strip()]
    if rss["quorvane"] and rss["baseline"]:
        ratio = med(rss["quorvane"]) / med(rss["baseline"])
        table.row("Start-up: peak RSS (whole process)", where,
                  spread(rss["quorvane"], "{:.1f} MiB"), spread(rss["baseline"], "{:.1f} MiB"),
                  f"{ratio:.2f}× (of medians)", "≤ 1.10×", verdict(ratio, 1.10))
    else:
        table.failed("Start-up: peak RSS (whole process)", where, status, "≤ 1.10×")
    if paint["quorvane"] and paint["baseline"]:
        ratio = med(paint["quorvane"]) / med(paint["baseline"])
        table.row("(Start-up: exec to first paint only)", where,
                  spread(paint["quorvane"], "{:.1f} ms"), spread(paint["baseline"], "{:.1f} ms"),
                  f"{ratio:.2f}× (of medians)", "—", "for information")


def menu(results, table):
    where = "Xvfb + openbox"
    figure = "Menu choice → tabs window shown, focus in its list"
    runs = [r for r in json_lines(results / "menu.json") if r.get("figure") == "menu_choice"]
    if status_of(results, "menu") != "ok" or not runs:
        table.failed(figure, where, status_of(results, "menu"), "≤ 1.5×")
        return
    r = runs[-1]
    ratio = r["ratio"]
    table.row(figure, where, spread(r["program_ms"], "{:.2f} ms"),
              spread(r["baseline_ms"], "{:.2f} ms"), spread(ratio, "{:.2f}×") + " (per pair)",
              "≤ 1.5×", verdict(med(ratio), 1.5))


def many(results, table):
    where = "Xvfb"
    status = status_of(results, "many")
    lines = json_lines(results / "many.json")
    counts = sorted({int(r["count"]) for r in lines if r.get("figure") == "many_windows"})
    if not counts:
        for figure, target in (("200 windows: memory per window", "≤ 1.2×"),
                               ("Frame input latency p99 while windows open", "< 16 ms"),
                               ("Opening windows vs bare widgets", "≤ 1.2×"),
                               ("Closing the frame with its windows vs bare", "≤ 1.5×")):
            table.failed(figure, where, status, target)
        return
    if status != "ok":
        table.notes.append(f"Many-window runs: {status}; the rows use the runs that finished.")
    for count in counts:
        real = [r for r in lines if r.get("figure") == "many_windows" and r["count"] == count]
        bare = [r for r in lines
                if r.get("figure") == "many_windows_bare" and r["count"] == count]
        if not bare:
            table.failed(f"{count} windows", where, "no baseline runs", "—")
            continue
        many_rows(table, where, count, real, bare)


def many_rows(table, where, count, real, bare):
    if count == 200:
        per_real = [r["bytes_per_window"] / 1024 for r in real]
        per_bare = [r["bytes_per_window"] / 1024 for r in bare]
        ratio = med(per_real) / med(per_bare)
        table.row(f"{count} windows open, one thread each: memory per window (RSS delta / "
                  f"{count})", where, spread(per_real, "{:.0f} KiB"),
                  spread(per_bare, "{:.0f} KiB"), f"{ratio:.2f}× (of medians)", "≤ 1.2×",
                  verdict(ratio, 1.2))
        p99_real = [r["idle_latency_p99_ms"] for r in real]
        p99_bare = [r["idle_latency_p99_ms"] for r in bare]
        worst = max(p99_real)
        table.row(f"Frame input latency p99 (key press posted → delivered) with {count} open",
                  where, spread(p99_real, "{:.2f} ms"), spread(p99_bare, "{:.2f} ms"), "—",
                  "< 16 ms", verdict(worst, 16, below=True) + f" (worst run {worst:.2f} ms)")
    burst_real = [r["opening_latency_p99_ms"] for r in real]
    burst_bare = [r["opening_latency_p99_ms"] for r in bare]
    worst = max(burst_real)
    table.row(f"Frame input latency p99 while {count} windows open at once", where,
              spread(burst_real, "{:.1f} ms"), spread(burst_bare, "{:.1f} ms"), "—", "< 16 ms",
              verdict(med(burst_real), 16, below=True) + f" (worst run {worst:.1f} ms)")
    opened = [r["open_ms"] for r in real]
    open_bare = [r["open_ms"] for r in bare]
    ratio = med(opened) / med(open_bare)
    table.row(f"Opening {count} at once vs bare widgets built one per event-loop turn", where,
              spread(opened, "{:.0f} ms"), spread(open_bare, "{:.0f} ms"),
              f"{ratio:.2f}× (of medians)", "≤ 1.2×", verdict(ratio, 1.2))
    close = [r["close_ms"] for r in real]
    close_bare = [r["close_ms"] for r in bare]
    ratio = med(close) / med(close_bare)
    table.row(f"Closing the frame with {count} open (to Main's return) vs the same bare windows",
              where, spread(close, "{:.0f} ms"), spread(close_bare, "{:.0f} ms"),
              f"{ratio:.2f}× (of medians)", "≤ 1.5×", verdict(ratio, 1.5))


def settings(results, table):
    where = "offscreen"
    path = results / "settings.json"
    if status_of(results, "settings") != "ok" or not path.exists():
        table.failed("Settings file", where, status_of(results, "settings"), "≤ 3×")
        return
    runs = {}
    for b in json.loads(path.read_text())["benchmarks"]:
        if b.get("run_type") != "iteration":
            continue
        name = b["run_name"].replace("/real_time", "")
        runs.setdefault(name, []).append(b["real_time"])
    slope = []
    for size, label in ((10 << 10, "10 KiB"), (100 << 10, "100 KiB"), (1 << 20, "1 MiB")):
        p = runs.get(f"Placement/{size}", [])
        b = runs.get(f"PlainReadWrite/{size}", [])
        if not p or not b:
            continue
        ratio = med(p) / med(b)
        slope.append((size, med(p)))
        table.row(f"SavePlacement + RestorePlacement, moved and resized frame, {label} "
                  "hand-edited file (vs one read + one durable atomic write)", where,
                  spread(p, "{:.2f} ms"), spread(b, "{:.2f} ms"),
                  f"{ratio:.2f}× (of medians)", "≤ 1.5×", verdict(ratio, 1.5))
    o = runs.get("OpenSettings/10000", [])
    b = runs.get("ReadAndParse_Sectors/10000", [])
    if o and b:
        ratio = med(o) / med(b)
        table.row("OpenSettings, 10000 entry keys (vs one read + one parse)", where,
                  spread(o, "{:.2f} ms"), spread(b, "{:.2f} ms"), f"{ratio:.2f}× (of medians)",
                  "≤ 1.5×", verdict(ratio, 1.5))
    full = runs.get("CloseSettings/10000", [])
    empty = runs.get("CloseSettings/0", [])
    if full and empty:
        more = med(full) - med(empty)
        table.row("Exit (CloseSettings) with 10000 entry keys vs with none", where,
                  spread(full, "{:.2f} ms"), spread(empty, "{:.3f} ms"),
                  f"+{more:.2f} ms (of medians)", "≤ +50 ms", verdict(more, 50))
    hostile = runs.get("HostileExit/1", [])
    none = runs.get("HostileExit/0", [])
    plain = runs.get("PlainReadWrite_Hostile", [])
    if hostile and none and plain:
        ratio = (med(hostile) - med(none)) / med(plain)
        table.row("First exit after a hostile 4 MB hand edit (10000 one-field entries, a million "
                  "headers), less the exit without a file (vs one read + one durable atomic write)",
                  where, f"{spread(hostile, '{:.1f} ms')}; none {spread(none, '{:.2f} ms')}",
                  spread(plain, "{:.1f} ms"), f"{ratio:.2f}× (of medians)", "≤ 1.5×",
                  verdict(ratio, 1.5))
    if len(slope) == 3:
        (s0, t0), (s1, t1), (s2, t2) = slope
        low = (t1 - t0) / ((s1 - s0) / (1 << 20))
        high = (t2 - t1) / ((s2 - s1) / (1 << 20))
        table.row("(Placement cost against file size: slope 10→100 KiB, 100 KiB→1 MiB)", where,
                  f"{low:.1f} ms/MiB, {high:.1f} ms/MiB", "—", "—", "—", "for information")


def peak(results, table):
    where = "offscreen"
    lines = [r for r in json_lines(results / "peak.json") if r.get("figure") == "peak"]
    big = [r["maxrss_kib"] for r in lines if r["file"].endswith("big.ini")]
    tiny = [r["maxrss_kib"] for r in lines if r["file"].endswith("tiny.ini")]
    size = (results / "tmp" / "big.ini").stat().st_size if (results / "tmp" / "big.ini").exists() else 0
    if not big or not tiny or not size:
        table.failed("Peak memory, 100 MB settings file", where, status_of(results, "peak"), "≤ 3×")
        return
    ratio = (med(big) - med(tiny)) * 1024 / size
    table.row("Peak memory, 100 MB settings file of short entries: open, restore, save moved, "
              "close (RSS above a tiny file's / file size)", where,
              spread([b / 1024 for b in big], "{:.0f} MiB"),
              spread([t / 1024 for t in tiny], "{:.0f} MiB"), f"{ratio:.2f}× its size",
              "≤ 3×", verdict(ratio, 3))


def stack(results, table):
    where = "Xvfb + openbox"
    lines = [r for r in json_lines(results / "stack.json") if r.get("figure") == "stack"]
    status = status_of(results, "stack")
    if not lines:
        table.failed("Procedure thread stack used (deepest byte, 25000-byte budget)", where,
                     status, "≤ 25000 B")
        return
    by = {}
    for r in lines:
        by.setdefault(r["procedure"], []).append(r)
    for name, rs in by.items():
        used = [r["used"] for r in rs]
        worst = max(used)
        above = rs[0]["above_probe"]
        table.row(f"Stack used by {name} on its thread (all its actions, then closed)", where,
                  f"{worst:.0f} B (max of {len(used)} runs)",
                  f"+{above:.0f} B above it (thread start, TLS); block {rs[0]['block']:.0f} B",
                  f"{worst / rs[0]['budget'] * 100:.0f}% of budget", "≤ 25000 B",
                  verdict(worst, rs[0]["budget"]))
    if status != "ok":
        table.notes.append(f"Stack runs: {status}.")


def main():
    results = Path(sys.argv[1])
    table = Table()
    startup(results, table)
    menu(results, table)
    many(results, table)
    settings(results, table)
    peak(results, table)
    stack(results, table)
    print(table.render())


if __name__ == "__main__":
    main()
