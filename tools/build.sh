#!/usr/bin/env bash
# build.sh FOLDER [cmake options...]: configures once and builds in parallel.
set -euo pipefail
folder=$1
shift
if [ ! -f "$folder/CMakeCache.txt" ]; then
  cmake -S . -B "$folder" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
fi
cmake --build "$folder" --parallel "$(nproc)"
