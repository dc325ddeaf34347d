#!/usr/bin/env bash
# The programs' command lines: --help prints the usage and ends with 0, a bad argument ends with 2,
# and the errors the README promises: grindle-sim names its screens, grindle-mouse-demo finds a
# window by part of its title and ends with 1 when there is none.
# The README's grindle-nip examples run as printed (from the repository folder) and succeed.
# Arguments: the program files, in the order grindle grindle-sim grindle-forge grindle-nip
# grindle-mouse-demo grindle-wordlist; then the repository folder.
set -uo pipefail
grindle=$1 sim=$2 forge=$3 nip=$4 mouse=$5 wordlist=$6 repo=$7
failed=0
check() {  # name expected_code command...
  local name=$1 want=$2
  shift 2
  out=$("$@" 2>&1 </dev/null)
  local rc=$?
  if [ "$rc" -ne "$want" ]; then
    echo "FAIL [$name]: exit code $rc (expected $want)"
    echo "$out"
    failed=1
    return 1
  fi
  return 0
}
contains() {  # name text
  grep -qF -- "$2" <<<"$out" || { echo "FAIL [$1]: no '$2' in:"; echo "$out"; failed=1; }
}

for p in "$grindle" "$sim" "$forge" "$nip" "$mouse" "$wordlist"; do
  name=$(basename "$p")
  check "$name --help" 0 "$p" --help && contains "$name --help" "Usage: $name"
  check "$name bad argument" 2 "$p" --no-such-option && contains "$name bad argument" "Run with --help"
done
check "grindle positional" 2 "$grindle" extra
check "nip eval --help" 0 "$nip" eval --help && contains "nip eval --help" "--items FILE"
check "nip without a command" 2 "$nip"
check "forge negative seed" 2 "$forge" --seed -5 --out "$(mktemp -d)" && contains "forge negative seed" "whole number"
check "wordlist missing folder" 2 "$wordlist" /no/such/folder out.txt
check "sim unknown screen" 2 "$sim" --screen no_such_screen && contains "sim unknown screen" "hero_selection"
check "sim screens" 0 "$sim" --list-screens && contains "sim screens" "in_game"
check "sim fps" 2 "$sim" --fps 0
check "mouse demo part of a title" 0 "$mouse" --backend sim --title Resurrected --moves 1 && contains "mouse demo part of a title" "moved to"
check "mouse demo no window" 1 "$mouse" --backend sim --title "No Such Window" --moves 1 &&
  contains "mouse demo no window" "Diablo II: Resurrected"
check "mouse demo bad backend" 2 "$mouse" --backend playstation
# The README's examples (the --items one reads a file of the reader's own).
examples=0
while IFS= read -r line; do
  command=${line%%  #*}
  case "$command" in *"--items"*) continue ;; esac
  examples=$((examples + 1))
  eval "set -- ${command#grindle-nip }"
  check "README: $command" 0 bash -c 'cd "$0" && exec "$@"' "$repo" "$nip" "$@"
done < <(grep -E '^grindle-nip ' "$repo/README.md")
[ "$examples" -ge 3 ] || { echo "FAIL: only $examples grindle-nip examples found in the README"; failed=1; }
[ "$failed" -eq 0 ] && echo "program command lines: ok"
exit "$failed"
