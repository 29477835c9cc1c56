#!/usr/bin/env bash
# The Debian package as CI checks it: a release build of the three programs
# without tests (in build-package), the package made by cpack, lintian with
# no error and no warning, the files the package must hold, its version
# against its changelog, and the installed programs started from the
# unpacked package. Then the clean-machine check: a build without tests
# configures where no Windows cross compiler is on the PATH, and never looks
# for one. Prints how long each part took. TESSAREL_JOBS sets the build's
# parallel jobs (default: every core).
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/install-deps.sh --package
if ! command -v lintian >/dev/null 2>&1; then
  echo "Installing: lintian"
  SUDO=""
  [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends lintian
fi

fail() {
  echo "ci-package.sh: $*" >&2
  exit 1
}

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT

begin=$SECONDS
build="build-package"
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF >/dev/null
# The packaged files only: the benchmarks are left out.
cmake --build "$build" -j"${TESSAREL_JOBS:-$(nproc)}" \
  --target tessarel tessarel-cli tessarel-sim gzipped_package_files
rm -f "$build"/tessarel_*.deb
(cd "$build" && cpack -G DEB >/dev/null)
debs=("$build"/tessarel_*.deb)
if [ "${#debs[@]}" -ne 1 ] || [ ! -f "${debs[0]}" ]; then
  fail "cpack made no single package: ${debs[*]}"
fi
deb=${debs[0]}
built=$SECONDS

echo "lintian $deb"
lintian --fail-on error,warning "$deb" || fail "lintian found errors or warnings (above)"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for f in usr/bin/tessarel usr/bin/tessarel-cli usr/bin/tessarel-sim \
  usr/share/tessarel/sim/source_coordinator.img usr/share/tessarel/sim/target_coordinator.img \
  usr/share/man/man1/tessarel.1.gz usr/share/man/man1/tessarel-cli.1.gz \
  usr/share/man/man1/tessarel-sim.1.gz \
  usr/share/doc/tessarel/copyright usr/share/doc/tessarel/changelog.Debian.gz; do
  grep -qxF "./$f" <<<"$contents" || fail "the package lacks /$f"
done

root=$scratch/root
dpkg-deb -x "$deb" "$root"
version=$(dpkg-deb -f "$deb" Version)
logged=$(zcat "$root/usr/share/doc/tessarel/changelog.Debian.gz" | sed -n '1s/^tessarel (\([^)]*\)).*/\1/p')
[ "$version" = "$logged" ] ||
  fail "the package is version $version, its changelog's first entry $logged"
cmp -s <(gzip -dc "$root/usr/share/man/man1/tessarel-sim.1.gz") packaging/tessarel-sim.1 ||
  fail "tessarel-sim.1.gz does not hold packaging/tessarel-sim.1"

# The unpacked programs: versions, the window's one line without a display,
# and the simulator started on a shipped image by its bare name.
[ "$("$root/usr/bin/tessarel-sim" --version)" = "tessarel-sim ${version%-*}" ] ||
  fail "tessarel-sim --version"
[ "$("$root/usr/bin/tessarel" --version)" = "tessarel ${version%-*}" ] || fail "tessarel --version"
status=0
message=$(env -i "$root/usr/bin/tessarel" 2>&1) || status=$?
if [ "$status" -ne 1 ] || [[ "$message" != "Tessarel needs a display: "* ]]; then
  fail "tessarel without a display: status $status, said: $message"
fi
mkdir "$scratch/runtime" "$scratch/work"
chmod 700 "$scratch/runtime"
(cd "$scratch/work" && XDG_RUNTIME_DIR=$scratch/runtime exec "$root/usr/bin/tessarel-sim" \
  --name package-check --image source_coordinator.img --save "$scratch/saved.img" \
  >"$scratch/sim.out" 2>"$scratch/sim.err") &
sim=$!
for _ in $(seq 50); do
  [ -s "$scratch/sim.out" ] && break
  sleep 0.1
done
kill -TERM "$sim" 2>/dev/null || true
grep -q '^ready /dev/' "$scratch/sim.out" ||
  fail "tessarel-sim did not start on source_coordinator.img: $(cat "$scratch/sim.err")"
wait "$sim" || fail "tessarel-sim did not end well: $(cat "$scratch/sim.err")"
cmp -s "$scratch/saved.img" "$root/usr/share/tessarel/sim/source_coordinator.img" ||
  fail "tessarel-sim did not load the installed source_coordinator.img"
checked=$SECONDS

# A clean machine: every program of the PATH but the Windows cross
# compiler's. CMake also searches the system's folders, so the configure
# must not have looked for the cross compiler at all: its cache names none.
mkdir "$scratch/bin"
IFS=: read -ra path_dirs <<<"$PATH"
for d in "${path_dirs[@]}"; do
  [ -d "$d" ] || continue
  for f in "$d"/*; do
    name=${f##*/}
    case "$name" in x86_64-w64-mingw32-*) continue ;; esac
    [ -e "$scratch/bin/$name" ] || ln -s "$f" "$scratch/bin/$name"
  done
done
! PATH=$scratch/bin command -v x86_64-w64-mingw32-g++ >/dev/null || fail "the cross compiler is still on the PATH"
PATH=$scratch/bin cmake -S . -B "$scratch/clean" --no-warn-unused-cli \
  -DBUILD_TESTING=OFF -DTESSAREL_WINDOWS_CHECK=OFF >"$scratch/clean.log" 2>&1 ||
  fail "a configure without the cross compiler failed: $(cat "$scratch/clean.log")"
! grep -i mingw "$scratch/clean/CMakeCache.txt" ||
  fail "a configure without tests looked for the Windows cross compiler"
clean=$SECONDS

echo "package: build $((built - begin)) s, checks $((checked - built)) s," \
  "clean configure $((clean - checked)) s, total $((clean - begin)) s"
