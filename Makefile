# make run   installs what is missing, builds and starts the program
# make test  installs what is missing, builds and runs every test
# make demo  the same as run, against a fake music server on loopback
BUILD ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: deps build test run demo sanitize fuzz bench clean

deps:
	@tools/install-deps

build: deps
	cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS)
	cmake --build $(BUILD) -j $(JOBS)

test: build
	cd $(BUILD) && ctest -j $(JOBS) --output-on-failure

run: build
	$(BUILD)/hovra $(ARGS)

# The program against the fake music server of the tests (a generated
# library with covers, a few players, one playing), both ending together.
# DEMO_ARGS go to the server (--albums N, --players N), ARGS to the program.
demo: build
	tools/demo $(BUILD) $(DEMO_ARGS) -- $(ARGS)

# Every test again under AddressSanitizer and UndefinedBehaviorSanitizer, in
# one clang build that also makes the fuzz targets.
SANITIZE_BUILD = build-sanitize
SANITIZE_FLAGS = -DCMAKE_BUILD_TYPE=Debug -DHOVRA_SANITIZE=ON -DHOVRA_FUZZ=ON
sanitize: deps
	CC=clang CXX=clang++ $(MAKE) test BUILD=$(SANITIZE_BUILD) CMAKE_FLAGS="$(SANITIZE_FLAGS)"

# A short run of every fuzz target (clang's libFuzzer), from the sanitizer build.
FUZZ_SECONDS ?= 30
fuzz: deps
	CC=clang CXX=clang++ cmake -S . -B $(SANITIZE_BUILD) -G Ninja $(SANITIZE_FLAGS)
	cmake --build $(SANITIZE_BUILD) -j $(JOBS)
	tools/run-fuzzers $(SANITIZE_BUILD) $(FUZZ_SECONDS)

bench: deps
	cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DHOVRA_BENCH=ON -DHOVRA_TESTS=OFF
	cmake --build build-release -j $(JOBS)
	build-release/bench/hovra_bench

clean:
	rm -rf build build-sanitize build-release
