#!/usr/bin/env bash
# build.sh FOLDER [cmake options...]: configures and builds in parallel. Configuring a folder
# that is already configured takes a moment and changes nothing, and it mends a folder whose
# first configure failed or was cut short, which would otherwise have no build files.
set -euo pipefail
folder=$1
shift
cmake -S . -B "$folder" "$@" >/dev/null
cmake --build "$folder" --parallel "$(nproc)"
