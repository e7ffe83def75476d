# Installs what is missing, builds with clang 16 and runs the tests.
CXX_CLANG  ?= clang++-16
JOBS       ?= $(shell nproc)
SECONDES   ?= 3
CMAKE_BASE := -G Ninja -DCMAKE_CXX_COMPILER=$(CXX_CLANG)

.PHONY: deps build test bench fuzz clean

deps:
	bash scripts/installer-dependances

build:
	cmake -S . -B build $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Debug -DILVAREN_SANITIZE=ON -DILVAREN_TESTS=ON
	cmake --build build -j $(JOBS)

test: deps build
	cd build && ctest --output-on-failure -j $(JOBS)
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

fuzz: deps
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

bench: deps
	cmake -S . -B build-bench $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Release -DILVAREN_TESTS=OFF -DILVAREN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	set -e; for b in build-bench/engine/Bench/bench_*; do if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

clean:
	rm -rf build build-bench build-fuzz
