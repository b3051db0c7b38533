#!/usr/bin/env bash
# The manual pages name exactly the options the programs take: every option a program's --help lists (and --help
# itself) has its entry under OPTIONS and its place in the SYNOPSIS, and the page names no option the program
# does not take.
# Usage: manual_pages_test.sh <program> <page> [<program> <page> ...]
set -euo pipefail
fail=0

# The options of a page's section: in OPTIONS only each entry's tag (the line after .TP), whose text may name
# others; in SYNOPSIS every line. Roff writes a hyphen as \-.
page_options() {
  awk -v want="$2" '
    /^\.SH/ { section = $0; sub(/^\.SH +"?/, "", section); sub(/"$/, "", section); next }
    section != want { next }
    want != "OPTIONS" || tag { print }
    { tag = ($0 == ".TP") }' "$1" |
    grep -o '\\-\\-[a-z][a-z\\-]*' | sed 's/\\-/-/g' | LC_ALL=C sort -u
}

while [[ $# -ge 2 ]]; do
  program=$1 page=$2
  shift 2
  taken=$({ "$program" --help | grep -o -- '--[a-z][a-z-]*'; echo --help; } | LC_ALL=C sort -u)
  for section in OPTIONS SYNOPSIS; do
    named=$(page_options "$page" "$section")
    if [[ "$named" != "$taken" ]]; then
      echo "FAIL: $(basename "$page")'s $section differs from $(basename "$program") --help (< the program, > the page):"
      diff <(echo "$taken") <(echo "$named") || true
      fail=1
    fi
  done
done
exit $fail
