# start_job and wait_jobs (scripts/lib.sh), which run a stage's builds side
# by side: a failure of any one fails the whole, and no more run at once
# than there are cores.
load fakes

setup_jobs() {
  source "$repo/scripts/lib.sh"
  cd "$BATS_TEST_TMPDIR"
}

@test "one failing job fails wait_jobs, once every other job has ended" {
  setup_jobs
  # Each row: the job of the three that fails.
  for failing in 1 2 3; do
    rm -f ended.*
    for job in 1 2 3; do
      if [ "$job" -eq "$failing" ]; then
        start_job false
      else
        start_job sh -c "sleep 0.$job && touch ended.$job"
      fi
    done
    # Called here, not under run: only this shell can wait for its jobs.
    status=0
    wait_jobs || status=$?
    echo "job $failing failing: status $status, ended: $(echo ended.*)"
    [ "$status" -eq 1 ]
    for job in 1 2 3; do
      [ "$job" -eq "$failing" ] || [ -f "ended.$job" ]
    done
  done
  start_job true
  start_job true
  wait_jobs
}

@test "no more jobs run at once than job_count says" {
  setup_jobs
  job_count() { echo 2; }
  : >log
  for job in 1 2 3 4 5; do
    start_job sh -c "echo + >>log; sleep 0.2; echo - >>log"
  done
  wait_jobs
  cat log
  [ "$(grep -c + log)" -eq 5 ]
  [ "$(awk '/\+/ { if (++n > most) most = n } /-/ { n-- } END { print most }' log)" -eq 2 ]
}
