#!/usr/bin/env bash
# Builds the disk image of a generated tree with kavo and runs the same searches with kavo,
# find, plocate (its own updatedb into a private database) and fdfind, in one run.
#
#   bench/compare.sh [ENTRIES] [TREE_DIR]     (defaults: 1000000, /tmp/kavo-bench-tree)
#
# Needs a built tree (make), python3, and the Debian packages plocate, fd-find and hyperfine
# for the comparison columns (missing tools are skipped). Numbers are wall times, warm cache.
# KAVO_BEFORE=path/to/an/older/kavo adds its column on the same image (it reads no search
# index); NO_WALKERS=1 leaves out fdfind and find, which take seconds per run on big trees;
# RUNS=N sets the hyperfine runs per median (default 10).
set -euo pipefail

entries=${1:-1000000}
tree=${2:-/tmp/kavo-bench-tree}
here=$(cd "$(dirname "$0")" && pwd)
kavo=${KAVO:-$here/../build/src/cli/kavo}
work=$(mktemp -d /tmp/kavo-bench-XXXXXX)
trap 'rm -rf "$work"' EXIT

[ -x "$kavo" ] || { echo "compare: build kavo first (make)" >&2; exit 2; }
if [ ! -d "$tree" ]; then
  python3 "$here/make_tree.py" "$tree" --entries "$entries"
fi
has() { command -v "$1" >/dev/null 2>&1; }
export KAVO_DRIVES="T:=$tree:HD"
k() { "$kavo" --home "$work/home" "$@"; }

seconds() {  # the wall time of a command, in seconds (output discarded)
  local start end
  start=$(date +%s%N); "$@" >/dev/null 2>&1; end=$(date +%s%N)
  printf '%d.%03d' $(( (end - start) / 1000000000 )) $(( (end - start) / 1000000 % 1000 ))
}
peak_mb() {  # peak memory of a command, in MB
  /usr/bin/time -f '%M' "$@" 2>&1 >/dev/null | tail -1 | awk '{printf "%.0f", $1 / 1024}'
}

find "$tree" -printf '%p\t%s\t%T@\n' >/dev/null  # warm the cache
echo "## Building (warm cache)"
printf '%-44s %10s\n' "operation" "seconds"
printf '%-44s %10s\n' "find TREE -printf '%p\\t%s\\t%T@\\n'" \
  "$(seconds find "$tree" -printf '%p\t%s\t%T@\n')"
printf '%-44s %10s\n' "kavo image build T: --one-thread" "$(seconds k image build 'T:' --one-thread)"
printf '%-44s %10s\n' "kavo image build T: (reads folders ahead)" "$(seconds k image build 'T:')"
mem=$(peak_mb "$kavo" --home "$work/home" image build 'T:')
printf '%-44s %10s\n' "kavo image build T: (peak MB)" "$mem"
if has updatedb; then
  printf '%-44s %10s\n' "plocate updatedb (private db)" \
    "$(seconds updatedb -l no -U "$tree" -o "$work/plocate.db")"
fi

image=$(ls "$work"/home/Archives/HD/T.nvi)
info=$(ls "$work"/home/Archives/HD/T-Info.nvi)
index="$work"/home/Archives/HD/T-Search.idx
files=$(find "$tree" | wc -l)
echo
echo "## Size on disk"
echo "image record file: $(stat -c %s "$image") bytes, info file: $(stat -c %s "$info") bytes," \
  "$(( ($(stat -c %s "$image") + $(stat -c %s "$info")) / files )) bytes per entry ($files entries)"
[ -f "$index" ] && echo "search index: $(stat -c %s "$index") bytes," \
  "$(( $(stat -c %s "$index") / files )) bytes per entry"
has updatedb && echo "plocate database: $(stat -c %s "$work/plocate.db") bytes," \
  "$(( $(stat -c %s "$work/plocate.db") / files )) bytes per entry"

echo
echo "## Searching (whole-process wall time, median of hyperfine runs, milliseconds)"
queries=(".mp3" "summer_plan" "zzqqx" "scan_*7" "report*2024")
before=${KAVO_BEFORE:-}
median() {
  if has hyperfine; then
    hyperfine -N -i -w 2 -r "${RUNS:-10}" --export-json "$work/h.json" "$(printf '%q ' "$@")" \
      >/dev/null 2>&1 &&
      python3 -c "import json;print('%.1f' % (json.load(open('$work/h.json'))['results'][0]['median']*1000))"
  else
    python3 -c "print('%.1f' % ($(seconds "$@") * 1000))"
  fi
}
ratio() { python3 -c "import sys;a,b=sys.argv[1:];print('-' if '-' in (a,b) else '%.2f' % (float(a)/float(b)))" "$1" "$2"; }
printf '%-14s %9s %9s %9s %9s %11s %8s %9s %9s\n' "query" "kavo" "before" "plocate" "fdfind" \
  "find -iname" "hits" "kavo/pl" "before/pl"
for q in "${queries[@]}"; do
  glob="*$q*"
  [ "$q" = ".mp3" ] && glob="*.mp3"
  kv=$(median "$kavo" --home "$work/home" --tsv find "$q")
  hits=$(k --tsv find "$q" 2>/dev/null | wc -l)
  bf=-; pl=-; fd=-; fi_=-
  if [ -n "$before" ]; then bf=$(median "$before" --home "$work/home" --tsv find "$q"); fi
  if has plocate; then pl=$(median plocate -d "$work/plocate.db" -i "$glob"); fi
  if [ -z "${NO_WALKERS:-}" ]; then
    if has fdfind; then fd=$(median fdfind -u -i -g "$glob" "$tree"); fi
    fi_=$(median find "$tree" -iname "$glob")
  fi
  printf '%-14s %9s %9s %9s %9s %11s %8s %9s %9s\n' "$q" "$kv" "$bf" "$pl" "$fd" "$fi_" "$hits" \
    "$(ratio "$kv" "$pl")" "$(ratio "$bf" "$pl")"
done
