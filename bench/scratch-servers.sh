# Shared by the fleet scripts (sourced, not run): scratch servers of their own
# on loopback. Expects $work (a scratch folder) and the array pids (processes
# to stop on exit) to be set by the script that sources it.

free_port() {
  local port
  for _ in $(seq 50); do
    port=$(( 20000 + RANDOM % 20000 ))
    if ! (echo > "/dev/tcp/127.0.0.1/$port") 2>/dev/null; then echo "$port"; return; fi
  done
  return 1
}

# A PostgreSQL cluster in $work/pg with its default (durable) settings, as
# "nobody" when run as root; extra server settings as arguments (-c name=value).
# Sets $pg, a libpq connection string for its "postgres" database.
start_postgres() {
  local pgbin as_user=() pgport
  pgbin=$(ls -d /usr/lib/postgresql/*/bin 2>/dev/null | sort -V | tail -1)
  [ -x "$pgbin/postgres" ] || { echo "PostgreSQL is not installed (scripts/install-deps installs it)" >&2; exit 1; }
  mkdir -p "$work/pg" "$work/pg-sockets"
  if [ "$(id -u)" -eq 0 ]; then
    chmod 711 "$work"
    chown nobody "$work/pg" "$work/pg-sockets"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
  fi
  "${as_user[@]}" "$pgbin/initdb" -D "$work/pg/data" -U kivo -A trust -E UTF8 --locale=C --no-instructions \
    > "$work/initdb.log" 2>&1 || { echo "initdb failed:" >&2; cat "$work/initdb.log" >&2; exit 1; }
  pgport=$(free_port)
  "${as_user[@]}" "$pgbin/postgres" -D "$work/pg/data" -p "$pgport" -k "$work/pg-sockets" \
    -c listen_addresses=127.0.0.1 "$@" > "$work/postgres.log" 2>&1 &
  pids+=($!)
  pg="host=127.0.0.1 port=$pgport user=kivo dbname=postgres"
  for _ in $(seq 200); do
    "$pgbin/pg_isready" -q -h 127.0.0.1 -p "$pgport" && return
    sleep 0.05
  done
  echo "PostgreSQL did not start:" >&2; cat "$work/postgres.log" >&2; exit 1
}

# kivo-service NAME STORE [OPTION...] on a free port, its output in
# $work/service-NAME.log; sets $url and $service_pid.
start_service() {
  local name=$1 store=$2 log="$work/service-$1.log"
  shift 2
  "$bin/kivo-service" --port 0 --store "$store" --token-file "$work/tokens" \
    --catalogue "$bin/resources/perfume_database.sqlite" "$@" > "$log" 2>"$log.err" &
  service_pid=$!
  pids+=($service_pid)
  for _ in $(seq 100); do
    grep -q "listening on" "$log" 2>/dev/null && break
    sleep 0.05
  done
  url=$(sed -n 's/.*listening on //p' "$log")
  [ -n "$url" ] || { echo "kivo-service $name did not start:" >&2; cat "$log.err" >&2; exit 1; }
}

# A JSON member of the fleet simulation's last line.
field() { sed -n "s/.*\"$2\":\([^,}]*\).*/\1/p" <<< "$1"; }
