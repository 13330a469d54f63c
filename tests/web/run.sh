#!/usr/bin/env bash
# The browser test (run.js) with its driver installed from the lock file into tests/web/node_modules: npm checks
# every package against the lock file's hashes, and no package's install script runs.
set -euo pipefail
cd "$(dirname "$0")"
if [ ! -f node_modules/.package-lock.json ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --ignore-scripts --no-audit --no-fund --loglevel=error
fi
exec node run.js "$@"
