# Sourced by the crash tests: a program killed (SIGKILL through TELMOR_CRASH_AT_OP) at its file
# operations in turn. The sourcing script defines fail MESSAGE, which must not return.

# crash_at_each_operation WHAT RUN CHECK [STRIDE [LIMIT]]
# For N = 1, 1 + STRIDE, ...: `RUN N` runs the program killed at operation N and leaves its exit
# status in CRASH_STATUS; then `CHECK N` looks at what the run left, and must succeed. Ends after
# the first run that was not killed (status 137), which must have ended with 0. WHAT names the
# runs in failures; LIMIT (5000) is the operation by which a run must end by itself. Leaves the
# number of killed runs in CRASH_KILLS and the last N tried in CRASH_LAST. The locals carry a
# prefix: RUN and CHECK see the caller's variables through bash's dynamic scope.
crash_at_each_operation() {
  local crash_what=$1 crash_run=$2 crash_check=$3 crash_stride=${4:-1} crash_limit=${5:-5000}
  local crash_n=1
  CRASH_KILLS=0
  while :; do
    CRASH_STATUS=0
    $crash_run "$crash_n"
    $crash_check "$crash_n" || fail "$crash_what: the check after a kill at operation $crash_n failed"
    [ "$CRASH_STATUS" = 137 ] || break
    CRASH_KILLS=$((CRASH_KILLS + 1))
    crash_n=$((crash_n + crash_stride))
    [ "$crash_n" -lt "$crash_limit" ] ||
      fail "$crash_what: still killed at operation $crash_n, the run does not end"
  done
  CRASH_LAST=$crash_n
  [ "$CRASH_STATUS" = 0 ] || fail "$crash_what: the run past the last kill ended with $CRASH_STATUS"
}
