#!/usr/bin/env bash
# Installs everything the build, the server and the tests need on a fresh Debian machine.
# Idempotent: when every package is already present it only checks and returns.
set -euo pipefail
cd "$(dirname "$0")/.."

APT_PACKAGES=(
  build-essential cmake pkg-config git
  libsqlite3-dev sqlite3 libpq-dev postgresql postgresql-contrib
  libcpp-httplib-dev nlohmann-json3-dev libxlsxwriter-dev
  libssl-dev libcurl4-openssl-dev libargon2-dev zlib1g-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  chromium python3 python3-xlsxwriter unzip
  wamerican libgmp-dev   # the key-word list's source (scripts/make_words.sh); GMP for the wallet tests
  libzip-dev libexpat1-dev libfreexl-dev   # reading uploaded workbooks: .xlsx/.xlsm packages, .xls
  python3-openpyxl python3-xlwt            # the workbook benchmark's baseline; the test .xls's maker
)
# Node.js may come from another source than Debian on this machine; install Debian's only when
# there is none, so its npm does not clash with an installed node.
command -v node >/dev/null 2>&1 || APT_PACKAGES+=(nodejs)
command -v npm >/dev/null 2>&1 || APT_PACKAGES+=(npm)

missing=()
for p in "${APT_PACKAGES[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  SUDO=""
  [ "$(id -u)" -ne 0 ] && SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi

# Browser libraries (htmx) and the browser driver for end-to-end tests, pinned by package-lock.json.
if [ -f package.json ]; then
  if [ ! -d node_modules ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
    echo "setup: npm ci"
    npm ci --no-audit --no-fund --loglevel=error
  fi
fi
