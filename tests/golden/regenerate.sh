#!/bin/sh
# Re-renders the golden default kick with the current voice, then draws it.
# usage: tests/golden/regenerate.sh [build-dir]   (default: build-voice next to the sources)
set -e
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../../build-voice}

DORVO_REGENERATE_GOLDEN=1 "$build/tests/dorvo_tests" --gtest_filter='GoldenRender.*'
python3 "$here/plot_golden.py" "$here/default_kick_44100.f32" "$here/default_kick_44100.png"
