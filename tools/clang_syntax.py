#!/usr/bin/env python3
"""clang_syntax.py BUILD_FOLDER [JOBS]: compiles every source of the build's
compile_commands.json again with clang++, syntax and semantics only (-fsyntax-only), with
warnings as errors, so that the code stays portable beyond the compiler that builds it. Exits
with 1 when clang rejects a file or warns, naming it."""

import concurrent.futures
import json
import os
import shlex
import shutil
import subprocess
import sys


def clang_command(entry, clang):
    arguments = entry.get("arguments") or shlex.split(entry["command"])
    command = [clang, "-fsyntax-only", "-Werror"]
    skip = False
    for argument in arguments[1:]:
        if skip:
            skip = False
            continue
        # The object file is not made; the sanitizers' and GCC's own options are no concern here.
        if argument in ("-o", "-MF", "-MT", "-MQ"):
            skip = True
            continue
        if argument in ("-c", "-MD", "-MMD") or argument.startswith("-fsanitize"):
            continue
        command.append(argument)
    return command


def main():
    if len(sys.argv) not in (2, 3):
        print(__doc__.strip(), file=sys.stderr)
        return 2
    folder = sys.argv[1]
    jobs = int(sys.argv[2]) if len(sys.argv) == 3 else os.cpu_count() or 1
    clang = shutil.which("clang++")
    if clang is None:
        print("clang_syntax: clang++ is not installed", file=sys.stderr)
        return 1
    with open(os.path.join(folder, "compile_commands.json"), encoding="utf-8") as file:
        entries = json.load(file)

    def check(entry):
        result = subprocess.run(clang_command(entry, clang), cwd=entry["directory"],
                                capture_output=True, text=True)
        return entry["file"], result.returncode, result.stderr

    failed = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=jobs) as pool:
        for source, code, errors in pool.map(check, entries):
            if code != 0:
                failed.append(source)
                sys.stderr.write(errors)
    for source in failed:
        print(f"clang rejects {source}", file=sys.stderr)
    print(f"clang: {len(entries) - len(failed)} of {len(entries)} sources pass")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
