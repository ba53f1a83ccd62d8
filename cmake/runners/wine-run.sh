#!/bin/sh
# Runs a Windows program under wine64 with wine's own messages off. The
# prefix is $WINEPREFIX when set (CI makes a fresh one in a temporary
# directory), else one per user under the temporary directory. A missing
# prefix is made first, once, even when several tests start together; with
# no program named, that is all it does.
set -eu
wine=/usr/lib/wine/wine64
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/quentravolis-wine-$(id -u)}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    [ -f "$WINEPREFIX/system.reg" ] || "$wine" wineboot --init >/dev/null 2>&1 </dev/null
  ) 9>"$WINEPREFIX.lock"
fi
[ $# -eq 0 ] || exec "$wine" "$@"
