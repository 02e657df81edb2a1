#!/usr/bin/env bash
# Gathers the benchmark's mixed set into DIR: real files of six kinds that a
# Debian system holds, each cut to at most 1 MiB, and the service log that
# zeltra_log_sample writes (the same bytes on every machine):
#
#   json_table.json     a JSON table (iso-codes' ISO 639-3 list)
#   markup.xml          XML (the shared MIME database's type list)
#   text_table.txt      a sorted text table (the locales' collation table)
#   shared_library.so   the C library's first MiB
#   manual.txt          a plain-text manual (coreutils' info manual)
#   service.log         zeltra_log_sample's log
#
# A kind whose file this system lacks is left out with a message, so the set
# may be smaller; the rest are always the same files. Then:
#   ./build/bench/zeltra_bench --levels 1-9 DIR
set -euo pipefail

usage() {
  echo "usage: $0 DIR [ZELTRA_LOG_SAMPLE]" >&2
  echo "  ZELTRA_LOG_SAMPLE defaults to build/bench/zeltra_log_sample" >&2
  exit 2
}
[ $# -ge 1 ] && [ $# -le 2 ] || usage
dir=$1
log_sample=${2:-build/bench/zeltra_log_sample}
mkdir -p "$dir"

# first_mib SOURCE NAME: the first MiB of SOURCE (a command's output when
# SOURCE is "-") as DIR/NAME.
first_mib() {
  if [ "$1" = - ]; then head -c 1048576 > "$dir/$2"; else head -c 1048576 "$1" > "$dir/$2"; fi
  echo "$2: $(wc -c < "$dir/$2") bytes"
}

missing() { echo "$1: left out ($2 not found; Debian package $3)" >&2; }

json=/usr/share/iso-codes/json/iso_639-3.json
if [ -f "$json" ]; then first_mib "$json" json_table.json; else missing json_table.json "$json" iso-codes; fi

xml=/usr/share/mime/packages/freedesktop.org.xml
if [ -f "$xml" ]; then first_mib "$xml" markup.xml; else missing markup.xml "$xml" shared-mime-info; fi

table=/usr/share/i18n/locales/iso14651_t1_common
if [ -f "$table" ]; then first_mib "$table" text_table.txt; else missing text_table.txt "$table" locales; fi

libc=$(ldconfig -p 2>/dev/null | awk '/libc\.so\.6 .*x86-64|libc\.so\.6 \(libc6\)/ {print $NF; exit}')
if [ -n "$libc" ] && [ -f "$libc" ]; then first_mib "$libc" shared_library.so; else missing shared_library.so libc.so.6 libc6; fi

manual=/usr/share/info/coreutils.info.gz
if [ -f "$manual" ]; then gzip -dc "$manual" | first_mib - manual.txt; else missing manual.txt "$manual" coreutils; fi

if [ -x "$log_sample" ]; then
  "$log_sample" "$dir/service.log"
  echo "service.log: $(wc -c < "$dir/service.log") bytes"
else
  missing service.log "$log_sample" "(build the benchmark)"
fi
