#!/usr/bin/env bash
# The README's headline picture is now made by vank-train (a map that has learned its
# shape, not one caught halfway through training): this runs scripts/pictures.sh, which
# makes it together with the unfolding animation.
exec "$(dirname "$0")/pictures.sh" "$@"
