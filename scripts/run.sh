#!/usr/bin/env bash
# Installs what is missing, builds Tessarel and starts it with two simulated
# coordinators ("sim-source" and "sim-target") beside any real ones.
set -euo pipefail
cd "$(dirname "$0")/.."

# shellcheck source-path=SCRIPTDIR source=display.sh
. scripts/display.sh
need_display run.sh

bash scripts/install-deps.sh --run
exec bash scripts/demo.sh "$@"
