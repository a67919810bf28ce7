# Two entry points: `make run` builds and starts the app, `make test` builds and runs every test.
# Both install what they need first (scripts/setup), so a fresh Debian 12 machine needs nothing else.
BUILD ?= build
JOBS ?= $(shell nproc)

.PHONY: setup build run test bench clean

setup:
	scripts/setup $(BUILD)

build: setup
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/sorvel

test: build
	scripts/run-tests $(BUILD)

bench: build
	cmake --build $(BUILD) -j $(JOBS) --target sorvel_bench
	$(BUILD)/bench/sorvel_bench

clean:
	rm -rf $(BUILD)
