#!/usr/bin/env bash
# Installs everything Brevastol needs to build, run and test on Debian 12, as root.
# Safe to run again: packages already present are not fetched twice, and the
# SQLCipher amalgamation and the symbol icons are prepared once in a cache folder
# outside the tree.
set -euo pipefail

CACHE_DIR="${BREVASTOL_CACHE:-/var/cache/brevastol}"
SQLCIPHER_DIR="$CACHE_DIR/sqlcipher"
# The icon set that stands in for the system symbols (the build reads the version from
# here). Changing the version means changing the digest too.
ICONS_VERSION=3.57.0
ICONS_SHA256=2f8ece2bc721a92e5211f614dd1f14aed18e54627a0f285efc98ed2971b23d0f
ICONS_DIR="$CACHE_DIR/tabler-icons/$ICONS_VERSION"

PACKAGES=(
  build-essential cmake ninja-build ccache pkg-config git ca-certificates
  debian-archive-keyring dpkg-dev tcl libssl-dev
  qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-pdf-dev qt6-multimedia-dev
  # TIFF and WebP pictures of a project decode through these.
  qt6-image-formats-plugins
  libgl-dev qtkeychain-qt6-dev libsecret-1-dev
  libjavascriptcoregtk-4.1-dev libzint-dev libavahi-client-dev libicu-dev libcld2-dev libarchive-dev
  libgtest-dev libgmock-dev libbenchmark-dev libzxing-dev
  clang-14 libclang-rt-14-dev llvm-14
  xvfb xauth dbus dbus-x11 gnome-keyring
  # The discovery test runs its own daemon in a private network namespace.
  avahi-daemon iproute2
  fonts-dejavu-core locales sqlite3
  # The build sheet's language flags are colour emoji.
  fonts-noto-color-emoji
  # Sounds: the decoders QtMultimedia plays through and the desktop's named alert sounds.
  gstreamer1.0-plugins-base gstreamer1.0-plugins-good sound-theme-freedesktop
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
# Debian's npm fetches the icon set; a Node.js from elsewhere that brings its own npm
# (and would conflict with Debian's) is used as it is.
if ! command -v npm >/dev/null 2>&1; then
  missing+=(npm)
fi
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

# --- Symbol icons ---------------------------------------------------------------
# Forms and the development environment draw the system's symbols by name; here they
# come from the MIT-licensed Tabler icon set, fetched once from the npm registry at the
# pinned version and checked against its known digest. The set's index (icons.json: each
# icon's tags and category) gives the symbol picker its search terms and categories.
if [ ! -s "$ICONS_DIR/LICENSE" ] || [ ! -s "$ICONS_DIR/icons.json" ] || [ ! -d "$ICONS_DIR/icons/outline" ] \
    || [ ! -d "$ICONS_DIR/icons/filled" ]; then
  log "fetching the Tabler icons $ICONS_VERSION into $ICONS_DIR"
  icons_work=$(mktemp -d)
  trap 'rm -rf "$icons_work"' EXIT
  if ! (cd "$icons_work" && npm pack --loglevel=error --cache "$icons_work/npm-cache" \
      "@tabler/icons@$ICONS_VERSION" >/dev/null); then
    echo "Could not fetch the Tabler icons $ICONS_VERSION from the npm registry." >&2
    exit 1
  fi
  tarball="$icons_work/tabler-icons-$ICONS_VERSION.tgz"
  if ! echo "$ICONS_SHA256  $tarball" | sha256sum --check --quiet - >/dev/null 2>&1; then
    echo "The Tabler icons $ICONS_VERSION from the npm registry do not have the expected digest." >&2
    exit 1
  fi
  mkdir -p "$icons_work/unpacked"
  tar -xzf "$tarball" -C "$icons_work/unpacked" --strip-components=1 --no-same-owner \
    package/LICENSE package/package.json package/icons.json package/icons/outline package/icons/filled
  # Moved into place whole, so that an interrupted run never leaves a folder that looks ready.
  mkdir -p "$(dirname "$ICONS_DIR")"
  rm -rf "$ICONS_DIR.partial" "$ICONS_DIR"
  cp -R "$icons_work/unpacked" "$ICONS_DIR.partial"
  mv "$ICONS_DIR.partial" "$ICONS_DIR"
  rm -rf "$icons_work"
  trap - EXIT
fi
log "Tabler icons $ICONS_VERSION ready"
