#!/bin/bash
# Runs a command with the loopback test SMTP servers around it (TEST USE ONLY):
#   with-smtp-server.sh -- command [args...]
# The command sees PG_SMTP_DIR (records, certificates) and PG_SMTP_PORT_<NAME>.
# The servers are stopped when the command ends, whatever happens.
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
[ "${1:-}" = "--" ] && shift
[ $# -gt 0 ] || { echo "usage: with-smtp-server.sh -- command [args]" >&2; exit 2; }

dir=$(mktemp -d /tmp/pgsmtp.XXXXXX)
/usr/bin/python3 "$here/smtp_server.py" --dir "$dir" >"$dir/server.log" 2>&1 &
server=$!
stop() {
    kill "$server" 2>/dev/null && wait "$server" 2>/dev/null
    rm -rf "$dir"
}
trap stop EXIT
trap 'exit 143' TERM INT

deadline=$((SECONDS + 30))
until [ -f "$dir/ready" ]; do
    if ! kill -0 "$server" 2>/dev/null || [ $SECONDS -ge $deadline ]; then
        echo "test SMTP servers did not start:" >&2
        cat "$dir/server.log" >&2
        exit 1
    fi
    sleep 0.05
done
set -a
. "$dir/ports.env"
set +a
export PG_SMTP_DIR="$dir"
"$@"
