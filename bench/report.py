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


def hyperfine_times(results, pattern):
    program, baseline = [], []
    for path in sorted(results.glob(pattern)):
        for r in json.loads(path.read_text())["results"]:
            (program if r["command"] == "quorvane" else baseline).extend(
                t * 1000 for t in r["times"])
    return program, baseline


def launcher_reports(results, prefix):
    """exec → first paint and first paint → exit, in ms, from the launcher's --report lines."""
    paint, exit_ = {}, {}
    for name in ("quorvane", "baseline"):
        path = results / f"{prefix}-{name}.txt"
        lines = [line.split() for line in path.read_text().splitlines()
                 if line.strip()] if path.exists() else []
        paint[name] = [float(p) for p, _ in lines]
        exit_[name] = [float(e) - float(p) for p, e in lines]
    return paint, exit_


def ratio_row(table, figure, where, program, baseline, fmt, target, limit):
    """A row whose figure is the ratio of the program's median to the baseline's."""
    if not program or not baseline:
        table.failed(figure, where, "no runs", target)
        return
    ratio = med(program) / med(baseline)
    table.row(figure, where, spread(program, fmt), spread(baseline, fmt),
              f"{ratio:.2f}× (of medians)", target,
              verdict(ratio, limit) if limit else "for information")


def startup(results, table):
    where = "Xvfb + openbox"
    status = status_of(results, "startup")
    if status != "ok":
        table.failed("Start-up", where, status, "≤ 1.05×")
        return
    paint, exit_ = launcher_reports(results, "paint")
    ratio_row(table, "Start-up: exec → first paint", where, paint["quorvane"],
              paint["baseline"], "{:.1f} ms", "≤ 1.05×", 1.05)
    program, baseline = hyperfine_times(results, "startup-round*.json")
    ratio_row(table, "(Start-up: exec → first paint → closed → process end, wall)", where,
              program, baseline, "{:.1f} ms", "—", None)
    rss = {}
    for name in ("quorvane", "baseline"):
        path = results / f"rss-{name}.txt"
        rss[name] = [int(x) / 1024 for x in path.read_text().split()] if path.exists() else []
    ratio_row(table, "Start-up: peak RSS (painted, then closed; whole process)", where,
              rss["quorvane"], rss["baseline"], "{:.1f} MiB", "≤ 1.03×", 1.03)
    program, baseline = hyperfine_times(results, "startup-slow-round*.json")
    ratio_row(table, "Start-up on a disk whose syncs take 25 ms: exec → first paint → closed → "
              "process end (wall)", where, program, baseline, "{:.1f} ms", "≤ 1.1×", 1.1)
    paint, exit_ = launcher_reports(results, "paint-slow")
    ratio_row(table, "(Same disk: exec → first paint)", where, paint["quorvane"],
              paint["baseline"], "{:.1f} ms", "—", None)
    ratio_row(table, "(Same disk: close request → process end)", where, exit_["quorvane"],
              exit_["baseline"], "{:.1f} ms", "—", None)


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


MANY_FIGURES = {"many_windows": "program", "many_windows_bare": "per_turn",
                "many_windows_bare_all": "at_once"}


def many(results, table):
    where = "Xvfb"
    status = status_of(results, "many")
    runs = {}
    for r in json_lines(results / "many.json"):
        side = MANY_FIGURES.get(r.get("figure"))
        if side:
            runs.setdefault(int(r["count"]), {}).setdefault(side, []).append(r)
    if not runs:
        table.failed("Many windows", where, status, "—")
        return
    if status != "ok":
        table.notes.append(f"Many-window runs: {status}; the rows use the runs that finished.")
    per_window = {}
    for count in sorted(runs):
        sides = runs[count]
        if not all(sides.get(s) for s in ("program", "per_turn", "at_once")):
            table.failed(f"{count} windows", where, "a side has no runs", "—")
            continue
        per_window[count] = many_rows(table, where, count, sides)
    if 100 in per_window and 1000 in per_window:
        growth = per_window[1000] / per_window[100]
        table.row("Opening cost per window: growth from 100 to 1000 windows", where,
                  f"{per_window[100]:.2f} → {per_window[1000]:.2f} ms", "—",
                  f"{growth:.2f}×", "≤ 1.1×", verdict(growth, 1.1))


def field(rs, key, scale=1.0):
    return [r[key] * scale for r in rs]


def many_rows(table, where, count, sides):
    """The rows for one window count; gives the program's median opening cost per window."""
    program, per_turn, at_once = sides["program"], sides["per_turn"], sides["at_once"]
    bare = per_turn + at_once
    last = count == 1000
    each = lambda rs: field(rs, "open_ms", 1.0 / count)
    cost = each(program)
    r_turn = med(cost) / med(each(per_turn))
    r_once = med(cost) / med(each(at_once))
    table.row(f"Opening {count} at once (menu commands; until all painted, focus in their "
              "lists, one active): cost per window, vs bare built one per event-loop turn / "
              "all in one go",
              where, spread(cost, "{:.2f} ms"),
              f"{spread(each(per_turn), '{:.2f} ms')} / {spread(each(at_once), '{:.2f} ms')}",
              f"{r_turn:.2f}× / {r_once:.2f}× (of medians)",
              "≤ 1.2× all in one go" if last else "—",
              verdict(r_once, 1.2) if last else "for information")
    stall = field(program, "opening_latency_max_ms")
    table.row(f"Longest GUI stall while {count} menu commands arrive at once (frame input "
              "latency max; median of runs), vs the bare sides", where,
              spread(stall, "{:.1f} ms"),
              f"{spread(field(per_turn, 'opening_latency_max_ms'), '{:.1f} ms')} / "
              f"{spread(field(at_once, 'opening_latency_max_ms'), '{:.1f} ms')}", "—",
              "< 16 ms" if last else "—",
              (verdict(med(stall), 16, below=True) if last else "for information") +
              f" (worst run {max(stall):.1f} ms)")
    if count == 200:
        ratio_row(table, f"{count} windows open, one thread each: memory per window (RSS delta "
                  f"/ {count}), vs bare one per turn", where,
                  field(program, "bytes_per_window", 1 / 1024),
                  field(per_turn, "bytes_per_window", 1 / 1024), "{:.0f} KiB", "≤ 1.2×", 1.2)
        p99 = field(program, "idle_latency_p99_ms")
        table.row(f"Frame input latency p99 (key press posted → delivered) with {count} open",
                  where, spread(p99, "{:.2f} ms"),
                  spread(field(bare, "idle_latency_p99_ms"), "{:.2f} ms"), "—", "< 16 ms",
                  verdict(max(p99), 16, below=True) + f" (worst run {max(p99):.2f} ms)")
    if count in (200, 500):
        ratio_row(table, f"File > Exit with {count} open, to the end of the process, vs the same "
                  "bare windows closed newest first, then File > Exit", where,
                  field(program, "exit_ms"), field(bare, "exit_ms"), "{:.0f} ms", "≤ 1.5×",
                  1.5)
    return med(cost)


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
                  "hand-edited file changed on disk since the last call (vs the file read in "
                  "one call + one durable atomic write)", where,
                  spread(p, "{:.2f} ms"), spread(b, "{:.2f} ms"),
                  f"{ratio:.2f}× (of medians)", "≤ 1.5×", verdict(ratio, 1.5))
    o = runs.get("OpenSettings/10000", [])
    b = runs.get("ReadAndParse_Sectors/10000", [])
    if o and b:
        ratio = med(o) / med(b)
        table.row("OpenSettings, 10000 entry keys, a file not read since it changed (vs one "
                  "read + one parse into key/value views)", where,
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
