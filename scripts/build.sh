#!/usr/bin/env bash
# Configures and builds into build/ (warnings are errors: the tree must build clean).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZORV_WERROR=ON >/dev/null
cmake --build build -j"$(nproc)" "$@"
