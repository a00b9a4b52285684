# The whole set-up on a fresh Debian 12 machine: `make run` or `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-asan
BENCH_BUILD_DIR ?= build-bench
GENERATOR ?= Ninja

.PHONY: setup build run test bench clean format

setup:
	@bash scripts/setup

build: setup
	cmake -S . -B $(BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DDAYMOSAIC_TESTS=OFF
	cmake --build $(BUILD_DIR) -j $(JOBS)

run: build
	bash scripts/install-desktop-entry $(BUILD_DIR)/src/daymosaic
	./$(BUILD_DIR)/src/daymosaic

test: setup
	cmake -S . -B $(TEST_BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Debug -DDAYMOSAIC_SANITIZE=ON
	cmake --build $(TEST_BUILD_DIR) -j $(JOBS)
	ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DDAYMOSAIC_TESTS=OFF -DDAYMOSAIC_BENCH=ON
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(BENCH_BUILD_DIR)
