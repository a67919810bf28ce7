# Two entry points: `make run` builds and starts the app, `make test` builds and runs every test.
# Both install what they need first (scripts/setup), so a fresh Debian 12 machine needs nothing else.
# `make asan` builds everything with the address and undefined-behaviour sanitizers in a folder of its
# own and runs every test there: any report (a leak, an overflow, undefined behaviour) fails the run.
# It is several times slower, so not part of CI.
BUILD ?= build
ASAN_BUILD ?= $(BUILD)-asan
JOBS ?= $(shell nproc)

.PHONY: setup build run test asan bench clean

setup:
	scripts/setup $(BUILD)

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/sorvel

test: build
	scripts/run-tests $(BUILD)

asan:
	scripts/setup $(ASAN_BUILD)
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSORVEL_SANITIZE=address,undefined -DSORVEL_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=0:detect_stack_use_after_return=0 \
	UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	scripts/run-tests $(ASAN_BUILD)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target sorvel_bench
	$(BUILD)/bench/sorvel_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
