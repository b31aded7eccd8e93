#!/bin/bash
# Runs bench_smtp.exe under Wine with the loopback SMTP servers around it, then
# sends the same mail natively with msmtp and prints the ratio.
#   bench/mail/run.sh [BUILD_DIR]   (default build/win32)
set -uo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$src/build/win32}
exe=$build/bench/mail/bench_smtp.exe
[ -x "$exe" ] || { echo "build bench_smtp first: ninja -C $build bench_smtp" >&2; exit 2; }

inner() {
    local out rounds=10 times=() i t0 t1
    out=$("$src/tools/wine/run-test.sh" --wine-dir "$build/wine" --cp 936 -- "$exe" | tr -d '\r')
    echo "$out" | grep -v '^connect_send_ms='
    ours=$(echo "$out" | sed -n 's/^connect_send_ms=//p')
    cfg=$PG_SMTP_DIR/msmtprc
    cat >"$cfg" <<CFG
account bench
host localhost
port $PG_SMTP_PORT_STARTTLS
tls on
tls_starttls on
tls_trust_file $PG_SMTP_DIR/ca.pem
auth plain
user 测试用户
password 授权码-pass
from bench@example.com
CFG
    chmod 600 "$cfg"
    printf 'Subject: bench\r\n\r\nbody\r\n' >"$PG_SMTP_DIR/mail.txt"
    for i in $(seq 1 $rounds); do
        t0=$(date +%s%N)
        msmtp -C "$cfg" -a bench bench@example.com <"$PG_SMTP_DIR/mail.txt" || { echo "msmtp failed" >&2; return 1; }
        t1=$(date +%s%N)
        times+=($(( (t1 - t0) / 1000 )))
    done
    msmtp_ms=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$((rounds / 2 + 1))p" | awk '{printf "%.2f", $1 / 1000}')
    echo "msmtp (native, whole process) connect+login+send+quit:  $msmtp_ms ms"
    [ -n "$ours" ] && awk -v a="$ours" -v b="$msmtp_ms" \
        'BEGIN { printf "ratio ours/msmtp: %.2f  (target <= 2, Wine start excluded)\n", a / b }'
}
export -f inner
export src build exe
"$src/tools/smtp/with-smtp-server.sh" -- bash -c inner
