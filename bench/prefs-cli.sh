#!/usr/bin/env bash
# The preferences tool as a whole process beside gsettings with its keyfile backend, in one
# hyperfine run: `morphodrome-prefs get` and `set` against `gsettings get` and `set` on a
# string value, each run RUNS times (200 unless set) after a warm-up, and the wall time per
# call. Both save as they do by default: the tool waits until its set is on the disk, and
# so does gsettings (fsync before its rename). The files lie in the build directory, on the
# disk the build uses.
#   bench/prefs-cli.sh [BUILD_DIR]        (default: build)
set -euo pipefail
cd "$(dirname "$0")/.."
build=$(cd "${1:-build}" && pwd)
runs=${RUNS:-200}
tool=$build/morphodrome-prefs
[ -x "$tool" ] || { echo "no $tool: build it first" >&2; exit 1; }
for program in gsettings glib-compile-schemas hyperfine; do
  command -v $program >/dev/null \
    || { echo "$program is missing (scripts/install-deps.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d "$build/prefs-cli-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/schemas" "$work/config"
cat >"$work/schemas/com.korvane.MorphodromeBench.gschema.xml" <<'SCHEMA'
<?xml version="1.0" encoding="UTF-8"?>
<schemalist>
  <schema id="com.korvane.MorphodromeBench" path="/com/korvane/morphodrome-bench/">
    <key name="num-color" type="s">
      <default>'Black'</default>
    </key>
  </schema>
</schemalist>
SCHEMA
glib-compile-schemas "$work/schemas"

# One environment for both: the settings of the run, the schema, the keyfile backend.
export XDG_CONFIG_HOME=$work/config GSETTINGS_SCHEMA_DIR=$work/schemas GSETTINGS_BACKEND=keyfile
unset POLL_INTERVAL LIBRARY_PATH PREFS_SYNC
app=x-vnd.korvane-Morphodrome set=settings schema=com.korvane.MorphodromeBench
"$tool" set $app $set numColor string DeepPink
gsettings set $schema num-color DeepPink
[ "$("$tool" get $app $set numColor)" = DeepPink ] || { echo "the tool does not work" >&2; exit 1; }
[ "$(gsettings get $schema num-color)" = "'DeepPink'" ] \
  || { echo "gsettings does not work" >&2; exit 1; }

hyperfine --shell=none --warmup 10 --runs "$runs" --export-json "$work/result.json" \
  --command-name "morphodrome-prefs get" "$tool get $app $set numColor" \
  --command-name "gsettings get" "gsettings get $schema num-color" \
  --command-name "morphodrome-prefs set" "$tool set $app $set numColor string DeepPink" \
  --command-name "gsettings set" "gsettings set $schema num-color DeepPink" \
  >"$work/hyperfine.log" 2>&1 || { cat "$work/hyperfine.log"; exit 1; }

echo "Per call, wall time over $runs runs ($(df -T "$build" | awk 'NR == 2 { print $2 }') at $build):"
python3 - "$work/result.json" <<'REPORT'
import json, sys
results = {r["command"]: r for r in json.load(open(sys.argv[1]))["results"]}
print("%-24s %9s %9s %9s %9s" % ("", "mean ms", "stddev", "median", "min ms"))
for name, r in results.items():
    print("%-24s %9.2f %9.2f %9.2f %9.2f" % (name, r["mean"] * 1e3, r["stddev"] * 1e3,
        r["median"] * 1e3, r["min"] * 1e3))
for verb in ("get", "set"):
    ours = results["morphodrome-prefs " + verb]["median"]
    theirs = results["gsettings " + verb]["median"]
    print("%s: gsettings takes %.1f times as long as morphodrome-prefs (medians)"
        % (verb, theirs / ours))
REPORT
