#!/bin/sh
# A run with many live aircraft: the feed stand-in offers $APX_FLIGHTS (default 2000) flights
# within 9 nm of EGLL, a line every 4 s each, the simulator stand-in takes up to 3000 objects,
# and the program runs on the sample data for $APX_RUN_SECONDS (default 1200). Every 10 s it
# prints the objects in the simulator (created less removed), the refusals and the program's
# live records waiting for creation; at the end the highest count and when it was reached.
# Not part of the tests: it takes the whole run time. Ports and folders are its own.
set -e
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${APX_BUILD:-$ROOT/build}
FLIGHTS=${APX_FLIGHTS:-2000}
SECONDS_TO_RUN=${APX_RUN_SECONDS:-1200}
RUN=${APX_RUN_DIR:-$(mktemp -d /tmp/apronix-many-XXXXXX)}

cmake --build "$BUILD" -j4 --target Apronix_P3D apx_simulator apx_feed sample_dbase_zip \
  sample_aig_regcodes_zip >/dev/null

mkdir -p "$RUN/work/docs" "$RUN/server" "$RUN/config/Apronix_P3D" "$RUN/programdata" "$RUN/drives"
cp -R "$ROOT/sample/work/." "$RUN/work/"
cp -R "$ROOT/sample/server/." "$RUN/server/"
[ -d "$BUILD/sample/server" ] && cp -R "$BUILD/sample/server/." "$RUN/server/"
cp -R "$ROOT/sample/sim-config/AppData/." "$RUN/config/"
cp -R "$ROOT/sample/sim-config/ProgramData/." "$RUN/programdata/"
ln -sfn "$ROOT/sample/sim" "$RUN/drives/d"

# Four free ports: simulator link, traffic, weather, the program's server for the feed client.
set -- $(python3 -c '
import socket
held = [socket.socket() for _ in range(4)]
for s in held:
    s.bind(("127.0.0.1", 0))
print(" ".join(str(s.getsockname()[1]) for s in held))')
SIM_PORT=$1 TRAFFIC_PORT=$2 WEATHER_PORT=$3 SERVER_PORT=$4
# MAX_LIVE -1 (its default) sets no limit on live aircraft, so that all the flights may be live.
printf '<?xml version="1.0"?>\n<parameters>\n\t<parameter name="PORT_NUMBER" value="%s" />\n\t<parameter name="MAX_LIVE" value="-1" />\n</parameters>\n' \
  "$SERVER_PORT" > "$RUN/config/Apronix_P3D/parameters.xml"

export APX_DOWNLOAD_BASE="file://$RUN/server/"
export XDG_CONFIG_HOME="$RUN/config" XDG_RUNTIME_DIR="$RUN/config"
export APX_PROGRAMDATA="$RUN/programdata" APX_DRIVES="$RUN/drives"
export APX_SIM_ADDRESS="127.0.0.1:$SIM_PORT" APX_TRAFFIC_PORT="$TRAFFIC_PORT" APX_WEATHER_PORT="$WEATHER_PORT"

python3 "$ROOT/bench/many_aircraft_traffic.py" "$FLIGHTS" "$SECONDS_TO_RUN" "$RUN/traffic.rec"

pids=""
stop_all() { [ -n "$pids" ] && kill $pids 2>/dev/null || true; wait 2>/dev/null || true; }
trap stop_all EXIT

"$BUILD/tools/simulator/apx_simulator" --tree "$ROOT/sample/sim/Prepar3D v5" --tree "$ROOT/sample/sim/Addons" \
  --journal "$RUN/simulator-journal.jsonl" --script parked --start 51.4704,-0.4868,270 --elevation 83 \
  --max-objects 3000 < /dev/null > "$RUN/simulator.out" 2>&1 &
pids="$pids $!"
"$BUILD/tools/feed/apx_feed" --local --replay "$RUN/traffic.rec" --weather '{"QNH":1009}' \
  --connect "$SERVER_PORT" --connect-wait "$SECONDS_TO_RUN" --log "$RUN/feed-requests.log" > "$RUN/feed.out" 2>&1 &
pids="$pids $!"
sleep 1

cd "$RUN/work"
echo "Apronix_P3D runs in $RUN/work for $SECONDS_TO_RUN s with $FLIGHTS flights offered"
xvfb-run -a -s "-screen 0 1920x1080x24" "$BUILD/Apronix_P3D" > "$RUN/program.out" 2>&1 &
program=$!
pids="$pids $program"

# Follows the journal as it grows and prints the counts every 10 s until the time is up.
python3 - "$RUN/simulator-journal.jsonl" "$SECONDS_TO_RUN" <<'EOF'
import json, os, sys, time
path, limit = sys.argv[1], float(sys.argv[2])
counts = {"created": 0, "removed": 0, "refused": 0}
best, best_at, start, offset, rest = 0, 0.0, time.time(), 0, b""
while time.time() - start < limit:
    time.sleep(10)
    if os.path.exists(path):
        with open(path, "rb") as journal:
            journal.seek(offset)
            data = rest + journal.read()
            offset = journal.tell()
        lines = data.split(b"\n")
        rest = lines.pop()
        for line in lines:
            for kind in counts:
                if b'"kind":"' + kind.encode() + b'"' in line:
                    counts[kind] += 1
    objects = counts["created"] - counts["removed"]
    elapsed = time.time() - start
    if objects > best:
        best, best_at = objects, elapsed
    print(f"{elapsed:6.0f} s  objects {objects:5d}  created {counts['created']:5d}  "
          f"removed {counts['removed']:5d}  refused {counts['refused']:4d}", flush=True)
print(f"highest: {best} objects at {best_at:.0f} s")
EOF

# The program under xvfb-run takes SIGTERM as its close box; xvfb-run then ends its display.
inner=$(pgrep -P $program -x Apronix_P3D || true)
kill -TERM ${inner:-$program} 2>/dev/null || true
wait $program 2>/dev/null || true
echo "log: $RUN/work/Log.txt; journal: $RUN/simulator-journal.jsonl"
