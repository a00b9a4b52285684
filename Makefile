# The whole set-up on a fresh Debian 12 machine: `make run` or `make test`.
JOBS ?= $(shell nproc)
BUILD_DIR ?= build
TEST_BUILD_DIR ?= build-asan
BENCH_BUILD_DIR ?= build-bench
FUZZ_BUILD_DIR ?= build-fuzz
# Seconds per fuzz target, and the targets (all when empty), for `make fuzz`.
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?=
GENERATOR ?= Ninja

.PHONY: setup build run test bench fuzz clean format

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
	python3 scripts/clang-syntax-check $(TEST_BUILD_DIR)
	ctest --test-dir $(TEST_BUILD_DIR) --output-on-failure -j $(JOBS)

bench: setup
	cmake -S . -B $(BENCH_BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE=Release -DDAYMOSAIC_TESTS=OFF -DDAYMOSAIC_BENCH=ON
	cmake --build $(BENCH_BUILD_DIR) -j $(JOBS)

# The fuzz targets (fuzz/), built with clang and run one after the other for FUZZ_SECONDS each.
fuzz: setup
	cmake -S . -B $(FUZZ_BUILD_DIR) -G $(GENERATOR) -DCMAKE_BUILD_TYPE= -DCMAKE_CXX_COMPILER=clang++-14 \
		-DDAYMOSAIC_FUZZ=ON -DDAYMOSAIC_TESTS=OFF
	cmake --build $(FUZZ_BUILD_DIR) -j $(JOBS)
	bash scripts/fuzz $(FUZZ_BUILD_DIR) $(FUZZ_SECONDS) $(FUZZ_TARGETS)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf $(BUILD_DIR) $(TEST_BUILD_DIR) $(BENCH_BUILD_DIR) $(FUZZ_BUILD_DIR)
