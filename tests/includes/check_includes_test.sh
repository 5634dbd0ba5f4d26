#!/usr/bin/env bash
# Runs scripts/check-includes on a small tree: once with only includes that follow the graph, then
# once per bad include, which must be the one line reported, with a failing exit status.
# Usage: check_includes_test.sh <path of check-includes>
set -uo pipefail
check=$1
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT
failures=0

put() {  # file, included path
  mkdir -p "$tree/$(dirname "$1")"
  printf '#pragma once\n#include <vector>\n#include "%s"\n' "$2" >>"$tree/$1"
}

# Includes that follow the graph, a relative one in the same folder, and tests that use everything.
put core/value.h core/number.h
put core/number.h number_text.h
put colour/colour.h core/value.h
put platform/events.h colour/colour.h
put store/store.h core/value.h
put gui/frame/fontload.h gui/frame/bitmap.h
put gui/panes/inputpane.cpp store/store.h
put comms/rpc_tcp.cpp store/store.h
put app/overview/overview.cpp app/shell/screens.h
put app/shell/login.cpp app/resources/app_images.h
put app/shell/comm.cpp comms/rpc_tcp.h
put tests/app/login_test.cpp app/overview/overview.h
put tools/velquor/sim.cpp app/shell/shell.h

out=$("$check" "$tree" 2>&1)
if [[ $? -ne 0 || $out != "check-includes: every #include follows the dependency graph" ]]; then
  echo "FAIL a tree that follows the graph: $out"
  failures=$((failures + 1))
fi

# name | file | included path | the line reported
cases=(
  "gui_includes_app|gui/frame/fontload.h|app/resources/app_images.h|gui/frame/fontload.h:3: includes app/resources/app_images.h, but gui may use only: core colour platform store gui"
  "comms_includes_platform|comms/store_runtime.cpp|platform/events.h|comms/store_runtime.cpp:3: includes platform/events.h, but comms may use only: core store comms"
  "gui_includes_comms|gui/panes/inputpane.cpp|comms/rpc_client.h|gui/panes/inputpane.cpp:3: includes comms/rpc_client.h, but gui may use only: core colour platform store gui"
  "store_includes_comms|store/store.cpp|comms/serialize.h|store/store.cpp:3: includes comms/serialize.h, but store may use only: core store"
  "colour_includes_platform|colour/colour.cpp|platform/gl_core.h|colour/colour.cpp:3: includes platform/gl_core.h, but colour may use only: core colour"
  "core_includes_tests|core/log.cpp|tests/support/loopback.h|core/log.cpp:3: includes tests/support/loopback.h, but core may use only: core"
  "relative_path_out_of_core|core/list.cpp|../gui/frame/glgui.h|core/list.cpp:3: includes gui/frame/glgui.h, but core may use only: core"
  "shell_includes_a_screen|app/shell/login.cpp|app/overview/overview.h|app/shell/login.cpp:3: includes app/overview/overview.h, but app/shell may use only: core colour platform store gui comms app/shell app/resources"
)
for c in "${cases[@]}"; do
  IFS='|' read -r name file target expected <<<"$c"
  rm -rf "$tree" && mkdir -p "$tree"
  put core/value.h core/number.h
  put "$file" "$target"
  out=$("$check" "$tree" 2>&1)
  status=$?
  want="$expected"$'\n'"check-includes: an #include crosses the dependency graph (see scripts/check-includes)"
  if [[ $status -eq 0 || $out != "$want" ]]; then
    echo "FAIL $name (exit $status):"
    echo "$out"
    failures=$((failures + 1))
  fi
done

if [[ $failures -ne 0 ]]; then
  echo "$failures case(s) failed"
  exit 1
fi
echo "all $((${#cases[@]} + 1)) cases passed"
