# The release stage fails on every error and warning of lintian, even where
# lintian's own exit status would let them pass.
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
  [[ $output == *"lintian: no error, no warning on either package"* ]]
  [[ $output != *"running with root privileges"* ]]
}
