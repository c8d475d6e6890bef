# The compiler cache's settings of the play and test commands, sourced from
# the project's root. The cache lives outside the clone and hashes paths
# relative to it, so a fresh clone in another folder reuses what an earlier
# one compiled. The sloppiness lets it cache files compiled over the tests'
# precompiled header.
export CCACHE_DIR="${CCACHE_DIR:-$HOME/.cache/ccache}"
export CCACHE_BASEDIR="$PWD"
export CCACHE_NOHASHDIR=1
export CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime
# On a miss, the compiler's own list of included files stands in for a
# preprocessor run.
export CCACHE_DEPEND=1
