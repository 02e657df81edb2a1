#!/usr/bin/env bash
# Prints the paths of up to N real files of each kind found on this system
# (default 30), spread evenly over each kind's sorted list, for zeltra_sweep:
#   tests/sweep/system_files.sh 30 | build/tests/sweep/zeltra_sweep
# The count found of each kind goes to standard error.
set -euo pipefail
per_kind=${1:-30}

# kind, then find's arguments: where to look and which names.
kinds=(
  "json|/usr/share /usr/lib|-name *.json"
  "xml|/usr/share|-name *.xml -o -name *.svg -o -name *.ui"
  "html|/usr/share/doc /usr/share/gtk-doc /usr/lib/python3|-name *.html -o -name *.htm"
  "text|/usr/share/doc /usr/share/common-licenses /usr/share/dict|-name copyright -o -name *.txt -o -name README* -o -name words"
  "code|/usr/include /usr/lib/python3 /usr/share/perl5|-name *.h -o -name *.hpp -o -name *.py -o -name *.pm"
  "tables|/usr/share/i18n /usr/share/misc /usr/share/zoneinfo /usr/share/mime /usr/lib/locale|-name *.csv -o -name *.tsv -o -name * -path */locales/* -o -name magic* -o -name *.tab"
  "binaries|/usr/lib/x86_64-linux-gnu /usr/bin /usr/lib/gcc|-name *.so* -o -name *.a -o -perm -u+x"
  "fonts|/usr/share/fonts /usr/share/texmf /usr/lib/python3|-name *.ttf -o -name *.otf -o -name *.pfb -o -name *.woff*"
  "compressed|/usr/share/doc /usr/share/man /usr/share/icons /usr/share/pixmaps|-name *.gz -o -name *.xz -o -name *.png -o -name *.jpg -o -name *.zip"
  "logs|/var/log /var/lib/dpkg /var/cache/debconf|-name *.log -o -name status -o -name available -o -name *.dat"
)

for entry in "${kinds[@]}"; do
  IFS='|' read -r kind roots names <<<"$entry"
  # shellcheck disable=SC2086  # the roots and names are lists on purpose
  mapfile -t found < <(set -f; find $roots -type f -size +1k -readable \( $names \) 2>/dev/null | LC_ALL=C sort -u)
  total=${#found[@]}
  take=$(( total < per_kind ? total : per_kind ))
  echo "$kind: $take of $total" >&2
  for (( i = 0; i < take; i++ )); do
    printf '%s\n' "${found[$(( i * total / take ))]}"
  done
done
