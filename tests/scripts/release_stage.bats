# The release stage fails on every error and warning of lintian, even where
# lintian's own exit status would let them pass, and on a package without
# the released web page among its documents.
load fakes

# A tree with the release stage, a release that makes two packages, and a
# lintian that prints TEXT and exits with STATUS.
setup_release() {
  copy scripts/lib.sh scripts/stages/80-release.sh tests/transcripts/check.sh
  write scripts/release.sh '
mkdir -p dist build/dist-deb-amd64
echo CMAKE_PROJECT_VERSION:STATIC=1.0.0 >build/dist-deb-amd64/CMakeCache.txt
touch dist/quentravolis_1.0.0_amd64.deb dist/quentravolis_1.0.0_arm64.deb'
  fake lintian "printf '%s\n' '$1'; exit $2"
  # What comes after lintian looks into the packages, which are empty here.
  fake dpkg-deb 'echo "dpkg-deb: not a package" >&2; exit 2'
}

@test "an error or a warning of lintian fails the release stage, whatever lintian's status" {
  for tag in "E: quentravolis: some-error" "W: quentravolis: some-warning"; do
    setup_release "$tag" 0
    run bash "$tree/scripts/stages/80-release.sh"
    echo "$tag: status $status: $output"
    [ "$status" -eq 1 ]
    [[ $output == *"release: FAILED: lintian reports an error or a warning"* ]]
  done
}

@test "lintian's failure fails the release stage, even with nothing printed" {
  setup_release "" 2
  run bash "$tree/scripts/stages/80-release.sh"
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"release: FAILED: lintian ended with status 2"* ]]
}

@test "lintian's notes and information let the release stage go on" {
  setup_release $'N: a note\nI: quentravolis: some-information\nrunning with root privileges is not recommended!' 0
  run bash "$tree/scripts/stages/80-release.sh"
  echo "$output"
  [[ $output == *"lintian: no error, no warning on any package"* ]]
  [[ $output != *"running with root privileges"* ]]
}

# A release whose amd64 package, installed, holds the study and, with PAGE
# "same" or "other", a web page of those bytes; everything the stage looks
# at before the package's documents says what a good package says.
setup_installed_package() {
  setup_release "" 0
  copy docs/performance.md docs/performance.tsv docs/swr-14.2.svg docs/pattern-14.2.svg
  write scripts/release.sh '
mkdir -p dist build/dist-deb-amd64
echo CMAKE_PROJECT_VERSION:STATIC=1.0.0 >build/dist-deb-amd64/CMakeCache.txt
touch dist/quentravolis_1.0.0_amd64.deb dist/quentravolis_1.0.0_arm64.deb
echo "<!doctype html>" >dist/quentravolis-1.0.0.html'
  write tests/transcripts/check.sh 'echo "transcripts: 46 passed, 0 failed"'
  fake dpkg-deb 'echo "Depends: libc6"'
  fake file 'echo "ELF 64-bit LSB pie executable, x86-64, dynamically linked, stripped"'
  fake man 'exit 0'
  fake dpkg "
for argument; do case \$argument in --root=*) root=\${argument#--root=} ;; esac; done
doc=\$root/usr/share/doc/quentravolis
mkdir -p \"\$root/usr/bin\" \"\$doc\"
touch \"\$root/usr/bin/quentravolis\"
cp docs/performance.md docs/performance.tsv docs/*.svg \"\$doc/\"
case $1 in
  same) cp dist/quentravolis-1.0.0.html \"\$doc/quentravolis.html\" ;;
  other) echo '<!doctype html><title>another page</title>' >\"\$doc/quentravolis.html\" ;;
esac"
}

@test "a package without the web page, or with another page, fails the release stage" {
  setup_installed_package none
  run bash "$tree/scripts/stages/80-release.sh"
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"release: FAILED: amd64:/usr/share/doc/quentravolis holds pattern-14.2.svg performance.md performance.tsv swr-14.2.svg , not the study's and the page's pattern-14.2.svg performance.md performance.tsv quentravolis.html swr-14.2.svg"* ]]

  setup_installed_package other
  run bash "$tree/scripts/stages/80-release.sh"
  echo "$output"
  [ "$status" -eq 1 ]
  [[ $output == *"release: FAILED: amd64:/usr/share/doc/quentravolis/quentravolis.html differs from dist/quentravolis-1.0.0.html"* ]]
}

@test "a package with the released page passes its documents" {
  setup_installed_package same
  run bash "$tree/scripts/stages/80-release.sh"
  echo "$output"
  [[ $output == *"amd64:/usr/share/doc/quentravolis: the performance study and the web page"* ]]
}
