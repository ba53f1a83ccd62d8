#!/bin/sh
# Runs a WASI command under node with this process's standard descriptors:
#   wasi-run.sh MODULE.wasm
# node opens /dev/null in place of a standard descriptor that is closed when
# it starts, so the closed ones are found here and named to the runner,
# which reports them to the module as closed. A write to a pipe whose reader
# has gone ends the run by SIGPIPE, as it ends the native program.
closed=
for fd in 0 1 2; do
  [ -h "/proc/self/fd/$fd" ] || closed="$closed$fd,"
done
status=0
node --no-warnings "$(dirname "$0")/wasi-run.mjs" --closed="$closed" "$@" || status=$?
if [ "$status" -eq 141 ]; then
  trap - PIPE
  kill -s PIPE $$
fi
exit "$status"
