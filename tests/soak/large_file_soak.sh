# The large-file session of tests/e2e/large_file_test.sh with a file of a gigabyte (16 million
# lines): about 2.5 GB of disk in a temporary folder and a few minutes. Not part of the test
# command; run it by hand: bash tests/soak/large_file_soak.sh build/src/edit
exec env EDIT_LARGE_MB=1024 bash "$(dirname "$0")/../e2e/large_file_test.sh" "$@"
