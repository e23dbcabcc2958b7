#!/usr/bin/env bash
# Builds the Debian package from the build folder, checks what it holds and declares, unpacks it
# with dpkg -x into a temporary root and runs the unpacked vorna-host there: it must find its
# libraries, its module and its data inside that root, with no environment variable.
# Usage: deb_package_test.sh BUILD_DIR
set -euo pipefail
build=$(cd "$1" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

for tool in cpack dpkg-deb dpkg-shlibdeps lintian desktop-file-validate appstreamcli; do
  command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

echo "== cpack"
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
  { cat "$work/cpack.log" >&2; exit 1; }
deb=$(ls "$work"/package/*.deb)
echo "$deb"

echo "== control fields"
depends=$(dpkg-deb -f "$deb" Depends)
echo "Depends: $depends"
for needed in libqt6widgets6 libqt6printsupport6 libqt6core6 libsqlite3-0 libgmp10 fonts-dejavu-core; do
  grep -q "\b$needed\b" <<<"$depends" || fail "Depends lacks $needed"
done
grep -q "vorna" <<<"$depends" && fail "Depends names a private library: $depends"
grep -q "qt6-translations-l10n" <<<"$(dpkg-deb -f "$deb" Recommends)" || fail "Recommends lacks qt6-translations-l10n"

echo "== contents"
dpkg-deb -c "$deb" | awk '{print $6}' >"$work/contents"
for path in ./usr/bin/vorna-host ./usr/bin/vorna-sql \
            '/vorna/libparametros_ibs_cbs_is\.so\.1$' '/vorna/libvorna_engine\.so$' '/vorna/libvorna_hostdb\.so$' \
            ./usr/share/vorna/hostdata/municipios_ibge.tsv \
            ./usr/share/applications/br.com.vorna.ParametrosIbsCbsIs.desktop \
            ./usr/share/metainfo/br.com.vorna.ParametrosIbsCbsIs.metainfo.xml \
            ./usr/share/icons/hicolor/scalable/apps/br.com.vorna.ParametrosIbsCbsIs.svg \
            ./usr/share/icons/hicolor/48x48/apps/br.com.vorna.ParametrosIbsCbsIs.png \
            ./usr/share/man/man1/vorna-host.1.gz ./usr/share/man/man1/vorna-sql.1.gz \
            ./usr/share/doc/vorna-parametros-ibs-cbs-is/copyright; do
  grep -qE -- "$path" "$work/contents" || grep -qxF -- "$path" "$work/contents" || fail "the package lacks $path"
done
grep -q 'libparametros_ibs_cbs_is\.so$' "$work/contents" && fail "the module's unversioned link name is packaged"

echo "== unpack and run"
root="$work/root"
dpkg -x "$deb" "$root"
desktop-file-validate "$root"/usr/share/applications/*.desktop || fail "desktop-file-validate"
appstreamcli validate --no-net "$root"/usr/share/metainfo/*.xml || fail "appstreamcli validate"

# The installed data, not the source tree's, must be read: mark one municipality's name.
tsv="$root/usr/share/vorna/hostdata/municipios_ibge.tsv"
sed -i 's/^\(35\t[^\t]*\t50308\t\)São Paulo/\1São Paulo instalado/' "$tsv"
grep -q "São Paulo instalado" "$tsv" || fail "could not mark the installed data"

home="$work/home"
mkdir -p "$home"
run() {
  env -i PATH=/usr/bin:/bin HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" \
      QT_QPA_PLATFORM=offscreen LANG=C.UTF-8 "$@"
}
host="$root/usr/bin/vorna-host"
sql="$root/usr/bin/vorna-sql"
for binary in "$host" "$sql" $(find "$root/usr/lib" -name "*.so*" -type f); do
  runpath=$(readelf -d "$binary" | grep -E 'RUNPATH|RPATH' || true)
  grep -q "$build" <<<"$runpath" && fail "$binary keeps a path of the build folder: $runpath"
done
db="$home/new.db"
run "$host" --db "$db" --init || fail "vorna-host --init exited with $?"
[ -s "$db" ] || fail "--init made no database"
name=$(run "$sql" --db "$db" "select descricao from vorna_fin.cidade where id_cidade = 3550308" | tail -n 1)
[ "$name" = "São Paulo instalado" ] || fail "the database was not built from the installed data (got \"$name\")"
shot="$work/screen.png"
run "$host" --db "$db" --screenshot "$shot" || fail "vorna-host --screenshot exited with $?"
[ "$(head -c 8 "$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || fail "no PNG written by --screenshot"

echo "== --help against the manual pages"
for program in vorna-host vorna-sql; do
  run "$root/usr/bin/$program" --version | grep -qE "^$program [0-9]+\.[0-9]+\.[0-9]+$" ||
    fail "$program --version"
  page=$(zcat "$root/usr/share/man/man1/$program.1.gz" | sed 's/\\-/-/g')
  options=$(run "$root/usr/bin/$program" --help | grep -oE -- '--[a-z][a-z-]+' | sort -u)
  [ "$(wc -l <<<"$options")" -ge 4 ] || fail "$program --help lists too few options: $options"
  for option in $options; do
    grep -qF -- "$option" <<<"$page" || fail "$program.1 lacks $option"
  done
  for heading in '^\.SS "Opções:"$' '^\.SH SINOPSE$' '^\.SH ARQUIVOS$' '^\.SH EXEMPLOS$' '^\.SS "Código de saída:"$'; do
    grep -q "$heading" <<<"$page" || fail "$program.1 lacks the heading $heading"
  done
  ! grep -qE '^\.SH "?(NAME|SYNOPSIS|DESCRIPTION|SEE ALSO)' <<<"$page" || fail "$program.1 has English headings"
  ! grep -q '^Uso:' <<<"$page" || fail "$program.1 repeats the usage lines in its description"
done

echo "== lintian"
# Tags that remain are explained in the package's own lintian overrides.
lintian --fail-on error,warning --tag-display-limit 0 "$deb" || fail "lintian reports errors or warnings"

[ "$failures" -eq 0 ] || { echo "$failures failure(s)" >&2; exit 1; }
echo "package ok"
