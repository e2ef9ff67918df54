#!/usr/bin/env bash
# Installs what is missing, builds, and runs the whole suite twice: on SQLite, then on a
# throw-away PostgreSQL cluster that this script starts and stops itself.
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)

scripts/setup.sh
scripts/build.sh

JOBS=$(nproc)
summary=()
status=0

run_suite() {   # $1 = label; environment selects the backend
  local log="$ROOT/build/ctest-$1.log"
  echo "=== tests on $1 ==="
  set +e
  ctest --test-dir build -j"$JOBS" --output-on-failure --timeout 600 2>&1 | tee "$log"
  local rc=${PIPESTATUS[0]}
  set -e
  local line
  line=$(grep -E 'tests passed, [0-9]+ tests failed out of' "$log" | tail -n1 || true)
  summary+=("$1: ${line:-no result}")
  [ "$rc" -eq 0 ] || status=1
}

# --- SQLite ---
export ZORV_TEST_DB=sqlite
export ZORV_TEST_DIR="$ROOT/build/testdb-sqlite"
rm -rf "$ZORV_TEST_DIR"; mkdir -p "$ZORV_TEST_DIR"
run_suite sqlite

# --- PostgreSQL ---
PGBIN=$(ls -d /usr/lib/postgresql/*/bin | sort -V | tail -n1)
PGDIR=$(mktemp -d /tmp/zorv-pg.XXXXXX)
PGPORT=${ZORV_TEST_PGPORT:-55432}
chmod 755 "$PGDIR"
AS_PG=()
if [ "$(id -u)" -eq 0 ]; then
  chown postgres:postgres "$PGDIR"
  AS_PG=(runuser -u postgres --)
fi
stop_pg() {
  "${AS_PG[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -m immediate stop >/dev/null 2>&1 || true
  rm -rf "$PGDIR"
}
trap stop_pg EXIT
"${AS_PG[@]}" "$PGBIN/initdb" -D "$PGDIR/data" -U postgres -A trust -E UTF8 --locale=C.UTF-8 >/dev/null
"${AS_PG[@]}" "$PGBIN/pg_ctl" -D "$PGDIR/data" -l "$PGDIR/log" -w -o \
  "-k $PGDIR -p $PGPORT -c listen_addresses='' -c fsync=off -c synchronous_commit=off -c full_page_writes=off -c max_connections=300" start >/dev/null
export ZORV_TEST_DB="postgresql:///postgres?host=$PGDIR&port=$PGPORT&user=postgres"
export ZORV_TEST_DIR="$ROOT/build/testdb-pg"
rm -rf "$ZORV_TEST_DIR"; mkdir -p "$ZORV_TEST_DIR"
run_suite postgresql

echo "=== summary ==="
printf '%s\n' "${summary[@]}"
passed=0; failed=0
for s in "${summary[@]}"; do
  if [[ $s =~ ([0-9]+)\ tests\ failed\ out\ of\ ([0-9]+) ]]; then
    failed=$((failed + BASH_REMATCH[1])); passed=$((passed + BASH_REMATCH[2] - BASH_REMATCH[1]))
  fi
done
echo "$passed passed, $failed failed"
exit $status
