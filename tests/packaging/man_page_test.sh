#!/bin/sh
# The manual page renders without a single warning, with groff and with man.
# Exits 77 (skipped) when neither is installed.
page=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
checked=0
if command -v groff >/dev/null 2>&1; then
  groff -man -ww -z "$page" 2>"$err" || { cat "$err"; exit 1; }
  if [ -s "$err" ]; then echo "groff warns:"; cat "$err"; exit 1; fi
  checked=1
fi
if command -v man >/dev/null 2>&1; then
  MANWIDTH=80 man --warnings -E UTF-8 -l "$page" >/dev/null 2>"$err" || { cat "$err"; exit 1; }
  if [ -s "$err" ]; then echo "man warns:"; cat "$err"; exit 1; fi
  checked=1
fi
if [ "$checked" = 0 ]; then echo "skipped: neither groff nor man is installed"; exit 77; fi
echo "$page renders without warnings"
