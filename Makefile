# The two commands: `make run` and `make test`. Each first makes sure the
# machine has what the build needs, so a fresh checkout works with either.

JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja

.PHONY: all deps release run test bench fuzz clean

all: release

deps:
	@scripts/install-deps

release: deps
	@cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release >/dev/null
	@cmake --build build -j $(JOBS) --target tavren tavren-datakit

# The demo folder is kept between runs: only its data files are written again
# when missing or older than the data kit.
run: release
	@scripts/run-demo build/tavren build/tavren-datakit build/demo

# The sanitizer Debug suite, then the release configuration with the tests and
# the benchmarks compiled (an -O2-only fault or warning shows here) and the
# suite run again there.
test:
	@scripts/install-deps bench
	@cmake -S . -B build-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DTAVREN_TESTS=ON -DTAVREN_SANITIZE=ON >/dev/null
	@cmake --build build-test -j $(JOBS)
	@cd build-test && TAVREN_HEADLESS=1 ctest -j $(JOBS) --output-on-failure --no-tests=error
	@cmake -S . -B build-release-test $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTAVREN_TESTS=ON -DTAVREN_BENCH=ON >/dev/null
	@cmake --build build-release-test -j $(JOBS)
	@cd build-release-test && TAVREN_HEADLESS=1 ctest -j $(JOBS) --output-on-failure --no-tests=error
	@# The rasterizer and its tests alone under ThreadSanitizer: a data race between its workers fails.
	@cmake -S . -B build-tsan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREN_TSAN=ON >/dev/null
	@cmake --build build-tsan -j $(JOBS) --target test_raster_tsan
	@cd build-tsan && TAVREN_HEADLESS=1 TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" ./test_raster_tsan --gtest_brief=1

bench:
	@scripts/install-deps bench
	@cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DTAVREN_BENCH=ON >/dev/null
	@cmake --build build-bench -j $(JOBS)
	@cd build-bench && for b in bench/bench_*; do [ -x "$$b" ] && "$$b" || exit 1; done

# Fuzzing: every target of tests/fuzz/ built with clang, libFuzzer,
# AddressSanitizer and UndefinedBehaviorSanitizer, each run for FUZZ_SECONDS
# from the seeds the data kit writes at build time, JOBS at a time. A crash
# input is kept under build-fuzz/crashes/ and fails the run.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps fuzz
	@cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTAVREN_FUZZ=ON \
		-DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ >/dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	@scripts/run-fuzzers build-fuzz $(FUZZ_SECONDS) $(JOBS)

clean:
	rm -rf build build-test build-release-test build-bench build-fuzz build-tsan
