#!/usr/bin/env bash
# Reads every source file's #include lines against scripts/layers.txt and names each include that
# reaches up a layer, across to a sibling folder, or into Qt headers its folder may not use; and
# against scripts/model-ops.txt, the app model's operation classes (docs/app-model.md).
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

# The app model's operation classes (scripts/model-ops.txt, docs/app-model.md): level and the
# feature folders that may include each; AppModel.h's line budget and the AppModel*.cpp files not
# split yet. Without the table these checks are skipped.
ops_table="$root/scripts/model-ops.txt"
declare -A op_level op_users unsplit
budget=""
if [ -f "$ops_table" ]; then
  while read -r name level users; do
    [[ -z "$name" || "$name" == \#* ]] && continue
    case "$name" in
    budget) budget=$level ;;
    unsplit) for f in $level $users; do unsplit[$f]=1; done ;;
    *) op_level[$name]=$level; op_users[$name]=" ${users:-} " ;;
    esac
  done < "$ops_table"
fi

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

if [ -f "$ops_table" ]; then
  for file in Dorvane/Model/*Ops.h; do
    [ -f "$file" ] || continue
    op=${file##*/}; op=${op%.h}
    if [ -z "${op_level[$op]+x}" ]; then
      echo "$file: an operation class missing from scripts/model-ops.txt"
      failures=$((failures + 1))
    fi
  done
  for file in Dorvane/Model/AppModel*.cpp; do
    [ -f "$file" ] || continue
    base=${file##*/}
    if [ "$base" != AppModel.cpp ] && [ -z "${unsplit[$base]+x}" ]; then
      echo "$file: a new AppModel*.cpp; a feature's operations go into a class of their own (docs/app-model.md)"
      failures=$((failures + 1))
    fi
  done
  if [ -n "$budget" ] && [ -f Dorvane/Model/AppModel.h ]; then
    lines=$(wc -l < Dorvane/Model/AppModel.h)
    if (( lines > budget )); then
      echo "Dorvane/Model/AppModel.h: $lines lines, over its budget of $budget in scripts/model-ops.txt"
      failures=$((failures + 1))
    fi
  fi
fi

# An include of an operation class's header from `file` (its folder `dir`): AppModel.h includes
# none, an op only those below it, a feature folder only those that name it.
check_op_include() {
  local file=$1 dir=$2 name=$3 op=$4
  local base=${file##*/}; base=${base%.*}
  case "$dir" in
  Dorvane/Model)
    if [ "$base" == AppModel ] && [[ "$file" == *.h ]]; then
      fail "$file" "\"$name\"" "AppModel.h includes no operation class; forward-declare $op"
    elif [ -n "${op_level[$base]+x}" ] && [ "$base" != "$op" ] && (( ${op_level[$op]} >= ${op_level[$base]} )); then
      fail "$file" "\"$name\"" "$base (level ${op_level[$base]}) may include only operation classes on a lower level, not $op (level ${op_level[$op]})"
    fi
    ;;
  Dorvane/Shell | Dorvane | DorvaneWidgets*) ;;
  Dorvane/*)
    local folder=${dir#Dorvane/}
    if [[ "${op_users[$op]}" != *" $folder "* ]]; then
      fail "$file" "\"$name\"" "$dir is not on $op's line in scripts/model-ops.txt"
    fi
    ;;
  esac
}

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
    if [[ "$target" == Dorvane/Model/*.h ]]; then
      op=${target##*/}; op=${op%.h}
      [ -n "${op_level[$op]+x}" ] && check_op_include "$file" "$dir" "$name" "$op"
    fi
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
  echo "check-layers: $failures finding(s) break scripts/layers.txt or scripts/model-ops.txt (see docs/layers.md, docs/app-model.md)"
  exit 1
fi
echo "check-layers: every include follows scripts/layers.txt and scripts/model-ops.txt"
