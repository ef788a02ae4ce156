#!/usr/bin/env bash
# Instructions a tick of the running clock costs, counted by callgrind (valgrind), which does
# not depend on the machine's load: the clock runs under it on a private X server (Xvfb) for
# SECONDS_TO_RUN (60) seconds. A tick is a call of the Clocker's Draw from its loop; its cost
# is what that call takes, all it calls included (painting, the changed area, the conversion
# to the window's pixels and the put to the X server). Reported: ticks, instructions a tick,
# and the functions that take the most of it, a tick each (inclusive).
#   bench/tick-instructions.sh [BUILD_DIR]        (default: build; a Release build)
# MORPHODROME=PATH measures another build of the clock.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
seconds=${SECONDS_TO_RUN:-60}
clock_program=${MORPHODROME:-$build/morphodrome}
. bench/x-bench-helpers.sh
need_built "$clock_program"
for tool in valgrind callgrind_annotate Xvfb xdpyinfo python3; do
  command -v "$tool" >/dev/null || { echo "$tool is missing" >&2; exit 1; }
done
mkdir -p "$work/config"

start_x_server "$work/display"
display=$(x_display "$work/display")

HOME=$work XDG_CONFIG_HOME=$work/config DISPLAY=$display valgrind --tool=callgrind \
  --separate-threads=yes --callgrind-out-file="$work/callgrind.out" "$clock_program" \
  >"$work/clock.log" 2>&1 &
clock=$!
pids+=("$clock")
sleep "$seconds"
kill -TERM "$clock"
wait "$clock" || true

# The Clocker's own file: the thread that ran the loop.
file=$(grep -l 'MorphodromeView::_run_clock' "$work"/callgrind.out-* | head -n 1)
[ -n "$file" ] || { echo "no Clocker thread in the profile" >&2; cat "$work/clock.log" >&2; exit 1; }
callgrind_annotate --inclusive=yes --threshold=100 "$file" > "$work/inclusive.txt"
python3 - "$file" "$work/inclusive.txt" <<'EOF'
import re, sys

profile, inclusive = sys.argv[1], sys.argv[2]
# Calls of Draw made by the loop, and what they cost: callgrind's "calls=" lines, with names
# compressed to "(id) name" at their first use.
names = {}
def name_of(text):
    m = re.match(r'\((\d+)\)(?: (.*))?', text)
    if not m:
        return text
    if m.group(2) is not None:
        names[m.group(1)] = m.group(2)
    return names.get(m.group(1), text)

ticks = 0
cost = 0
caller = callee = None
expect_cost = False
with open(profile) as f:
    for line in f:
        line = line.rstrip('\n')
        if expect_cost:
            expect_cost = False
            if caller and caller.startswith('MorphodromeView::MyGoFunc') \
                    and callee.startswith('MorphodromeView::Draw'):
                fields = line.split()
                if len(fields) >= 2:
                    cost += int(fields[1])
            continue
        if line.startswith('fn='):
            caller = name_of(line[3:])
        elif line.startswith('cfn='):
            callee = name_of(line[4:])
        elif line.startswith('calls='):
            expect_cost = True
            if caller and caller.startswith('MorphodromeView::MyGoFunc') \
                    and callee.startswith('MorphodromeView::Draw'):
                ticks += int(line[6:].split()[0])
if ticks == 0:
    sys.exit('no tick found in the profile')
print(f'ticks: {ticks}')
print(f'instructions a tick: {cost / ticks:,.0f}')
print('\nthe functions that take the most, instructions a tick (inclusive):')
shown = 0
with open(inclusive) as f:
    for line in f:
        m = re.match(r'\s*([\d,]+) \([^)]*\)\s+[^:\s]*:(.*)$', line)
        if not m:
            continue
        function = re.sub(r' \[[^]]*\]$', '', m.group(2).strip())
        if not any(part in function for part in ('ClockFace', 'MorphodromeView::Draw',
                'MorphodromeView::Show', 'MorphodromeView::Present', 'changed_area',
                'copy_area', 'BView::DrawBitmap', 'CopyBitmap', 'DirectPuts::', 'BWindow::',
                'WindowLink', 'xcb_', 'paint_', 'Paint', 'Fill')):
            continue
        if function.startswith('MorphodromeView::MyGoFunc') or 'thread_entry' in function:
            continue
        print(f'  {int(m.group(1).replace(",", "")) / ticks:10,.0f}  {function[:100]}')
        shown += 1
        if shown == 16:
            break
EOF
