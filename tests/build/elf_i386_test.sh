#!/usr/bin/env bash
# Every shared object and program the build makes is a 32-bit Intel 80386
# ELF file: the host interface and its records assume ILP32.
set -eu
bin=$1
status=0
checked=0
for f in "$bin"/*; do
  [ -f "$f" ] || continue
  magic=$(od -An -tx1 -N4 "$f" | tr -d ' ')
  [ "$magic" = "7f454c46" ] || continue
  class=$(od -An -tu1 -j4 -N1 "$f" | tr -d ' ')
  machine=$(od -An -tu2 -j18 -N2 "$f" | tr -d ' ')
  if [ "$class" != 1 ] || [ "$machine" != 3 ]; then
    echo "not ELF32 i386: $f (class $class, machine $machine)"
    status=1
  fi
  checked=$((checked + 1))
done
[ "$checked" -gt 0 ] || { echo "no ELF files in $bin"; exit 1; }
exit $status
