#!/usr/bin/env bash
# Small messages with and without dictionaries: cuts two real files of a
# Debian system into messages of about 1.5 KB at line ends, trains a 64 KiB
# dictionary on nine in ten with `zeltra --train` and with `zstd --train`,
# then compresses each of the other messages on its own and prints the
# total bytes of every way as a Markdown table (zeltra with its dictionary in
# compact frames, the form for small messages), then how they compare and
# where zeltra's bytes with its dictionary go (zeltra_token_census):
#
#   JSON messages   iso-codes' ISO 639-3 table (Debian package iso-codes)
#   log chunks      the service log that zeltra_log_sample writes
#
# Needs gzip and zstd (Debian package zstd) and a build of the project.
#   bench/small_messages.sh DIR [BUILD]     (BUILD defaults to build)
set -euo pipefail
export LC_ALL=C

usage() {
  echo "usage: $0 DIR [BUILD]" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
dir=$1
build=${2:-build}
zeltra=$build/cli/zeltra
log_sample=$build/bench/zeltra_log_sample
census=$build/bench/zeltra_token_census
json=/usr/share/iso-codes/json/iso_639-3.json
message_size=1500
dictionary_size=65536
for tool in gzip zstd "$zeltra" "$log_sample" "$census"; do
  command -v "$tool" >/dev/null || { echo "$0: $tool not found" >&2; exit 1; }
done
[ -f "$json" ] || { echo "$0: $json not found (Debian package iso-codes)" >&2; exit 1; }

# cut_messages NAME < FILE: DIR/NAME/train and DIR/NAME/test, the lines of
# FILE gathered into messages of at least message_size bytes (the last may be
# shorter), every tenth into test.
cut_messages() {
  rm -rf "${dir:?}/$1"
  mkdir -p "$dir/$1/train" "$dir/$1/test"
  awk -v out="$dir/$1" -v size=$message_size '
    function emit() {
      n++
      file = sprintf("%s/%s/%04d", out, n % 10 == 0 ? "test" : "train", n)
      printf "%s", message > file
      close(file)
      message = ""
    }
    { message = message $0 "\n"; if (length(message) >= size) emit() }
    END { if (message != "") emit() }'
}

# total COMMAND...: the bytes COMMAND writes for each test message, summed.
total() {
  local sum=0 file
  for file in "$messages"/test/*; do
    sum=$((sum + $("$@" < "$file" | wc -c)))
  done
  echo "$sum"
}

# grouped N: N with commas between groups of three digits.
grouped() { echo "$1" | sed ':a;s/\B[0-9]\{3\}\>/,&/;ta'; }

# ratio A B: A / B with two decimals.
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

# row NAME LABEL: trains both dictionaries on DIR/NAME's training messages
# and prints the table's row for its test messages; the comparisons go to
# DIR/ratios and where the bytes go to DIR/census, printed after the table.
row() {
  messages=$dir/$1
  "$zeltra" -q -f --train "$messages"/train/* -o "$messages/zeltra.dict" --maxdict=$dictionary_size
  zstd -q -f --train "$messages"/train/* -o "$messages/zstd.dict" --maxdict=$dictionary_size 2>/dev/null
  local test_bytes count gz zs zsd z12 z9 z12c z12d
  test_bytes=$(cat "$messages"/test/* | wc -c)
  count=$(ls "$messages"/test | wc -l)
  gz=$(total gzip -9 -c)
  zs=$(total zstd -19 -q -c)
  zsd=$(total zstd -19 -q -c -D "$messages/zstd.dict")
  z12=$(total "$zeltra" -12 -q -c)
  z9=$(total "$zeltra" -9 -q -c)
  z12c=$(total "$zeltra" -12 -q -c --compact)
  z12d=$(total "$zeltra" -12 -q -c --compact -D "$messages/zeltra.dict")
  echo "| $2 ($(grouped "$test_bytes") in $count) | $(grouped "$gz") | $(grouped "$zs") | $(grouped "$zsd") |" \
    "$(grouped "$z12") | $(grouped "$z9") | $(grouped "$z12d") |"
  echo "$2: zeltra -12 with its dictionary is $(ratio "$z12d" "$z12")x zeltra -12 without" \
    "($(ratio "$z12d" "$z12c")x of $(grouped "$z12c") in compact frames without) and" \
    "$(ratio "$z12d" "$zsd")x zstd -19 with zstd's ($(wc -c < "$messages/zeltra.dict") and" \
    "$(wc -c < "$messages/zstd.dict") bytes of dictionary)" >> "$dir/ratios"
  "$census" "$messages/zeltra.dict" "$messages"/test/* > "$messages/census"
  local payload
  payload=$(sed -n 's/^payload: \([0-9]*\) bytes$/\1/p' "$messages/census")
  {
    echo "$2: frame fields: $count frames, $((z12d - payload)) bytes taken"
    grep -v '^payload:' "$messages/census" | sed "s/^/$2: /"
  } >> "$dir/census"
}

cut_messages json < "$json"
"$log_sample" "$dir/service.log" >/dev/null
cut_messages log < "$dir/service.log"

rm -f "$dir/ratios" "$dir/census"
echo "| set (test bytes in messages) | gzip -9 | zstd -19 | zstd -19 with a 64 KiB dictionary from \`zstd --train\` |" \
  "zeltra -12 (frames) | zeltra -9 | zeltra -12 --compact with a 64 KiB dictionary from \`zeltra --train\` |"
echo "|---|--:|--:|--:|--:|--:|--:|"
row json "JSON messages"
row log "log chunks"
echo
cat "$dir/ratios"
echo
cat "$dir/census"
