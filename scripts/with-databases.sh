#!/bin/sh
# Usage: with-databases.sh COMMAND...
#
# Runs a command beside PostgreSQL and MariaDB servers of its own, and an empty Firebird database for it to copy.
# They live in a temporary folder, which KIV_DATABASES names, listen only on Unix sockets there, and are gone
# afterwards. The exit code is the command's, or 1 if a server cannot start. Works as root and as any other user.
set -eu

postgres_bin=$(pg_config --bindir)
PATH=$PATH:/usr/sbin:$postgres_bin

# Not below TMPDIR: the path of a socket must be short, and open to the user "postgres".
home=$(mktemp -d /tmp/kiv-databases.XXXXXX)
export KIV_DATABASES="$home" FIREBIRD_LOCK="$home/firebird" FIREBIRD_TMP="$home/firebird"
mkdir "$home/postgres" "$home/mariadb" "$home/firebird"

# PostgreSQL refuses to run as root.
as_postgres=
if [ "$(id -u)" -eq 0 ]; then
  as_postgres="runuser -u postgres --"
  chmod 711 "$home"
  chown postgres "$home/postgres"
fi
chmod 700 "$home/postgres" "$home/mariadb" "$home/firebird"

start_postgres() {
  cd "$home/postgres"
  $as_postgres "$postgres_bin/initdb" -D data -U kiv --auth=trust --no-sync --encoding=UTF8 --locale=C
  $as_postgres "$postgres_bin/pg_ctl" -D data -w -t 300 start \
    -o "-c listen_addresses= -k $home/postgres -p 5432 -c fsync=off -c shared_buffers=32MB"
}

start_mariadb() {
  set -- --no-defaults --datadir="$home/mariadb/data" --tmpdir="$home/mariadb" --user="$(id -un)" \
    --innodb-log-file-size=16M --innodb-buffer-pool-size=64M --innodb-flush-method=nosync --debug-no-sync \
    --innodb-flush-log-at-trx-commit=0 --innodb-use-native-aio=0 --character-set-server=utf8mb4 \
    --max-allowed-packet=64M
  mariadb-install-db "$@" --auth-root-authentication-method=normal --skip-test-db --skip-name-resolve
  mariadbd "$@" --skip-networking --socket="$home/mariadb/socket" &
  echo $! >"$home/mariadb/pid"
  until mariadb --no-defaults --socket="$home/mariadb/socket" --user=root --execute='SELECT 1'; do
    kill -0 $!
    sleep 0.1
  done
}

start_firebird() {
  echo "CREATE DATABASE '$home/firebird/empty.fdb' PAGE_SIZE 8192 DEFAULT CHARACTER SET UTF8;" |
    isql-fb -bail -quiet -user SYSDBA
  gfix -user SYSDBA -write async "$home/firebird/empty.fdb"
}

stop() {
  set +e
  wait
  cd /
  {
    $as_postgres "$postgres_bin/pg_ctl" -D "$home/postgres/data" -m immediate stop
    kill -KILL "$(cat "$home/mariadb/pid")"
  } >/dev/null 2>&1
  rm -rf "$home"
}
trap stop EXIT
trap 'exit 1' HUP INT TERM

starters=
for engine in postgres mariadb firebird; do
  "start_$engine" >"$home/$engine.log" 2>&1 &
  starters="$starters $engine:$!"
done
for starter in $starters; do
  wait "${starter#*:}" && continue
  echo "Cannot start ${starter%:*}:" >&2
  cat "$home/${starter%:*}.log" >&2
  exit 1
done

"$@"
