# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test, under
#            AddressSanitizer and UndefinedBehaviorSanitizer
# make shuffled  runs each test program of that build whole, its cases
#            shuffled
# make demo  the same as run, against a fake music server on loopback
# make snapshots  the README's pictures of the screens, from the demo
# make tsan  builds and runs the tests of the code whose threads share data,
#            under ThreadSanitizer
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build test-build test shuffled tsan run demo snapshots fuzz bench clean

deps:
	@tools/install-deps

# The program and what it loads as it runs (its modules, the licence texts
# it shows), not the tests: those are make test's, in a build of their own.
BUILD_TARGETS = hovra_program
build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS) --target $(BUILD_TARGETS)

# The tests run in one clang build with the sanitizers everywhere, which
# also makes the fuzz targets: one build, every test under the sanitizers.
TEST_BUILD = build-sanitize
TEST_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DHOVRA_SANITIZE=ON -DHOVRA_FUZZ=ON
test-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD) -G Ninja $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)

# Each shard of a test program, and each long case, runs in a process of its
# own, which at its end looked up the names in its stacks to match the leak
# suppressions: llvm-symbolizer reading the test program's line tables, half
# of a short case's time. The suppressions name libraries, which need no
# symbols, and the checks and exit codes are the same without them; the
# tests that fail run again with symbols, so that their reports name
# functions and lines. Many cases spend most of their time waiting (for a
# child program's window, a socket, audio played at its own pace), so three
# times as many run as there are cores (on two cores, 4 took 227 s, 6 took
# 178 s, 8 took 170 s); the suite holds under that load.
TEST_JOBS ?= $(shell echo $$(( 3 * $(JOBS) )))
test: test-build
	cd $(TEST_BUILD) && { ASAN_OPTIONS=$${ASAN_OPTIONS:+$$ASAN_OPTIONS:}symbolize=0 ctest -j $(TEST_JOBS) --output-on-failure || \
	  { ctest --rerun-failed --output-on-failure; false; }; }

# Each test program whole, in one process, its cases in an order shuffled
# anew at each run (the seed is printed; SEED=N runs that order again): a
# case that leaves the environment, the display or a state of the process
# behind fails a later one, which make test's fixed order of shards hides.
SEED ?= $(shell echo $$(( $$(od -An -N2 -tu2 /dev/urandom) % 99999 + 1 )))
shuffled: test-build
	tools/run-shuffled $(TEST_BUILD) $(SEED) $(TEST_JOBS)

# The tests of the code whose threads share data (label "threads") under
# ThreadSanitizer, which cannot share a build with AddressSanitizer. Not
# part of CI: its own build and its slow run take some fifteen minutes more
# on two cores.
TSAN_BUILD = build-tsan
tsan: deps
	CC=clang CXX=clang++ cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DHOVRA_TSAN=ON
	cmake --build $(TSAN_BUILD) -j $(JOBS) --target thread_tests
	cd $(TSAN_BUILD) && ctest -L threads -j $(JOBS) --output-on-failure

run: build
	$(BUILD)/hovra $(ARGS)

# The program against the fake music server of the tests (a generated
# library with covers, a few players, one playing), both ending together.
# DEMO_ARGS go to the server (--albums N, --players N), ARGS to the program.
# The demo and its pictures run the fake music server of the tests too.
demo snapshots: BUILD_TARGETS += fake-music-server
demo: build
	tools/demo $(BUILD) $(DEMO_ARGS) -- $(ARGS)

# The README's pictures of the screens (docs/images/*.png), taken from the
# demo headless by a script that waits at each screen for what it shows.
snapshots: build
	tools/demo-snapshots $(BUILD)

# A short run of every fuzz target (clang's libFuzzer), from the tests' build.
FUZZ_SECONDS ?= 30
fuzz: test-build
	tools/run-fuzzers $(TEST_BUILD) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOVRA_BENCH=ON -DHOVRA_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	build-release/bench/hovra_bench

clean:
	rm -rf build build-sanitize build-release build-tsan
