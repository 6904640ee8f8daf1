#!/usr/bin/env bash
# A user's launch of the real app on a store of many notes (FillNotes: the notes NotesWindowBench
# opens), on a private X server with openbox and a private session bus. Per launch: the seconds
# from start until the notes window is mapped and the app's CPU up to then; the resident memory
# once settled; then the search field (Ctrl+F) is typed into a key at a time and the app's CPU per
# key is taken (its main thread does the work, so this is the stall a key causes, in 10 ms ticks);
# the resident memory after typing; and after quitting (Ctrl+Q) the size of the search index.
# The main thread's own CPU per key is also taken, to the nanosecond (/proc/<pid>/schedstat): the
# work that stalls typing, without the ticks' rounding or the other threads.
# Each app given with -a gets its own copy of the filled data folder, and the rounds alternate
# between the apps (before, after, before, after...), each round one launch of each on its own
# folder, so the index carries over from launch to launch as it does for a user. The first
# launch of a folder builds its index from nothing and is shown apart from the medians.
# Usage: bench/notes-launch.sh [-a app]... [-f FillNotes] [-r rounds] [-t text] [notes ...]
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
apps=()
fill="$root/build/bench/FillNotes"
rounds=4
text="roadmap budget"
while getopts "a:f:r:t:" option; do
    case "$option" in
    a) apps+=("$(realpath "$OPTARG")") ;;
    f) fill="$OPTARG" ;;
    r) rounds="$OPTARG" ;;
    t) text="$OPTARG" ;;
    *) exit 2 ;;
    esac
