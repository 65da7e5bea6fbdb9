#!/usr/bin/env bash
# Times `vantrel-cli check` of a snapshot reference against three fleets, with their floors.
#
#   bench/fleet_bench.sh [SCHEMAS=1000] [DATABASES=200] [FILES=500] [RUNS=3]
#
# Starts PostgreSQL and MariaDB with scripts/test-servers.sh (stopped again at the end) and builds
#   PostgreSQL: one database of SCHEMAS tenant schemas of 20 tables each;
#   MariaDB:    DATABASES tenant databases of 20 tables each;
#   SQLite:     FILES files of 20 tables each;
# 2% of the tenants drifted (a column added to one table). Each check runs RUNS times; the table
# shows the median wall time, the largest peak memory (/usr/bin/time -v) and every run, beside
# the floors run in turn with it: for PostgreSQL one psql query reading the whole database's
# pg_class/pg_attribute once, for MariaDB one mariadb query on information_schema.COLUMNS of
# every tenant database, for SQLite the sqlite3 shell reading each file's columns. Needs
# vantrel-cli built in build/ and the packages of scripts/install-deps.sh.
set -euo pipefail
cd "$(dirname "$0")/.."
schemas=1000 databases=200 files=500 runs=3
for arg in "$@"; do
  case "$arg" in
    SCHEMAS=*) schemas=${arg#*=} ;; DATABASES=*) databases=${arg#*=} ;;
    FILES=*) files=${arg#*=} ;; RUNS=*) runs=${arg#*=} ;;
    *) echo "usage: $0 [SCHEMAS=n] [DATABASES=n] [FILES=n] [RUNS=n]" >&2; exit 2 ;;
  esac
done
cli=$PWD/build/bin/vantrel-cli
[ -x "$cli" ] || { echo "build vantrel-cli first (scripts/build.sh)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "/usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d /tmp/vantrel-fleet-bench.XXXXXX)
state=$work/servers.env
trap 'bash scripts/test-servers.sh stop "$state" >/dev/null 2>&1; rm -rf "$work"' EXIT
bash scripts/test-servers.sh start "$state" >/dev/null
fact() { sed -n "s/^$1=//p" "$state"; }
[ "$(fact PG_STATUS)" = ok ] || { echo "PostgreSQL did not start" >&2; exit 1; }
[ "$(fact MARIADB_STATUS)" = ok ] || { echo "MariaDB did not start" >&2; exit 1; }
pg_port=$(fact PG_PORT)
my_port=$(fact MARIADB_PORT)
export PGPASSWORD=$(fact PG_PASSWORD)
my_password=$(fact MARIADB_PASSWORD)
psql_base=(psql -X -q -v ON_ERROR_STOP=1 -h 127.0.0.1 -p "$pg_port" -U postgres)
mariadb_base=(mariadb --no-defaults --protocol=TCP -h127.0.0.1 -P"$my_port" -uvantrel -p"$my_password")
pg_uri="postgresql://postgres:$PGPASSWORD@127.0.0.1:$pg_port/fleet"
my_uri="mysql://vantrel:$my_password@127.0.0.1:$my_port"

# tenant_sql ENGINE PREFIX COUNT: the tables of COUNT tenants PREFIX0001..., every 50th drifted.
tenant_sql() {
  awk -v engine="$1" -v prefix="$2" -v count="$3" 'BEGIN {
    for (i = 1; i <= count; i++) {
      s = sprintf("%s%04d", prefix, i)
      if (engine == "pg") printf "CREATE SCHEMA %s;\n", s
      else printf "CREATE DATABASE %s; USE %s;\n", s, s
      for (t = 1; t <= 20; t++) {
        q = engine == "pg" ? s "." : ""
        printf "CREATE TABLE %st%02d (id integer PRIMARY KEY, name varchar(40) NOT NULL, " \
               "amount numeric(12,2), created timestamp, note text, qty integer, code char(8)%s);\n",
               q, t, (i % 50 == 0 && t == 7) ? ", extra text" : ""
      }
    }
  }'
}

echo "Building the fleets ..."
start=$(date +%s)
"${psql_base[@]}" -d postgres -c "CREATE DATABASE fleet"
tenant_sql pg tenant_ "$schemas" | "${psql_base[@]}" -d fleet >/dev/null
"${psql_base[@]}" -d fleet -c "VACUUM ANALYZE" >/dev/null
echo "  PostgreSQL: $schemas schemas in $(($(date +%s) - start)) s"
start=$(date +%s)
tenant_sql mysql tenant_ "$databases" | "${mariadb_base[@]}"
echo "  MariaDB: $databases databases in $(($(date +%s) - start)) s"
start=$(date +%s)
mkdir -p "$work/files"
tenant_sql sqlite "" 1 | sed -e '/^CREATE DATABASE/d' -e 's/numeric(12,2)/numeric(12,2)/' |
  sqlite3 "$work/template.db"
