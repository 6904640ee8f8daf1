#!/usr/bin/env bash
# The layer check passes on the tree as it is and names each kind of include it must refuse.
set -uo pipefail
source_root="$(cd "$(dirname "$0")/../.." && pwd)"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0

copy_tree() {
  rm -rf "$work/tree"
  mkdir -p "$work/tree/scripts"
  cp -r "$source_root/DorvaneKit" "$source_root/Platform" "$source_root/Dorvane" "$work/tree/"
  cp "$source_root/scripts/layers.txt" "$source_root/scripts/model-ops.txt" "$source_root/scripts/check-layers.sh" \
    "$work/tree/scripts/"
}

# expect_refusal <description> <file> <line to add> <text the report must hold>
expect_refusal() {
  copy_tree
  printf '%s\n' "$3" >> "$work/tree/$2"
  local out
  if out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1); then
    echo "FAIL: $1: the check passed"
    status=1
  elif ! grep -qF -- "$4" <<<"$out"; then
    echo "FAIL: $1: the report lacks '$4':"
    echo "$out"
    status=1
  else
    echo "ok: $1"
  fi
}

copy_tree
if out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1); then
  echo "ok: the tree as it is passes"
else
  echo "FAIL: the tree as it is breaks the layers:"
  echo "$out"
  status=1
fi

expect_refusal "model reaching up to the shell" Dorvane/Model/AppModel.cpp '#include "Shell/AppDelegate.h"' \
  'Dorvane/Model/AppModel.cpp: includes "Shell/AppDelegate.h": Dorvane/Model (layer 4) may not include Dorvane/Shell (layer 7), a higher layer'
expect_refusal "store reaching up to the kit" Dorvane/Store/Store.cpp '#include "UI/Theme.h"' \
  'Dorvane/Store/Store.cpp: includes "UI/Theme.h": Dorvane/Store (layer 3) may not include Dorvane/UI (layer 5)'
expect_refusal "kit reaching up to a feature" Dorvane/UI/Theme.h '#include "Desk/DeskController.h"' \
  'Dorvane/UI/Theme.h: includes "Desk/DeskController.h": Dorvane/UI (layer 5) may not include Dorvane/Desk (layer 6)'
expect_refusal "one feature including another" Dorvane/Capture/CheatSheetView.cpp '#include "Desk/DeskController.h"' \
  'Dorvane/Capture and Dorvane/Desk are sibling folders on layer 6'
expect_refusal "a widget header in the model" Dorvane/Model/AppModel.h '#include <QWidget>' \
  'Dorvane/Model/AppModel.h: includes <QWidget>: Dorvane/Model may not use widgets'
expect_refusal "a Gui header in the pure library" DorvaneKit/Markdown.cpp '#include <QColor>' \
  'DorvaneKit/Markdown.cpp: includes <QColor>: DorvaneKit uses Qt Core only'
expect_refusal "the pure library including a stand-in" DorvaneKit/Markdown.cpp '#include "WindowSystem.h"' \
  'DorvaneKit/Markdown.cpp: includes "WindowSystem.h": DorvaneKit (layer 1) may not include Platform (layer 2)'
# The app model's operation classes (scripts/model-ops.txt).
expect_refusal "an operation class including one above it" Dorvane/Model/PadOps.cpp '#include "Model/ConfirmDeleteOps.h"' \
  'Dorvane/Model/PadOps.cpp: includes "Model/ConfirmDeleteOps.h": PadOps (level 2) may include only operation classes on a lower level, not ConfirmDeleteOps (level 4)'
expect_refusal "an operation class including one on its own level" Dorvane/Model/ReminderOps.cpp '#include "Model/DatabaseOps.h"' \
  'ReminderOps (level 1) may include only operation classes on a lower level, not DatabaseOps (level 1)'
expect_refusal "a feature folder not on the operation's line" Dorvane/Databases/BoardView.cpp '#include "Model/PadOps.h"' \
  'Dorvane/Databases/BoardView.cpp: includes "Model/PadOps.h": Dorvane/Databases is not on PadOps'"'"'s line in scripts/model-ops.txt'
expect_refusal "the model's header including an operation class" Dorvane/Model/AppModel.h '#include "Model/PadOps.h"' \
  'Dorvane/Model/AppModel.h: includes "Model/PadOps.h": AppModel.h includes no operation class'
expect_refusal "the model's header over its budget" Dorvane/Model/AppModel.h "$(printf '//\n%.0s' {1..40})" \
  'over its budget of'

# expect_file_refusal <description> <new file> <text the report must hold>
expect_file_refusal() {
  copy_tree
  touch "$work/tree/$2"
  local out
  if out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1) || ! grep -qF -- "$3" <<<"$out"; then
    echo "FAIL: $1: the report lacks '$3':"
    echo "$out"
    status=1
  else
    echo "ok: $1"
  fi
}
expect_file_refusal "a new AppModel*.cpp" Dorvane/Model/AppModelFoo.cpp \
  'Dorvane/Model/AppModelFoo.cpp: a new AppModel*.cpp'
expect_file_refusal "an operation class missing from the table" Dorvane/Model/FooOps.h \
  'Dorvane/Model/FooOps.h: an operation class missing from scripts/model-ops.txt'

copy_tree
mkdir -p "$work/tree/Dorvane/Elsewhere" && touch "$work/tree/Dorvane/Elsewhere/Thing.cpp"
if out=$("$work/tree/scripts/check-layers.sh" "$work/tree" 2>&1) || ! grep -qF 'Dorvane/Elsewhere/Thing.cpp: its folder is not in scripts/layers.txt' <<<"$out"; then
  echo "FAIL: a folder missing from the table is not named"
  status=1
else
  echo "ok: a folder missing from the table is named"
fi
exit $status
