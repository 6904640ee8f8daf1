#!/usr/bin/env bash
# The capture panel after its hot key: the real app on a private X server (Xvfb) with openbox and a
# private session bus, the capture hot key recorded in its settings; build/bench/CaptureLatency sends
# the hot key with XTest and polls its own X connection every millisecond until the panel is
# viewable and focused, then hides it with the hot key again, over a number of rounds.
# Usage: bench/capture-latency.sh [-a app] [-l CaptureLatency] [-r rounds] [-s stickies] [-w seconds] [-x]
# With -s the desk has that many stickies besides the sample (copies of one with a reminder). The
# first hot key goes once the app has spent no CPU for a whole second, or with -w that many seconds
# after the app logged its launch (0: at once, while the windows still come up). With -x the hot
# key is sent by starting xdotool, and the time counts from its start.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="$root/build/Dorvane/dorvane"
probe="$root/build/bench/CaptureLatency"
rounds=12
stickies=0
settle=""
sender=""
while getopts "a:l:r:s:w:x" option; do
    case "$option" in
    a) app="$OPTARG" ;;
    l) probe="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    s) stickies="$OPTARG" ;;
    w) settle="$OPTARG" ;;
    x) sender="xdotool" ;;
    *) exit 2 ;;
    esac
done
app="$(realpath "$app")"
probe="$(realpath "$probe")"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config/dorvane" "$work/runtime"
chmod 700 "$work/runtime"
printf '[General]\nhotkeysUserChosenV2=true\n\n[hotKeys]\ncapture=Ctrl+Alt+C\n' > "$work/config/dorvane/dorvane.conf"

cat > "$work/inner.sh" <<INNER
set -euo pipefail
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
wait_for() { for _ in \$(seq 1 120); do grep -q "\$1" "\$2" && return 0; sleep 0.5; done; echo "timed out waiting for \$1" >&2; exit 1; }
helpers=()
cleanup() { for p in "\${helpers[@]}"; do kill -TERM "\$p" 2> /dev/null || true; done; wait 2> /dev/null || true; }
trap cleanup EXIT
Xvfb -displayfd 1 -screen 0 1280x800x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
helpers+=(\$!)
for _ in \$(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":\$(head -n1 "$work/display")"
openbox --sm-disable > "$work/openbox.log" 2>&1 &
helpers+=(\$!)
for _ in \$(seq 1 100); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.1; done

if [ "$stickies" -gt 0 ]; then
    "$app" "dorvane://new?text=Water%20plants%20tomorrow%209am" > "$work/first.log" 2>&1 &
    pid=\$!
    wait_for "url: new" "$work/first.log"
    kill -TERM \$pid; wait \$pid
    python3 - "$work/data/dorvane/Dorvane.sqlite" "$stickies" <<'PY'
import sqlite3, sys, uuid
db = sqlite3.connect(sys.argv[1])
db.row_factory = sqlite3.Row
row = dict(db.execute("SELECT * FROM Sticky WHERE plainText = 'Water plants'").fetchone())
del row["pk"]
columns = ", ".join('"%s"' % c for c in row)
marks = ", ".join("?" for _ in row)
for i in range(int(sys.argv[2])):
    row["uuid"] = str(uuid.uuid4()).upper()
    row["plainText"] = "Water plants %d" % i
    db.execute('INSERT INTO Sticky (%s) VALUES (%s)' % (columns, marks), list(row.values()))
db.execute("DELETE FROM DesktopSet")
db.commit()
PY
fi

"$app" > "$work/app.log" 2>&1 &
pid=\$!
helpers+=(\$pid)
wait_for "launched in" "$work/app.log"
# Settled: no CPU spent over a whole second (at most 30 s), the notes window a user's launch opens included.
ticks() { awk '{ print \$14 + \$15 }' /proc/\$pid/stat; }
if [ -n "$settle" ]; then
    sleep "$settle"
else
    for _ in \$(seq 1 30); do a=\$(ticks); sleep 1; [ "\$a" = "\$(ticks)" ] && break; done
fi
"$probe" "$rounds" 1000 $sender
grep -o "capture shown [0-9]* ms after its event" "$work/app.log" | awk '{ print "app: " \$0 }' || true
INNER

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
dbus-run-session -- bash "$work/inner.sh" 2> >(grep -v "fd limit" >&2)
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