tenant_sql sqlite "" 50 | awk '/^CREATE DATABASE/ { n++ } n == 50 && !/^CREATE DATABASE/' |
  sqlite3 "$work/drifted.db"
for i in $(seq 1 "$files"); do
  if [ $((i % 50)) -eq 0 ]; then src=$work/drifted.db; else src=$work/template.db; fi
  cp "$src" "$work/files/device_$(printf %04d "$i").db"
done
echo "  SQLite: $files files in $(($(date +%s) - start)) s"

"$cli" snapshot "$pg_uri?schema=tenant_0001" -o "$work/pg.json"
"$cli" snapshot "$my_uri/tenant_0001" -o "$work/my.json"
"$cli" snapshot "$work/files/device_0001.db" -o "$work/sqlite.json"
ls "$work"/files/*.db >"$work/files.txt"

# run_once COMMAND...: sets run_wall (seconds) and run_kb (peak resident memory); keeps stdout.
run_once() {
  local log=$work/time.log start
  start=$(date +%s%N)
  /usr/bin/time -v -o "$log" "$@" >"$work/out" 2>"$work/err" || {
    grep -q "Exit status: 1" "$log" || { cat "$work/err" >&2; exit 1; }  # drift found: expected
  }
  run_wall=$(awk -v a="$start" -v b="$(date +%s%N)" 'BEGIN { printf "%.3f", (b - a) / 1e9 }')
  run_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$log")
}
median() { printf '%s\n' "$@" | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# pair LABEL_A COMMAND_A LABEL_B COMMAND_B (names of arrays): run in turn RUNS times, one row each.
pair() {
  local -n command_a=$2 command_b=$4
  local walls_a=() walls_b=() peak_a=0 peak_b=0
  for _ in $(seq 1 "$runs"); do
    run_once "${command_a[@]}"
    walls_a+=("$run_wall")
    [ "$run_kb" -gt "$peak_a" ] && peak_a=$run_kb
    summary=$(tail -n 1 "$work/out")
    run_once "${command_b[@]}"
    walls_b+=("$run_wall")
    [ "$run_kb" -gt "$peak_b" ] && peak_b=$run_kb
  done
  median_a=$(median "${walls_a[@]}")
  median_b=$(median "${walls_b[@]}")
  printf '| %-52s | %7s s | %6d MB | %s |\n' "$1" "$median_a" $((peak_a / 1024)) "${walls_a[*]}"
  printf '| %-52s | %7s s | %6d MB | %s |\n' "$3" "$median_b" $((peak_b / 1024)) "${walls_b[*]}"
  echo "|   check's last line: $summary; check / floor: $(awk -v a="$median_a" -v b="$median_b" 'BEGIN { printf "%.2f", a / b }') |"
}

pg_query="SELECT n.nspname, c.relname, a.attname, format_type(a.atttypid, a.atttypmod),
  a.attnotnull, a.attnum FROM pg_class c JOIN pg_namespace n ON n.oid = c.relnamespace
  JOIN pg_attribute a ON a.attrelid = c.oid AND a.attnum > 0 AND NOT a.attisdropped
  WHERE c.relkind IN ('r','p','v','m','f')
    AND n.nspname NOT IN ('pg_catalog','information_schema') AND n.nspname NOT LIKE 'pg_toast%'"
my_query="SELECT TABLE_SCHEMA, TABLE_NAME, COLUMN_NAME, COLUMN_TYPE, IS_NULLABLE, EXTRA
  FROM information_schema.COLUMNS WHERE TABLE_SCHEMA LIKE 'tenant\\_%'"

echo
printf '| %-52s | %9s | %9s | %s |\n' "command ($runs runs)" median "peak mem" "wall times (s)"
printf '| %s | %s | %s | %s |\n' --- --- --- ---
pg_check=("$cli" check "$work/pg.json" "$pg_uri?schema=tenant_*")
pg_floor=("${psql_base[@]}" -d fleet -At -o /dev/null -c "$pg_query")
pair "check, PostgreSQL, $schemas schemas" pg_check "psql, pg_class/pg_attribute of the database" pg_floor
my_check=("$cli" check "$work/my.json" "$my_uri/tenant_*")
my_floor=("${mariadb_base[@]}" -N -e "$my_query")
pair "check, MariaDB, $databases databases" my_check "mariadb, information_schema.COLUMNS of all" my_floor
sqlite_check=("$cli" check "$work/sqlite.json" --targets "$work/files.txt")
sqlite_floor=(bash -c 'for f in $(cat "$0"); do sqlite3 "$f" "SELECT m.name, p.* FROM sqlite_schema m JOIN pragma_table_info(m.name) p" >/dev/null; done' "$work/files.txt")
pair "check, SQLite, $files files" sqlite_check "sqlite3, each file's columns, one after the other" sqlite_floor
