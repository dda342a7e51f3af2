#!/usr/bin/env bash
# Every screen of the frozen course and of the key scripts in tests/golden stays
# byte for byte what screens.sha says (tests/golden/golden.sh tells how to
# look at a difference and how to accept a wanted one).
set -euo pipefail
exec bash "${TUTOR_SOURCE_DIR:?}/tests/golden/golden.sh" check "${TUTOR_BIN_DIR:?}"
