#!/bin/sh
# Runs a Windows program under wine64 with wine's own messages off. The
# prefix is $WINEPREFIX when set (CI makes a fresh one in a temporary
# directory), else one per user under the temporary directory. A missing
# prefix is made first, once, even when several tests start together; with
# no program named, that is all it does.
#
# Debian's wine ends its server the moment the last program exits, so a
# program started just then can reach a server that is going away and fail
# with "recvmsg: Connection reset by peer". Each run therefore makes sure a
# server is up that stays a minute after the last program; when one is up
# already, asking again does nothing.
#
# A server's first program boots it: wineboot starts the system processes
# (services.exe and the rest), which inherit that program's standard error
# and hold it open until the server ends. A test runner reading it waited a
# minute more for that test, and so ended its run just as the server went
# away, when the next run's first programs were starting. Each run therefore
# first runs a program of its own with none of the caller's streams, while
# the other runs wait: it boots a new server, and it waits for a server that
# is going away to end and starts another.
#
# Debian's wine64 runs without its preloader, so wine reserves the low
# address space it needs only after the kernel has placed the loader's heap,
# at a random address in the gigabyte above the loader (0x7d000000). About
# one start in eight thousand put that heap over the page wine keeps at
# 0x7ffe0000 for the data it shares with every program, and wine ended with
# status 1 before the program ran, its reason among the messages hidden here.
# Every wine program therefore starts without address randomisation: the
# heap then begins just above the loader, far below that page.
set -eu
wine=/usr/lib/wine/wine64
server=/usr/lib/wine/wineserver
fixed_addresses="setarch $(uname -m) -R"
export WINEDEBUG=-all
export WINEPREFIX="${WINEPREFIX:-${TMPDIR:-/tmp}/quentravolis-wine-$(id -u)}"
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$(dirname "$WINEPREFIX")"
  (
    flock 9
    if [ ! -f "$WINEPREFIX/system.reg" ]; then
      $fixed_addresses "$wine" wineboot --init >/dev/null 2>&1 </dev/null
      # The server that made the prefix writes it out as it ends.
      "$server" -w
    fi
  ) 9>"$WINEPREFIX.lock"
fi
(
  flock 9
  # Neither the server nor the system processes may keep the lock.
  "$server" -p60 2>/dev/null 9>&- || true
  $fixed_addresses "$wine" cmd /c exit </dev/null >/dev/null 2>&1 9>&- || true
) 9>"$WINEPREFIX.lock"
[ $# -eq 0 ] || exec $fixed_addresses "$wine" "$@"
