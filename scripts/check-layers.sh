#!/usr/bin/env bash
# Reads every source file's #include lines against scripts/layers.txt and names each include that
# reaches up a layer, across to a sibling folder, or into Qt headers its folder may not use.
# Usage: check-layers.sh [source root]   (exit 1 when any include breaks a rule)
set -uo pipefail
root="$(cd "${1:-$(dirname "$0")/..}" && pwd)"
table="$root/scripts/layers.txt"
[ -f "$table" ] || { echo "check-layers: no layer table at $table" >&2; exit 2; }

declare -A layer rule
while read -r folder level how _; do
  [[ -z "$folder" || "$folder" == \#* ]] && continue
  layer[$folder]=$level
  rule[$folder]=${how:-}
done < "$table"

qt="${QT_INCLUDE_DIR:-}"
if [ -z "$qt" ]; then
  core=$(find /usr/include -maxdepth 3 -type d -name QtCore -path '*qt6*' 2>/dev/null | head -1)
  qt=$(dirname "${core:-/usr/include/qt6/QtCore}")
fi
[ -d "$qt/QtCore" ] || { echo "check-layers: no Qt headers under $qt" >&2; exit 2; }

# Sets `found` to the folder when the table lists it, or to nothing. Every folder holding sources is
# listed on its own (no prefixes), so a new folder has to be placed before it builds. Builtins
# only: this runs for every include.
owner() {
  if [ -n "${layer[$1]+x}" ]; then found=$1; else found=""; fi
}

failures=0
fail() {
  echo "$1: includes $2: $3"
  failures=$((failures + 1))
}

cd "$root"
files=$(find DorvaneKit Platform Dorvane DorvaneWidgets -type f \( -name '*.h' -o -name '*.cpp' \) 2>/dev/null | sort)
for file in $files; do
  owner "${file%/*}"
  if [ -z "$found" ]; then
    echo "$file: its folder is not in scripts/layers.txt"
    failures=$((failures + 1))
  fi
done

# One pass over every include line: "file:#include ...".
while IFS= read -r line; do
  file=${line%%:*}
  dir=${file%/*}
  owner "$dir"
  from=$found
  [ -z "$from" ] && continue
  include=${line#*#*include}
  include=${include#"${include%%[!\ 	]*}"}
  case "$include" in
  \"*)
    name=${include#\"}; name=${name%%\"*}
    target=""
    if [ -f "$dir/$name" ]; then target="$dir/$name"
    elif [[ "$name" == */* && -f "Dorvane/$name" ]]; then target="Dorvane/$name"
    elif [ -f "DorvaneKit/$name" ]; then target="DorvaneKit/$name"
    elif [ -f "Platform/$name" ]; then target="Platform/$name"
    fi
    [ -z "$target" ] && continue
    owner "${target%/*}"
    to=$found
    [ -z "$to" ] || [ "$to" == "$from" ] && continue
    if (( ${layer[$to]} > ${layer[$from]} )); then
      fail "$file" "\"$name\"" "$from (layer ${layer[$from]}) may not include $to (layer ${layer[$to]}), a higher layer"
    elif (( ${layer[$to]} == ${layer[$from]} )); then
      fail "$file" "\"$name\"" "$from and $to are sibling folders on layer ${layer[$from]}; talk through a lower layer"
    fi
    ;;
  \<*)
    name=${include#<}; name=${name%%>*}
    base=${name##*/}
    case "${rule[$from]}" in
    no-widgets)
      if [[ "$name" == QtWidgets/* || -f "$qt/QtWidgets/$base" ]]; then
        fail "$file" "<$name>" "$from may not use widgets (a Qt Widgets header)"
      fi
      ;;
    core-only)
      if [[ "$base" == Q* && ! -f "$qt/QtCore/$base" ]] || [[ "$name" == Qt*/* && "$name" != QtCore/* ]]; then
        fail "$file" "<$name>" "$from uses Qt Core only"
      fi
      ;;
    esac
    ;;
  esac
done < <([ -n "$files" ] && grep -HE '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' $files)

if (( failures > 0 )); then
  echo "check-layers: $failures include(s) break the layers of scripts/layers.txt (see docs/layers.md)"
  exit 1
fi
echo "check-layers: every include follows scripts/layers.txt"
