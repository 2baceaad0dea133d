#!/usr/bin/env python3
"""What each test of a build costs: runs the build's CTest tests JOBS at a time,
costliest first as CTest orders a run without timings (COST, then the order of
definition), each with its properties' command, folder and environment (and
what tests/CMakeLists.txt's include file sets for every test), and lists each
test's wall time and CPU time (its whole process tree's, user and system, as
wait4 reports it), the costliest CPU first.

  scripts/test_costs.py BUILD_DIR [-j JOBS] [-L LABEL] [-R REGEX] [-o OUT.tsv] [--top N]

Pin it to cores as a machine of that size would run the tests (taskset -c 0,1
... -j 2). The table goes to OUT.tsv (default: BUILD_DIR/test_costs.tsv), each
test's output to OUT.tsv.logs/; the top N (default 30) are printed, then the
totals. A test fails as CTest would fail it (exit status, PASS_REGULAR_EXPRESSION,
SKIP_RETURN_CODE, SKIP_REGULAR_EXPRESSION, TIMEOUT); failures are named and
the exit status is 1."""

import argparse
import json
import os
import re
import signal
import subprocess
import sys
import threading
import time


def load_tests(build, label, regex):
    listing = json.loads(subprocess.check_output(["ctest", "--test-dir", build, "--show-only=json-v1"]))
    files = listing["backtraceGraph"]["files"]
    nodes = listing["backtraceGraph"]["nodes"]
    source_root = None
    with open(os.path.join(build, "CMakeCache.txt")) as cache:
        for line in cache:
            if line.startswith("CMAKE_HOME_DIRECTORY:"):
                source_root = line.split("=", 1)[1].strip()
    environment = dict(os.environ)
    include = os.path.join(build, "tests", "test_environment.cmake")
    if os.path.exists(include):
        with open(include) as f:
            for m in re.finditer(r'set\(ENV\{(\w+)\} "([^"]*)"\)', f.read()):
                environment[m.group(1)] = m.group(2)
        if "Q7_TEST_CACHE" in environment:
            os.makedirs(environment["Q7_TEST_CACHE"], exist_ok=True)
    tests = []
    for index, test in enumerate(listing["tests"]):
        props = {p["name"]: p["value"] for p in test.get("properties", [])}
        labels = props.get("LABELS", [])
        if (label and label not in labels) or (regex and not re.search(regex, test["name"])):
            continue
        if "command" not in test or props.get("DISABLED"):
            continue
        folder = props.get("WORKING_DIRECTORY")
        if not folder:  # CTest's default: the test's folder in the build tree
            folder = os.path.dirname(files[nodes[test["backtrace"]]["file"]]).replace(source_root, build, 1)
        env = dict(environment)
        for pair in props.get("ENVIRONMENT", []):
            name, value = pair.split("=", 1)
            env[name] = value
        tests.append({"index": index, "name": test["name"], "command": test["command"], "folder": folder, "env": env,
                      "labels": ",".join(labels), "cost": float(props.get("COST", 0)),
                      "timeout": float(props.get("TIMEOUT", 1500)), "pass": props.get("PASS_REGULAR_EXPRESSION"),
                      "skip": props.get("SKIP_REGULAR_EXPRESSION"), "skip_code": props.get("SKIP_RETURN_CODE")})
    tests.sort(key=lambda t: (-t["cost"], t["index"]))
    return tests


def run(test, logs, start):
    log = os.path.join(logs, re.sub(r"[^A-Za-z0-9_.-]", "_", test["name"])[:150] + ".log")
    with open(log, "wb") as out:
        began = time.monotonic()
        process = subprocess.Popen(test["command"], cwd=test["folder"], env=test["env"], stdout=out,
                                   stderr=subprocess.STDOUT, start_new_session=True)
        timed_out = []
        timer = threading.Timer(test["timeout"], lambda: (timed_out.append(1), os.killpg(process.pid, signal.SIGKILL)))
        timer.start()
        _, status, usage = os.wait4(process.pid, 0)
        timer.cancel()
        process.returncode = os.waitstatus_to_exitcode(status)
        wall = time.monotonic() - began
    with open(log, "rb") as f:
        text = f.read().decode("utf-8", "replace")
    code = process.returncode
    if timed_out:
        verdict = "timeout"
    elif test["skip_code"] is not None and code == int(test["skip_code"]):
        verdict = "skipped"
    elif test["skip"] and any(re.search(p, text) for p in test["skip"]):
        verdict = "skipped"
    elif test["pass"]:
        verdict = "passed" if any(re.search(p, text) for p in test["pass"]) else "failed"
    else:
        verdict = "passed" if code == 0 else "failed"
    return {"name": test["name"], "labels": test["labels"], "wall": wall, "user": usage.ru_utime,
            "system": usage.ru_stime, "started": began - start, "verdict": verdict, "code": code}


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("build")
    parser.add_argument("-j", type=int, default=2, dest="jobs")
    parser.add_argument("-L", dest="label")
    parser.add_argument("-R", dest="regex")
    parser.add_argument("-o", dest="out")
    parser.add_argument("--top", type=int, default=30)
    args = parser.parse_args()
    build = os.path.abspath(args.build)
    out_path = args.out or os.path.join(build, "test_costs.tsv")
    logs = out_path + ".logs"
    os.makedirs(logs, exist_ok=True)
    queue = load_tests(build, args.label, args.regex)
    results = []
    lock = threading.Lock()
    start = time.monotonic()

    def worker():
        while True:
            with lock:
                if not queue:
                    return
                test = queue.pop(0)
            result = run(test, logs, start)
            with lock:
                results.append(result)
                if result["verdict"] in ("failed", "timeout"):
                    print(f"{result['verdict']}: {result['name']} (exit status {result['code']})", flush=True)

    workers = [threading.Thread(target=worker) for _ in range(max(1, args.jobs))]
    for w in workers:
        w.start()
    for w in workers:
        w.join()
    wall = time.monotonic() - start
    results.sort(key=lambda r: -(r["user"] + r["system"]))
    with open(out_path, "w") as out:
        out.write("name\tlabels\twall_s\tcpu_s\tuser_s\tsystem_s\tstarted_s\tverdict\n")
        for r in results:
            out.write(f"{r['name']}\t{r['labels']}\t{r['wall']:.2f}\t{r['user'] + r['system']:.2f}\t{r['user']:.2f}\t"
                      f"{r['system']:.2f}\t{r['started']:.1f}\t{r['verdict']}\n")
    print(f"{'test':64} {'labels':11} {'wall s':>8} {'cpu s':>8}")
    for r in results[:args.top]:
        print(f"{r['name'][:64]:64} {r['labels'][:11]:11} {r['wall']:8.1f} {r['user'] + r['system']:8.1f}")
    cpu = sum(r["user"] + r["system"] for r in results)
    failed = [r for r in results if r["verdict"] in ("failed", "timeout")]
    print(f"{len(results)} tests, {len(failed)} failed: {wall:.1f} s wall with {args.jobs} jobs, {cpu:.1f} s CPU "
          f"({sum(r['wall'] for r in results):.1f} s of test wall); the table is {out_path}")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
