# Loaded by the scripts' tests: a scratch tree to hold copies of the scripts
# under test, and a folder of fake tools first on PATH, so that a script runs
# for real around tools that say what the test needs them to say.
repo=$(cd "$BATS_TEST_DIRNAME/../.." && pwd)

setup() {
  tree=$BATS_TEST_TMPDIR/tree
  fakes=$BATS_TEST_TMPDIR/fakes
  mkdir -p "$tree" "$fakes"
  PATH=$fakes:$PATH
  # Every package is installed, and sudo is no more than the command.
  fake dpkg-query 'echo "install ok installed"'
  fake sudo 'exec "$@"'
}

# fake NAME BODY: the tool NAME, a bash script of BODY.
fake() {
  printf '#!/usr/bin/env bash\n%s\n' "$2" >"$fakes/$1"
  chmod +x "$fakes/$1"
}

# copy FILE...: files of the repository into the scratch tree, at their paths.
copy() {
  local file
  for file in "$@"; do
    mkdir -p "$tree/$(dirname "$file")"
    cp "$repo/$file" "$tree/$file"
  done
}

# write FILE TEXT: a file of the scratch tree.
write() {
  mkdir -p "$tree/$(dirname "$1")"
  printf '%s\n' "$2" >"$tree/$1"
}
