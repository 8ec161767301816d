# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test, under
#            AddressSanitizer and UndefinedBehaviorSanitizer
# make demo  the same as run, against a fake music server on loopback
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build test-build test run demo fuzz bench clean

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

# The tests run in one clang build with the sanitizers everywhere, which
# also makes the fuzz targets: one build, every test under the sanitizers.
TEST_BUILD = build-sanitize
TEST_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DHOVRA_SANITIZE=ON -DHOVRA_FUZZ=ON
test-build: deps
	CC=clang CXX=clang++ cmake -S . -B $(TEST_BUILD) -G Ninja $(TEST_FLAGS)
	cmake --build $(TEST_BUILD) -j $(JOBS)

test: test-build
	cd $(TEST_BUILD) && ctest -j $(JOBS) --output-on-failure

run: build
	$(BUILD)/hovra $(ARGS)

# The program against the fake music server of the tests (a generated
# library with covers, a few players, one playing), both ending together.
# DEMO_ARGS go to the server (--albums N, --players N), ARGS to the program.
demo: build
	tools/demo $(BUILD) $(DEMO_ARGS) -- $(ARGS)

# A short run of every fuzz target (clang's libFuzzer), from the tests' build.
FUZZ_SECONDS ?= 30
fuzz: test-build
	tools/run-fuzzers $(TEST_BUILD) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOVRA_BENCH=ON -DHOVRA_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	build-release/bench/hovra_bench

clean:
	rm -rf build build-sanitize build-release
