#!/usr/bin/env bash
# Times the program from outside, as a user meets it: under Xvfb, xdotool sends the click or key and
# screen_change_ms waits for the main list on the screen to stop changing (300 ms unchanged), from the
# start of xdotool to the list's last change (xdotool's own start, a few ms, is included; the buttons'
# looks, which settle later, are not). Runs on a copy of FILE; prints each run and
# the median of each action: Search (a category name) and Back, Add's dialog opening and its Continue
# (the first one of the session first), Delete answered by its key letter and by Enter.
# Usage: bench/ui/outside_timing.sh FILE [RUNS]     (needs xvfb, xdotool; build/bin from the build)
set -euo pipefail
file=$1
runs=${2:-5}
bin=$(cd "$(dirname "$0")/../../build/bin" && pwd)
work=$(mktemp -d)
cp "$file" "$work/ledger.bgt"
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
trap 'kill $program $xvfb 2>/dev/null; rm -rf "$work"' EXIT
export DISPLAY=$display
sleep 1
"$bin/pursely" "$work/ledger.bgt" >/dev/null 2>&1 &
program=$!
window=$(xdotool search --sync --name "^Pursely - Ver")
sleep 3
eval "$(xdotool getwindowgeometry --shell "$window")"
at() { xdotool mousemove $((X + $1)) $((Y + $2)); sleep 0.3; }
timed() {  # name command...
    local name=$1; shift
    local ms
    ms=$("$bin/screen_change_ms" $((X + 20)) $((Y + 41)) 656 503 300 "$@")  # the main list
    echo "$name $ms" | tee -a "$work/times"
    sleep 0.5
}
for ((i = 1; i <= runs; i++)); do
    at 117 9; xdotool click 1; sleep 0.4    # Tasks
    at 145 76; xdotool click 1; sleep 0.5   # Search
    at 409 270; xdotool click 1; xdotool type --delay 10 groceries
    at 389 335; timed search xdotool click 1
    at 739 519; timed back xdotool click 1
    at 739 70; timed add_open xdotool click 1
    at 384 231; xdotool click 1; xdotool type --delay 10 Salary
    at 302 260; xdotool click 1; xdotool type --delay 10 12.34
    at 550 406; timed add_continue xdotool click 1
    for key in y Return; do
        at 260 207; xdotool click 1
        at 739 170; xdotool click 1; sleep 0.6
        timed "delete_$key" xdotool key "$key"
    done
done
echo "medians:"
for name in search back add_open add_continue delete_y delete_Return; do
    grep "^$name " "$work/times" | awk '{print $2}' | sort -n |
        awk -v n="$name" '{v[NR] = $1} END {print n, v[int((NR + 1) / 2)], "ms (max", v[NR] ")"}'
done
