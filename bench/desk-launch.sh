#!/usr/bin/env bash
# Launch of the real app on a desk of N stickies, on a private X server with openbox and a private
# session bus: the time from start until the window manager lists every sticky's window, the CPU
# the app, the X server and the window manager spent up to then, the app's resident memory
# once it has settled, and the milliseconds until every window shown at launch had its first frame
# (the app's "launched in"). Stores are made by FillDesk through the app's own store.
# Usage: bench/desk-launch.sh [-a app] [-f FillDesk] [-p "program [options]"] [-r repeats] [-i idle seconds] [case ...]
# A case is "stickies" or "stickies+notes"; the default is 10 200 1000 200+10000. With -i the
# app's CPU while idle is measured for that many seconds after the launch settles. With -p the
# given program stands in for the app and makes its windows where the stickies go: PlainWindows
# makes plain windows without waiting, so the time is what the window manager and the X server
# need on their own; QtWindows makes them through Qt ("QtWindows --bare": windows that draw nothing).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
app="$root/build/Dorvane/dorvane"
fill="$root/build/bench/FillDesk"
plain=""
repeats=3
idle=0
while getopts "a:f:p:r:i:" option; do
    case "$option" in
    a) app="$OPTARG" ;;
    p) plain="$OPTARG" ;;
    f) fill="$OPTARG" ;;
    r) repeats="$OPTARG" ;;
    i) idle="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(10 200 1000 200+10000)
app="$(realpath "$app")"
fill="$(realpath "$fill")"
width=2560
height=1440
ticks=$(getconf CLK_TCK)

cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
clients() { xprop -root -notype _NET_CLIENT_LIST 2>/dev/null | tr ',' '\n' | grep -c 0x || true; }

# One launch; prints: stickies notes seconds-to-mapped app-cpu x-cpu wm-cpu rss-MB first-frame-ms [idle-%]
one() {
    work="$(mktemp -d)"
    mkdir -p "$work/data" "$work/config" "$work/runtime"
    chmod 700 "$work/runtime"
    [ -n "$plain" ] || "$fill" "$work/data/dorvane" "$stickies" "$notes" "$width" "$height"

    Xvfb -displayfd 1 -screen 0 "${width}x${height}x24" -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
    xpid=$!
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    display=":$(head -n1 "$work/display")"
    export DISPLAY="$display"
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    wmpid=$!
    for _ in $(seq 1 100); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.1; done
    local x0 wm0
    x0=$(cpu "$xpid")
    wm0=$(cpu "$wmpid")

    start=$(date +%s.%N)
    if [ -n "$plain" ]; then
        local stand_in
        read -r -a stand_in <<< "$plain"
        "${stand_in[@]}" "$stickies" "$width" "$height" > "$work/app.log" 2>&1 &
    else
        XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
            QT_QPA_PLATFORM=xcb "$app" > "$work/app.log" 2>&1 &
    fi
    pid=$!
    mapped=""
    for _ in $(seq 1 12000); do
        if [ "$(clients)" -ge "$stickies" ]; then
            mapped=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
            break
        fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.05
    done
    app_cpu=$(cpu "$pid")
    x_cpu=$(awk -v a="$(cpu "$xpid")" -v b="$x0" 'BEGIN { printf "%.2f", a - b }')
    wm_cpu=$(awk -v a="$(cpu "$wmpid")" -v b="$wm0" 'BEGIN { printf "%.2f", a - b }')
    # Settled: no CPU spent over a whole second (at most 20 s).
    local before after
    for _ in $(seq 1 20); do
        before=$(cpu "$pid"); sleep 1; after=$(cpu "$pid")
        [ "$before" = "$after" ] && break
    done
    memory=$(rss "$pid")
    local first
    first=$(sed -n 's/.*launched in \([0-9]*\) ms.*/\1/p' "$work/app.log" | head -n1)
    local idle_share=""
    if [ "$idle" -gt 0 ]; then
        before=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        sleep "$idle"
        after=$(awk '{ print $14 + $15 }' "/proc/$pid/stat")
        idle_share=$(awk -v b="$before" -v a="$after" -v t="$ticks" -v s="$idle" 'BEGIN { printf "%.3f", (a - b) / t / s * 100 }')
    fi
    echo "$stickies $notes ${mapped:-timeout} $app_cpu $x_cpu $wm_cpu $memory ${first:--} $idle_share"
    kill -TERM "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    kill -TERM "$wmpid" "$xpid" 2> /dev/null || true
    wait "$wmpid" "$xpid" 2> /dev/null || true
    rm -rf "$work"
}

if [ "${DESK_LAUNCH_INNER:-}" != 1 ]; then
    export DESK_LAUNCH_INNER=1
    exec dbus-run-session -- "$0" -a "$app" -f "$fill" ${plain:+-p "$plain"} -r "$repeats" -i "$idle" "${cases[@]}"
fi

echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
printf "%-12s %8s %8s %8s %8s %8s %8s %s\n" case mapped-s app-cpu x-cpu wm-cpu rss-MB first-ms "idle-%"
for wanted in "${cases[@]}"; do
    stickies="${wanted%%+*}"
    notes=0
    [ "$wanted" != "$stickies" ] && notes="${wanted#*+}"
    results=()
    for run in $(seq 1 "$repeats"); do
        line=$(one "$stickies" "$notes")
        results+=("$line")
        echo "  run $run: $line" >&2
    done
    # Medians of each column over the runs.
    printf "%s\n" "${results[@]}" | awk -v name="$wanted" '
        { for (i = 3; i <= NF; ++i) v[i, NR] = $i; n = NR; if (NF > cols) cols = NF }
        function median(c,   k, m, a, tmp, j) {
            m = 0; for (k = 1; k <= n; ++k) if ((c, k) in v && v[c, k] != "-") a[++m] = v[c, k]
            for (k = 1; k <= m; ++k) for (j = k + 1; j <= m; ++j) if (a[j] + 0 < a[k] + 0) { tmp = a[k]; a[k] = a[j]; a[j] = tmp }
            return m ? a[int((m + 1) / 2)] : "-"
        }
        END { printf "%-12s %8s %8s %8s %8s %8s %8s %s\n", name, median(3), median(4), median(5), median(6), median(7), median(8), (cols >= 9 ? median(9) : "") }'
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
