#!/usr/bin/env bash
# Times `vantrel-cli compare` of two large server databases against the engines' own tools.
#
#   bench/server_catalog_bench.sh [TABLES...] [RUNS=n]   # default 1000 10000, RUNS=3
#
# Starts PostgreSQL and MariaDB with scripts/test-servers.sh (stopped again at the end), creates
# for each size two databases per engine of TABLES tables (about 17.5 columns each) that differ
# in 2% of their tables (bench/generate_server_schema.sh), and reports wall time and peak memory
# (/usr/bin/time -v) of, per engine:
#   PostgreSQL: vantrel-cli compare; one psql query per database on pg_class/pg_attribute, one
#               after the other (the sequential floor); pg_dump -s of both databases; and
#               vantrel-cli compare of the same databases through the ODBC driver, when installed
#   MariaDB:    vantrel-cli compare; one mariadb query per database on information_schema, one
#               after the other (the sequential floor)
# Each command runs RUNS times, vantrel-cli and its floor in turn; the table shows the median wall
# time and the largest peak memory, and each engine's line ends with vantrel-cli's median over the
# floor's median of the same run. Needs vantrel-cli built in build/ and the packages of
# scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
sizes=()
runs=3
for arg in "$@"; do
  case "$arg" in RUNS=*) runs=${arg#RUNS=} ;; *) sizes+=("$arg") ;; esac
done
[ ${#sizes[@]} -gt 0 ] || sizes=(1000 10000)
cli=build/bin/vantrel-cli
[ -x "$cli" ] || { echo "build vantrel-cli first (scripts/build.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d /tmp/vantrel-bench.XXXXXX)
state=$work/servers.env
trap 'bash scripts/test-servers.sh stop "$state" >/dev/null 2>&1; rm -rf "$work"' EXIT
bash scripts/test-servers.sh start "$state"
fact() { sed -n "s/^$1=//p" "$state"; }
[ "$(fact PG_STATUS)" = ok ] || { echo "PostgreSQL did not start" >&2; exit 1; }
[ "$(fact MARIADB_STATUS)" = ok ] || { echo "MariaDB did not start" >&2; exit 1; }
pg_port=$(fact PG_PORT)
my_port=$(fact MARIADB_PORT)
export PGPASSWORD=$(fact PG_PASSWORD)
my_password=$(fact MARIADB_PASSWORD)
psql_base=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U postgres)
mariadb_base=(mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$my_port" -uvantrel -p"$my_password")

pg_uri() { echo "postgresql://postgres:$PGPASSWORD@127.0.0.1:$pg_port/$1"; }
odbc_pg() { echo "ODBC;DSN=$(fact ODBC_DSN);UID=postgres;PWD=$PGPASSWORD;Database=$1"; }
export ODBCSYSINI ODBCINI
ODBCSYSINI=$(fact ODBCSYSINI)
ODBCINI=$(fact ODBCINI)
my_uri() { echo "mysql://vantrel:$my_password@127.0.0.1:$my_port/$1"; }
pg_query="SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod),
  a.attnotnull, a.attnum FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  WHERE c.relkind IN ('r','p','v','m','f')
    AND n.nspname NOT IN ('pg_catalog','information_schema') AND n.nspname NOT LIKE 'pg_toast%'
  ORDER BY 1, 2, a.attnum"
my_query() {
  echo "SELECT TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, EXTRA
    FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = '$1' ORDER BY TABLE_NAME, ORDINAL_POSITION"
}

# run_once COMMAND...: runs the command once under time(1); sets run_wall (seconds) and run_kb
# (peak resident memory).
run_once() {
  local log=$work/time.log start
  start=$(date +%s%N)  # time(1) gives hundredths only: too coarse at 1,000 tables
  /usr/bin/time -v -o "$log" "$@" >"$work/out" 2>"$work/err" || {
    # vantrel-cli exits 1 when it finds differences, which it must here.
    grep -q "Exit status: 1" "$log" || { cat "$work/err" >&2; exit 1; }
  }
  run_wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  run_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
}

# row LABEL PEAK_KB WALL...: prints one table row (median wall time, peak memory, every run) and
# sets last_median.
row() {
  local label=$1 peak=$2
  shift 2
  last_median=$(printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }')
  printf '| %-58s | %8s s | %8d MB | %s |\n' "$label" "$last_median" $((peak / 1024)) "$*"
}

# measure LABEL COMMAND...: runs the command RUNS times, prints one table row.
measure() {
  local label=$1 walls=() peak=0
  shift
  for _ in $(seq 1 "$runs"); do
    run_once "$@"
    walls+=("$run_wall")
    [ "$run_kb" -gt "$peak" ] && peak=$run_kb
  done
  row "$label" "$peak" "${walls[@]}"
}

# measure_pair LABEL_A COMMAND_A LABEL_B COMMAND_B: the commands are the names of arrays. Runs
# them in turn, RUNS times each, so that both meet the machine in the same state, and prints a
# row for each; sets median_a and median_b.
measure_pair() {
  local -n command_a=$2 command_b=$4
  local walls_a=() walls_b=() peak_a=0 peak_b=0
  for _ in $(seq 1 "$runs"); do
    run_once "${command_a[@]}"
    walls_a+=("$run_wall")
    [ "$run_kb" -gt "$peak_a" ] && peak_a=$run_kb
    run_once "${command_b[@]}"
    walls_b+=("$run_wall")
    [ "$run_kb" -gt "$peak_b" ] && peak_b=$run_kb
  done
  row "$1" "$peak_a" "${walls_a[@]}"
  median_a=$last_median
  row "$3" "$peak_b" "${walls_b[@]}"
  median_b=$last_median
}
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", (b > 0 ? a / b : 0) }'; }

for tables in "${sizes[@]}"; do
  echo "Creating $tables tables in each of 4 databases ..."
  for v in a b; do
    db=bench_${tables}_$v
    start=$(date +%s)
    "${psql_base[@]}" -d postgres -c "CREATE DATABASE $db"
    bench/generate_server_schema.sh pg "$v" "$tables" | "${psql_base[@]}" -d "$db" >/dev/null
    "${psql_base[@]}" -d "$db" -c "VACUUM ANALYZE" >/dev/null
    echo "  PostgreSQL $db: $(($(date +%s) - start)) s"
    start=$(date +%s)
    "${mariadb_base[@]}" -e "CREATE DATABASE $db"
    bench/generate_server_schema.sh mysql "$v" "$tables" | "${mariadb_base[@]}" "$db"
    echo "  MariaDB $db: $(($(date +%s) - start)) s"
  done

  echo
  echo "Report lines of vantrel-cli, PostgreSQL: $("$cli" compare "$(pg_uri bench_${tables}_a)" "$(pg_uri bench_${tables}_b)" | grep -c . || true)"
  echo "Report lines of vantrel-cli, MariaDB:    $("$cli" compare "$(my_uri bench_${tables}_a)" "$(my_uri bench_${tables}_b)" | grep -c . || true)"
  columns=$("${psql_base[@]}" -d bench_${tables}_a -At -c "SELECT count(*) FROM ($pg_query) q")
  echo "Columns in bench_${tables}_a: $columns"
  echo
  printf '| %-58s | %10s | %11s | %s |\n' "command ($runs runs)" "median" "peak memory" "wall times (s)"
  printf '| %s | %s | %s | %s |\n' "---" "---" "---" "---"
  pg_cli_command=("$cli" compare "$(pg_uri bench_${tables}_a)" "$(pg_uri bench_${tables}_b)")
  pg_floor_command=(bash -c
    "${psql_base[*]} -d bench_${tables}_a -At -c \"\$0\" >/dev/null && ${psql_base[*]} -d bench_${tables}_b -At -c \"\$0\" >/dev/null" "$pg_query")
  measure_pair "vantrel-cli compare, PostgreSQL" pg_cli_command \
    "psql, one pg_class/pg_attribute query per database" pg_floor_command
  pg_cli=$median_a
  pg_floor=$median_b
  pg_objects_command=("$cli" compare --objects all "$(pg_uri bench_${tables}_a)" "$(pg_uri bench_${tables}_b)")
  measure_pair "vantrel-cli compare --objects all, PostgreSQL" pg_objects_command \
    "vantrel-cli compare, PostgreSQL (again)" pg_cli_command
  measure "pg_dump -s of both databases" bash -c \
    "pg_dump -s -h 127.0.0.1 -p $pg_port -U postgres bench_${tables}_a >/dev/null && pg_dump -s -h 127.0.0.1 -p $pg_port -U postgres bench_${tables}_b >/dev/null"
  if [ "$(fact ODBC_STATUS)" = ok ]; then
    measure "vantrel-cli compare, PostgreSQL through ODBC (psqlODBC)" "$cli" compare \
      "$(odbc_pg bench_${tables}_a)" "$(odbc_pg bench_${tables}_b)"
  fi
  my_cli_command=("$cli" compare "$(my_uri bench_${tables}_a)" "$(my_uri bench_${tables}_b)")
  my_floor_command=(bash -c
    "${mariadb_base[*]} -N -e \"$(my_query bench_${tables}_a)\" >/dev/null && ${mariadb_base[*]} -N -e \"$(my_query bench_${tables}_b)\" >/dev/null")
  measure_pair "vantrel-cli compare, MariaDB" my_cli_command \
    "mariadb, one information_schema query per database" my_floor_command
  my_cli=$median_a
  my_floor=$median_b
  my_objects_command=("$cli" compare --objects all "$(my_uri bench_${tables}_a)" "$(my_uri bench_${tables}_b)")
  measure_pair "vantrel-cli compare --objects all, MariaDB" my_objects_command \
    "vantrel-cli compare, MariaDB (again)" my_cli_command
  # Everything but the keys, indexes, foreign keys and checks, which are then not read.
  my_rest_command=("$cli" compare --objects defaults,collations,generated,views,triggers,sequences
    "$(my_uri bench_${tables}_a)" "$(my_uri bench_${tables}_b)")
  measure_pair "vantrel-cli compare --objects (all but keys), MariaDB" my_rest_command \
    "vantrel-cli compare, MariaDB (once more)" my_cli_command
  # MariaDB's information_schema opens every table for its keys, indexes and checks: with the
  # default table caches (400 definitions) 10,000 tables are opened from disk for each view. The
  # same runs with caches that hold every table, as a server of that many tables is configured.
  "${mariadb_base[@]}" -e "SET GLOBAL table_definition_cache = 20000, table_open_cache = 20000"
  measure_pair "vantrel-cli compare --objects all, MariaDB, caches of 20,000" my_objects_command \
    "vantrel-cli compare, MariaDB, caches of 20,000" my_cli_command
  "${mariadb_base[@]}" -e "SET GLOBAL table_definition_cache = DEFAULT, table_open_cache = DEFAULT"
  echo
  echo "$tables tables: vantrel-cli / sequential floor: PostgreSQL $(ratio "$pg_cli" "$pg_floor"), MariaDB $(ratio "$my_cli" "$my_floor")"
done
