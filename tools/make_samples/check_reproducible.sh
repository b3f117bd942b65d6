#!/usr/bin/env bash
# Regenerates the sample set with the given make_samples binary and checks it
# is byte-identical to the committed copy.
#   check_reproducible.sh <make_samples binary> <resources/samples folder>
set -euo pipefail

if [[ $# -ne 2 ]]; then
    echo "usage: $0 <make_samples binary> <samples folder>" >&2
    exit 2
fi

tool=$1
reference=$2
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

"$tool" "$out" >/dev/null

status=0
count=0
for generated in "$out"/*; do
    name=$(basename "$generated")
    count=$((count + 1))
    if [[ ! -f "$reference/$name" ]]; then
        echo "missing from $reference: $name" >&2
        status=1
    elif ! cmp -s "$generated" "$reference/$name"; then
        echo "differs: $name" >&2
        status=1
    fi
done

for committed in "$reference"/*; do
    name=$(basename "$committed")
    if [[ ! -e "$out/$name" ]]; then
        echo "not produced by the generator: $name" >&2
        status=1
    fi
done

if [[ $count -eq 0 ]]; then
    echo "generator produced no files" >&2
    status=1
fi

[[ $status -eq 0 ]] && echo "all $count files reproduced exactly"
exit $status
