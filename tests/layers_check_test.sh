#!/bin/bash
# The layering check itself: each planted include and each planted loop of units must be named,
# and a tree without one passes.
# Usage: layers_check_test.sh SOURCE_DIR
set -u
check=${1:?usage: layers_check_test.sh SOURCE_DIR}/tests/layers_test.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failed=0

# file | include line | what the check must say ("" = accepted)
cases=(
  'runtime/a.cpp|#include "conversion/data_files.h"|runtime may not include conversion/data_files.h'
  'viewer/a.h|#include "backup/list.h"|viewer may not include backup/list.h'
  'conversion/a.cpp|#include "viewer/list_layout.h"|conversion may not include viewer/list_layout.h'
  'backup/a.cpp|#include <FL/Fl_Window.H>|window toolkit header FL/Fl_Window.H in logic'
  'platform/a.cpp|  #  include <X11/Xlib.h>|window toolkit header X11/Xlib.h in logic'
  'installer/a.cpp|#include "runtime/windows/fltk_ui.h"|logic may not include the window header runtime/windows/fltk_ui.h'
  'tools/a.cpp|#include "tests/support/scripted_ui.h"|tools may not include tests/support/scripted_ui.h'
  'runtime/a.cpp|#include "../conversion/data_files.h"|quoted include ../conversion/data_files.h does not name a folder of the tree'
  'backup/windows/a.cpp|#include "installer/setup_start.h"|backup may not include installer/setup_start.h'
  'installer/windows/a.cpp|#include "backup/windows/datensicher.h"|'
  'viewer/windows/a.cpp|#include <FL/Fl_Table.H>|'
  'installer/a.cpp|#include "conversion/umsetzrout.h"|'
  'runtime/a.cpp|#include <vector>|'
)

for c in "${cases[@]}"; do
  IFS='|' read -r file include says <<<"$c"
  rm -rf "${tree:?}"/*
  mkdir -p "$tree/$(dirname "$file")"
  printf '// planted\n#include "platform/system.h"\n%s\n' "$include" >"$tree/$file"
  out=$("$check" "$tree")
  rc=$?
  if [ -z "$says" ]; then
    [ $rc -eq 0 ] && [ -z "$out" ] || { echo "FAIL: $file: $include was refused: $out"; failed=1; }
  elif [ $rc -ne 1 ] || [ "$out" != "$file:3: $says" ]; then
    echo "FAIL: $file: $include: rc $rc, said: $out"
    failed=1
  fi
done
# Loops between the units of one folder: "file:include ..." plants, then the units the check must
# name ("" = accepted). A unit's own header does not count.
loops=(
  'backup/a.h:backup/b.h backup/b.cpp:backup/a.h|backup/a backup/b'
  'runtime/windows/x.cpp:runtime/windows/y.h runtime/windows/y.h:runtime/windows/z.h runtime/windows/z.cpp:runtime/windows/x.h|runtime/windows/x runtime/windows/y runtime/windows/z'
  'backup/a.cpp:backup/a.h backup/a.h:backup/b.h backup/b.cpp:backup/b.h|'
  'installer/a.cpp:backup/b.h backup/b.cpp:installer/a.h|backup/b.cpp:2: backup may not include installer/a.h'
)
for c in "${loops[@]}"; do
  IFS='|' read -r plants says <<<"$c"
  rm -rf "${tree:?}"/*
  for plant in $plants; do
    file=${plant%%:*}
    mkdir -p "$tree/$(dirname "$file")"
    printf '// planted\n#include "%s"\n' "${plant#*:}" >>"$tree/$file"
  done
  out=$("$check" "$tree")
  rc=$?
  if [ -z "$says" ]; then
    [ $rc -eq 0 ] && [ -z "$out" ] || { echo "FAIL: $plants was refused: $out"; failed=1; }
    continue
  fi
  named=yes
  for unit in $says; do [[ $out == *"$unit"* ]] || named=no; done
  if [ $rc -ne 1 ] || [ $named = no ]; then
    echo "FAIL: $plants: rc $rc, said: $out"
    failed=1
  fi
done
exit $failed