done
shift $((OPTIND - 1))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(10000 30000)
[ ${#apps[@]} -gt 0 ] || apps=("$root/build/Dorvane/dorvane")
fill="$(realpath "$fill")"
ticks=$(getconf CLK_TCK)

cpu() { awk -v t="$ticks" '{ printf "%.2f", ($14 + $15) / t }' "/proc/$1/stat"; }
cpu_ticks() { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
rss() { awk '/^VmRSS/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"; }
# Nanoseconds the main thread has run.
main_ns() { awk '{ print $1 }' "/proc/$1/schedstat"; }
# The notes window: "Dorvane" and large (a panel of the app's shares its title).
notes_window() { wmctrl -lG 2> /dev/null | awk '$8 == "Dorvane" && NF == 8 && $5 >= 600 && $6 >= 400 { print $1; exit }'; }
# Waits until the app has spent no CPU over a whole second (at most 30 s).
settle() {
    local before after
    for _ in $(seq 1 30); do
        before=$(cpu_ticks "$1"); sleep 1; after=$(cpu_ticks "$1")
        [ "$before" = "$after" ] && break
    done
}

# One launch of app $1 on data folder $2; prints:
# mapped-s app-cpu rss-MB max-key-ms mean-key-ms rss-after-keys-MB index-MB max-key-main-ms mean-key-main-ms
one() {
    local app="$1" work="$2"
    mkdir -p "$work/runtime"
    chmod 700 "$work/runtime"
    Xvfb -displayfd 1 -screen 0 2560x1440x24 -nolisten tcp > "$work/display" 2> "$work/xvfb.log" &
    local xpid=$!
    for _ in $(seq 1 100); do [ -s "$work/display" ] && break; sleep 0.1; done
    export DISPLAY=":$(head -n1 "$work/display")"
    openbox --sm-disable > "$work/openbox.log" 2>&1 &
    local wmpid=$!
    for _ in $(seq 1 100); do wmctrl -m > /dev/null 2>&1 && break; sleep 0.1; done

    local start mapped="" window=""
    start=$(date +%s.%N)
    XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime" HOME="$work" \
        QT_QPA_PLATFORM=xcb "$app" > "$work/app.log" 2>&1 &
    local pid=$!
    for _ in $(seq 1 6000); do
        window=$(notes_window)
        if [ -n "$window" ]; then
            mapped=$(awk -v s="$start" -v e="$(date +%s.%N)" 'BEGIN { printf "%.2f", e - s }')
            break
        fi
        kill -0 "$pid" 2> /dev/null || break
        sleep 0.02
    done
    local app_cpu memory keys_max="-" keys_mean="-" memory_keys="-" main_max="-" main_mean="-"
    app_cpu=$(cpu "$pid")
    settle "$pid"
    memory=$(rss "$pid")
    if [ -n "$window" ]; then
        wmctrl -i -a "$window"
        sleep 0.5
        xdotool key --window "$window" ctrl+f
        sleep 1
        settle "$pid"
        local costs=() mains=() before after main_before main_after
        for ((k = 0; k < ${#text}; ++k)); do
            local c="${text:k:1}"
            [ "$c" = " " ] && c=space
            before=$(cpu_ticks "$pid")
            main_before=$(main_ns "$pid")
            xdotool key --window "$window" "$c"
            sleep 0.6
            after=$(cpu_ticks "$pid")
            main_after=$(main_ns "$pid")
            costs+=($(((after - before) * 1000 / ticks)))
            mains+=($(awk -v a="$main_before" -v b="$main_after" 'BEGIN { printf "%.1f", (b - a) / 1e6 }'))
        done
        keys_max=$(printf "%s\n" "${costs[@]}" | sort -n | tail -n1)
        keys_mean=$(printf "%s\n" "${costs[@]}" | awk '{ s += $1 } END { printf "%.0f", s / NR }')
        main_max=$(printf "%s\n" "${mains[@]}" | sort -n | tail -n1)
        main_mean=$(printf "%s\n" "${mains[@]}" | awk '{ s += $1 } END { printf "%.1f", s / NR }')
        settle "$pid"
        memory_keys=$(rss "$pid")
        xdotool key --window "$window" ctrl+q
    fi
    for _ in $(seq 1 600); do kill -0 "$pid" 2> /dev/null || break; sleep 0.1; done
    kill -TERM "$pid" 2> /dev/null || true
    wait "$pid" 2> /dev/null || true
    kill -TERM "$wmpid" "$xpid" 2> /dev/null || true
    wait "$wmpid" "$xpid" 2> /dev/null || true
    local index
    index=$(stat -c %s "$work/data/dorvane/search.sqlite" 2> /dev/null | awk '{ printf "%.2f", $1 / 1048576 }')
    echo "${mapped:-timeout} $app_cpu $memory $keys_max $keys_mean $memory_keys ${index:--} $main_max $main_mean"
}

if [ "${NOTES_LAUNCH_INNER:-}" != 1 ]; then
    export NOTES_LAUNCH_INNER=1
    app_options=()
    for app in "${apps[@]}"; do app_options+=(-a "$app"); done
    exec dbus-run-session -- "$0" "${app_options[@]}" -f "$fill" -r "$rounds" -t "$text" "${cases[@]}"
fi

median() {
    awk -v c="$1" '{ v[NR] = $c } END {
        n = 0; for (k = 1; k <= NR; ++k) if (v[k] != "-" && v[k] != "timeout") a[++n] = v[k]
        for (k = 1; k <= n; ++k) for (j = k + 1; j <= n; ++j) if (a[j] + 0 < a[k] + 0) { t = a[k]; a[k] = a[j]; a[j] = t }
        printf "%s", n ? a[int((n + 1) / 2)] : "-" }'
}

echo "load: $(cut -d' ' -f1-3 /proc/loadavg); typed: \"$text\""
for notes in "${cases[@]}"; do
    template="$(mktemp -d)"
    "$fill" "$template/data/dorvane" "$notes"
    works=()
    for a in "${!apps[@]}"; do
        works+=("$(mktemp -d)")
        cp -a "$template/data" "${works[$a]}/data"
    done
    rm -rf "$template"
    declare -A lines=()
    for round in $(seq 0 "$rounds"); do
        for a in "${!apps[@]}"; do
            line=$(one "${apps[$a]}" "${works[$a]}")
            echo "  $notes notes, app $a, launch $round: $line (load $(cut -d' ' -f1 /proc/loadavg))" >&2
            if [ "$round" -gt 0 ]; then
                lines[$a]+="$line"$'\n'
            else
                lines["first$a"]="$line"
            fi
        done
    done
    printf "%-8s %-4s %8s %8s %8s %8s %8s %9s %8s %8s %9s\n" notes app mapped-s app-cpu rss-MB key-max key-mean rss-keys \
        index-MB main-max main-mean
    for a in "${!apps[@]}"; do
        set -- ${lines["first$a"]}
        printf "%-8s %-4s %8s %8s %8s %8s %8s %9s %8s %8s %9s  (first launch)\n" "$notes" "$a" "$1" "$2" "$3" "$4" "$5" "$6" "$7" \
            "${8:--}" "${9:--}"
        sizes=$(printf "%s" "${lines[$a]}" | awk '{ printf "%s ", $7 }')
        printf "%-8s %-4s %8s %8s %8s %8s %8s %9s %8s %8s %9s  (median of %s; index sizes: %s)\n" "$notes" "$a" \
            "$(printf "%s" "${lines[$a]}" | median 1)" "$(printf "%s" "${lines[$a]}" | median 2)" \
            "$(printf "%s" "${lines[$a]}" | median 3)" "$(printf "%s" "${lines[$a]}" | median 4)" \
            "$(printf "%s" "${lines[$a]}" | median 5)" "$(printf "%s" "${lines[$a]}" | median 6)" \
            "$(printf "%s" "${lines[$a]}" | median 7)" "$(printf "%s" "${lines[$a]}" | median 8)" \
            "$(printf "%s" "${lines[$a]}" | median 9)" "$rounds" "$sizes"
    done
    unset lines
    for work in "${works[@]}"; do rm -rf "$work"; done
done
echo "load: $(cut -d' ' -f1-3 /proc/loadavg)"
