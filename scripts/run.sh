#!/usr/bin/env bash
# Installs what is missing, builds, and starts the server on the embedded database.
# On the first start the production and sandbox databases are created with demo data.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh --target zorv
exec build/zorv --demo "$@"
