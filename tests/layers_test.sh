#!/bin/bash
# Fails on any include that runs up the layers, on a window header (a windows/ folder, FLTK, X11)
# included by logic, on a quoted include that does not start with a folder of the tree, and on a
# loop between the units of one folder (a unit is a header with its source file).
# Usage: layers_test.sh SOURCE_DIR
set -u
root=${1:?usage: layers_test.sh SOURCE_DIR}

# The folders each folder's code may include from; a windows/ folder may also include the
# windows/ folders of these, and FLTK.
declare -A allowed=(
  [platform]="platform"
  [runtime]="runtime platform"
  [viewer]="viewer runtime platform"
  [conversion]="conversion runtime platform"
  [backup]="backup viewer runtime platform"
  [installer]="installer backup conversion viewer runtime platform"
  [tools]="tools installer backup conversion viewer runtime platform"
)
known=" platform runtime viewer conversion backup installer tools tests "

status=0
fault() {
  echo "$1: $2"
  status=1
}

include_line='^([0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^">]*)'

# "includer included" pairs of units of one folder, for the loop check.
edges=$(mktemp)
trap 'rm -f "$edges"' EXIT

check_file() {
  local rel=$1 folder=${1%%/*} in_windows=no entry line quote header top
  [[ $rel == */windows/* ]] && in_windows=yes
  while IFS= read -r entry; do
    [[ $entry =~ $include_line ]] || continue
    line=${BASH_REMATCH[1]} quote=${BASH_REMATCH[2]} header=${BASH_REMATCH[3]}
    top=${header%%/*}
    if [[ $top == FL || $top == X11 ]]; then
      [[ $in_windows == yes ]] || fault "$rel:$line" "window toolkit header $header in logic"
    elif [[ $known != *" $top "* ]]; then
      [[ $quote == '"' ]] && fault "$rel:$line" "quoted include $header does not name a folder of the tree"
    elif [[ " ${allowed[$folder]} " != *" $top "* ]]; then
      fault "$rel:$line" "$folder may not include $header"
    elif [[ $header == */windows/* && $in_windows == no ]]; then
      fault "$rel:$line" "logic may not include the window header $header"
    elif [[ $top == "$folder" && ${header%.*} != "${rel%.*}" ]]; then
      echo "${rel%.*} ${header%.*}" >>"$edges"
    fi
  done < <(grep -nE '^[[:space:]]*#[[:space:]]*include' "$root/$rel")
}

for folder in "${!allowed[@]}"; do
  [ -d "$root/$folder" ] || continue
  while IFS= read -r file; do
    check_file "${file#"$root"/}"
  done < <(find "$root/$folder" -type f \( -name '*.h' -o -name '*.cpp' \) | sort)
done

# tsort reports each loop it meets as "input contains a loop:" and then the loop's units, a line
# each; every loop becomes one fault.
report_loop() { [ -z "$1" ] || fault "${1%% *}" "units in a loop: $1"; }
loop=
while IFS= read -r entry; do
  unit=${entry#tsort: }
  if [[ $unit == *"input contains a loop:" ]]; then
    report_loop "$loop"
    loop=
  else
    loop+="${loop:+ }$unit"
  fi
done < <(tsort "$edges" 2>&1 >/dev/null)
report_loop "$loop"
exit $status
