#!/usr/bin/env bash
# Idle CPU of the running app with 200 stickies, each with a reminder, measured from
# /proc/<pid>/stat (user + system time) over 60 s on a private X server and session bus; with
# it the wake-ups of the app's main thread (its voluntary context switches: each is a sleep in
# the event loop that something ended) over the same span.
# Usage: bench/idle-cpu.sh [-q] [-w] [-x] [dorvane executable] [seconds] [stickies]
#   -q  a quiet desk: the sample's running timer is paused and its reminder due in 100 s moves to
#       the copies' time, so nothing on screen moves within the span (by default that timer
#       counts down and that reminder rings during it)
#   -w  runs openbox on the X server (the default has no window manager)
#   -x  passes the app's X connection through bench/x-requests.py and counts its requests
#       over the span, by name
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
wm=0
count_requests=0
quiet=0
while getopts "qwx" option; do
    case "$option" in
    q) quiet=1 ;;
    w) wm=1 ;;
    x) count_requests=1 ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
app="$(realpath "${1:-$root/build/Dorvane/dorvane}")"
seconds="${2:-60}"
count="${3:-200}"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/data" "$work/config" "$work/runtime"
chmod 700 "$work/runtime"

cat > "$work/inner.sh" <<INNER
set -euo pipefail
export XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work"
wait_for() { for _ in \$(seq 1 120); do grep -q "\$1" "\$2" && return 0; sleep 0.5; done; echo "timed out waiting for \$1" >&2; exit 1; }
helpers=()
cleanup() { for p in "\${helpers[@]}"; do kill -TERM "\$p" 2> /dev/null || true; done; wait 2> /dev/null || true; }
trap cleanup EXIT

Xvfb -displayfd 1 -screen 0 2560x1440x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
helpers+=(\$!)
for _ in \$(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
real="\$(head -n1 "$work/display")"
export DISPLAY=":\$real"
if [ "$wm" = 1 ]; then
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    helpers+=(\$!)
    for _ in \$(seq 1 100); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.1; done
fi

# First run: the store, the sample content and one sticky with a reminder.
"$app" "dorvane://new?text=Water%20plants%20tomorrow%209am" > "$work/first.log" 2>&1 &
pid=\$!
wait_for "url: new" "$work/first.log"
kill -TERM \$pid; wait \$pid

# Copies of that sticky up to the count, all on the desk (no desktop set).
python3 - "$work/data/dorvane/Dorvane.sqlite" "$count" "$quiet" <<'PY'
import sqlite3, sys, uuid
db = sqlite3.connect(sys.argv[1])
db.row_factory = sqlite3.Row
row = dict(db.execute("SELECT * FROM Sticky WHERE plainText = 'Water plants'").fetchone())
have = db.execute("SELECT count(*) FROM Sticky").fetchone()[0]
del row["pk"]
columns = ", ".join('"%s"' % c for c in row)
marks = ", ".join("?" for _ in row)
for i in range(max(0, int(sys.argv[2]) - have)):
    row["uuid"] = str(uuid.uuid4()).upper()
    row["plainText"] = "Water plants %d" % i
    db.execute('INSERT INTO Sticky (%s) VALUES (%s)' % (columns, marks), list(row.values()))
if sys.argv[3] == "1":
    db.execute("UPDATE Sticky SET timerLeft = timerTotal, timerEnd = NULL WHERE timerEnd IS NOT NULL")
    db.execute("UPDATE Sticky SET due = ? WHERE due IS NOT NULL", (row["due"],))
db.execute("DELETE FROM DesktopSet")
db.commit()
PY

if [ "$count_requests" = 1 ]; then
    proxy=\$((real + 50))
    while [ -e "/tmp/.X11-unix/X\$proxy" ]; do proxy=\$((proxy + 1)); done
    python3 "$root/bench/x-requests.py" "\$real" "\$proxy" "$work/requests.log" &
    helpers+=(\$!)
    for _ in \$(seq 1 100); do [ -S "/tmp/.X11-unix/X\$proxy" ] && break; sleep 0.1; done
    export DISPLAY=":\$proxy"
fi

"$app" > "$work/second.log" 2>&1 &
pid=\$!
wait_for "launched in" "$work/second.log"
sleep 5
ticks=\$(getconf CLK_TCK)
switches() { awk '/^voluntary_ctxt_switches/ { print \$2 }' "\$1"; }
before=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
main_before=\$(switches /proc/\$pid/task/\$pid/status)
from=\$(date +%s.%N)
sleep "$seconds"
to=\$(date +%s.%N)
after=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
main_after=\$(switches /proc/\$pid/task/\$pid/status)
grep "launch:" "$work/second.log" | sed 's/^[^:]*: //'
awk -v b="\$before" -v a="\$after" -v t="\$ticks" -v s="$seconds" \
    'BEGIN { printf "idle CPU over %d s: %.2f s of CPU, %.3f %% of one core\n", s, (a - b) / t, (a - b) / t / s * 100 }'
echo "wake-ups of the main thread over $seconds s: \$((main_after - main_before))"
if [ "$count_requests" = 1 ]; then
    awk -v from="\$from" -v to="\$to" '\$1 >= from && \$1 < to { n++ } END { printf "X requests over the span: %d\n", n }' \
        "$work/requests.log"
    awk -v from="\$from" -v to="\$to" '\$1 >= from && \$1 < to && \$2 ~ /PutImage|MIT-SHM:3|ChangeProperty|ConfigureWindow|MapWindow|ClearArea|CopyArea/ { w[\$3] = 1 }
        END { for (k in w) print k }' "$work/requests.log" > "$work/windows"
    echo "windows written to (drawn, property, geometry): \$(wc -l < "$work/windows")"
    while read -r window; do
        echo "  \$window \$(DISPLAY=":\$real" xprop -id "\$window" -notype WM_NAME _NET_WM_WINDOW_TYPE 2> /dev/null | tr '\n' ' ')"
    done < "$work/windows"
    awk -v from="\$from" -v to="\$to" '\$1 >= from && \$1 < to { by[\$2]++ } END { for (k in by) printf "  %6d %s\n", by[k], k }' \
        "$work/requests.log" | sort -k1,1nr
fi
kill -TERM \$pid; wait \$pid
INNER

dbus-run-session -- bash "$work/inner.sh" 2> >(grep -v "fd limit" >&2)
