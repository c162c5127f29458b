#!/usr/bin/env bash
# Installs everything Brevastol needs to build, run and test on Debian 12, as root.
# Safe to run again: packages already present are not fetched twice, and the
# SQLCipher amalgamation is generated once into a cache folder outside the tree.
set -euo pipefail

CACHE_DIR="${BREVASTOL_CACHE:-/var/cache/brevastol}"
SQLCIPHER_DIR="$CACHE_DIR/sqlcipher"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  debian-archive-keyring dpkg-dev tcl libssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev
  libgl-dev qtkeychain-qt6-dev libsecret-1-dev
  libjavascriptcoregtk-4.1-dev libzint-dev libavahi-client-dev libicu-dev libcld2-dev
  libgtest-dev libgmock-dev libbenchmark-dev libzxing-dev
  clang-14 libclang-rt-14-dev llvm-14
  xvfb xauth dbus dbus-x11 gnome-keyring
  # The discovery test runs its own daemon in a private network namespace.
  avahi-daemon iproute2
  fonts-dejavu-core locales sqlite3
)

log() { printf '== %s\n' "$*"; }

if [ "$(id -u)" -ne 0 ]; then
  echo "scripts/install.sh must run as root (it installs Debian packages)." >&2
  exit 1
fi
export DEBIAN_FRONTEND=noninteractive

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if [ "${#missing[@]}" -gt 0 ]; then
  log "installing ${#missing[@]} Debian packages"
  apt-get update -q
  apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Value parsing is tested under a process locale with a decimal comma.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  log "generating the de_DE.UTF-8 locale for the tests"
  localedef -i de_DE -f UTF-8 de_DE.UTF-8
fi

# --- SQLCipher 4.6 ------------------------------------------------------------
# Debian 12 ships SQLCipher 3.4, too old for FTS5, UPSERT and modern ALTER TABLE.
# The next Debian release carries 4.6 as a source package; we take its sources
# from the mirror this machine already uses and generate the amalgamation.
if [ ! -s "$SQLCIPHER_DIR/sqlite3.c" ] || [ ! -s "$SQLCIPHER_DIR/sqlite3.h" ]; then
  log "preparing the SQLCipher amalgamation in $SQLCIPHER_DIR"
  mirror=""
  if [ -f /etc/apt/sources.list.d/debian.sources ]; then
    mirror=$(awk '/^URIs:/ { for (i = 2; i <= NF; i++) if ($i !~ /security/) { print $i; exit } }' \
      /etc/apt/sources.list.d/debian.sources)
  fi
  if [ -z "$mirror" ] && [ -f /etc/apt/sources.list ]; then
    mirror=$(awk '$1 == "deb" && $0 !~ /security/ { for (i = 2; i <= NF; i++) if ($i ~ /^(https?|file):/) { print $i; exit } }' \
      /etc/apt/sources.list)
  fi
  if [ -z "$mirror" ]; then
    echo "Could not find the Debian mirror in this machine's apt sources." >&2
    exit 1
  fi
  src_list=/etc/apt/sources.list.d/brevastol-sqlcipher-src.sources
  cat > "$src_list" <<SRC
Types: deb-src
URIs: $mirror
Suites: trixie
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  apt-get update -q
  version=$(apt-cache showsrc sqlcipher | awk '/^Version:/ { print $2 }' | sort -V | tail -n 1)
  case "$version" in
    4.*) ;;
    *) echo "The newest SQLCipher source package is '$version', not 4.x." >&2; exit 1 ;;
  esac
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  (
    cd "$work"
    apt-get source -q --download-only "sqlcipher=$version"
    dpkg-source -x ./*.dsc src >/dev/null
    cd src
    ./configure --enable-tempstore=yes --disable-tcl \
      CFLAGS="-DSQLITE_HAS_CODEC -DSQLITE_TEMP_STORE=2 -DSQLCIPHER_CRYPTO_OPENSSL" \
      LDFLAGS="-lcrypto" >configure.log 2>&1 || { tail -n 30 configure.log >&2; exit 1; }
    make sqlite3.c >make.log 2>&1 || { tail -n 30 make.log >&2; exit 1; }
  )
  mkdir -p "$SQLCIPHER_DIR"
  cp "$work/src/sqlite3.c" "$work/src/sqlite3.h" "$SQLCIPHER_DIR/"
  [ -f "$work/src/sqlite3ext.h" ] && cp "$work/src/sqlite3ext.h" "$SQLCIPHER_DIR/"
  echo "$version" > "$SQLCIPHER_DIR/VERSION"
  rm -rf "$work"
  trap - EXIT
fi
log "SQLCipher $(cat "$SQLCIPHER_DIR/VERSION" 2>/dev/null || echo '?') ready"
