#!/usr/bin/env bash
# Idle CPU of the running app with 200 stickies, each with a reminder, measured from
# /proc/<pid>/stat (user + system time) over 60 s on a private X server and session bus.
# Usage: bench/idle-cpu.sh [dorvane executable] [seconds] [stickies]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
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

# First run: the store, the sample content and one sticky with a reminder.
"$app" "dorvane://new?text=Water%20plants%20tomorrow%209am" > "$work/first.log" 2>&1 &
pid=\$!
wait_for "url: new" "$work/first.log"
kill -TERM \$pid; wait \$pid

# Copies of that sticky up to the count, all on the desk (no desktop set).
python3 - "$work/data/dorvane/Dorvane.sqlite" "$count" <<'PY'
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
db.execute("DELETE FROM DesktopSet")
db.commit()
PY

"$app" > "$work/second.log" 2>&1 &
pid=\$!
wait_for "launched in" "$work/second.log"
sleep 5
ticks=\$(getconf CLK_TCK)
before=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
sleep "$seconds"
after=\$(awk '{print \$14 + \$15}' /proc/\$pid/stat)
grep "launch:" "$work/second.log" | sed 's/^[^:]*: //'
awk -v b="\$before" -v a="\$after" -v t="\$ticks" -v s="$seconds" \
    'BEGIN { printf "idle CPU over %d s: %.2f s of CPU, %.3f %% of one core\n", s, (a - b) / t, (a - b) / t / s * 100 }'
kill -TERM \$pid; wait \$pid
INNER

xvfb-run -a -s "-screen 0 2560x1440x24 -nolisten tcp" dbus-run-session -- bash "$work/inner.sh" 2> >(grep -v "fd limit" >&2)
