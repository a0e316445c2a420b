#!/bin/bash
# The packages of scripts/package installed into a fresh tree (dpkg -x) and the server started
# as its systemd unit starts it, against the packaged configuration file (its paths moved into
# the tree, a free port), then asked GET /hazir and /metrics. Exit 77 (skipped) without dpkg or
# without packages built.
#   install.sh PACKAGES_FOLDER
set -uo pipefail
packages=$1
if ! command -v dpkg >/dev/null; then
    echo "dpkg yok: atlandı"
    exit 77
fi
shopt -s nullglob
client=("$packages"/kervo_*.deb)
server=("$packages"/kervo-appserver_*.deb)
if [ ${#client[@]} != 1 ] || [ ${#server[@]} != 1 ]; then
    echo "paketler yok ($packages): önce scripts/package"
    exit 77
fi
fail() {
    echo "HATA: $*"
    [ -f "${root:-}/err" ] && cat "$root/err"
    exit 1
}
root=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$root"' EXIT
dpkg -x "${client[0]}" "$root" || fail "dpkg -x ${client[0]}"
dpkg -x "${server[0]}" "$root" || fail "dpkg -x ${server[0]}"
for f in usr/bin/kervo usr/share/applications/tr.com.kervo_otomotiv.kervo.desktop \
    usr/share/metainfo/tr.com.kervo_otomotiv.kervo.metainfo.xml \
    usr/share/icons/hicolor/scalable/apps/tr.com.kervo_otomotiv.kervo.svg \
    usr/bin/kervo-appserver etc/kervo-appserver/appserver.conf etc/logrotate.d/kervo-appserver \
    lib/systemd/system/kervo-appserver.service usr/share/doc/kervo-appserver/copyright; do
    [ -e "$root/$f" ] || fail "pakette yok: /$f"
done
unit=$root/lib/systemd/system/kervo-appserver.service
for line in ProtectSystem=strict NoNewPrivileges=true PrivateTmp=true \
    StateDirectory=kervo-appserver User=kervo-appserver; do
    grep -qx "$line" "$unit" || fail "birimde yok: $line"
done
# The maintainer script makes the user, the folder and the database.
dpkg-deb -e "${server[0]}" "$root/control" || fail "dpkg-deb -e"
grep -q 'adduser --system' "$root/control/postinst" || fail "postinst kullanıcı açmıyor"
grep -q '/etc/kervo-appserver/appserver.conf' "$root/control/conffiles" || fail "conffiles"

conf=$root/etc/kervo-appserver/appserver.conf
state=$root/var/lib/kervo-appserver
sed -i -e "s#/var/lib/kervo-appserver#$state#g" -e 's#^bind = .*#bind = 127.0.0.1#' \
    -e 's#^port = .*#port = 0#' -e 's#^metrics-port = .*#metrics-port = 0#' "$conf"
mkdir -p "$state"
"$root/usr/bin/kervo-appserver" init --db "$state/kervo.sqlite" >/dev/null || fail "init"
"$root/usr/bin/kervo-appserver" check-config --config "$conf" >/dev/null || fail "check-config"

command=$(sed -n 's/^ExecStart=//p' "$unit")
command=${command//\/usr\/bin\//$root/usr/bin/}
command=${command//\/etc\/kervo-appserver\//$root/etc/kervo-appserver/}
$command >"$root/out" 2>"$root/err" &
pid=$!
for _ in $(seq 100); do
    grep -q '/metrics' "$root/out" && break
    kill -0 $pid 2>/dev/null || fail "sunucu başlamadı: $command"
    sleep 0.1
done
port=$(sed -n 's/^Uygulama sunucusu dinliyor: 127\.0\.0\.1:\([0-9]*\).*/\1/p' "$root/out")
metrics=$(sed -n 's#^Ölçümler dinliyor: http://127\.0\.0\.1:\([0-9]*\)/metrics#\1#p' "$root/out")
[ -n "$port" ] && [ -n "$metrics" ] || fail "adres yok: $(cat "$root/out")"

get() { # port path: the answer's status line and body
    exec 3<>"/dev/tcp/127.0.0.1/$1" || return 1
    printf 'GET %s HTTP/1.1\r\nHost: kervo\r\nConnection: close\r\n\r\n' "$2" >&3
    cat <&3
    exec 3<&-
}
answer=$(get "$port" /hazir) || fail "/hazir bağlanılamadı"
[[ $answer == "HTTP/1.1 200"* ]] || fail "/hazir: $answer"
answer=$(get "$metrics" /metrics) || fail "/metrics bağlanılamadı"
[[ $answer == *"kervo_database_up 1"* ]] || fail "/metrics: $answer"
kill -TERM $pid
wait $pid || fail "SIGTERM sonrası çıkış kodu $?"
pid=
echo "kuruldu ve başladı: ${client[0]##*/} ${server[0]##*/}; /hazir 200"
