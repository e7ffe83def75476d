# Installs what is missing, builds with clang 16 and runs the tests, or runs the application.
CXX_CLANG  ?= clang++-16
JOBS       ?= $(shell nproc)
SECONDES   ?= 3
PREFIX     ?= /usr/local
# Arguments of the application for make run, e.g. ARGS="-IlvarenDossier ~/Essais".
ARGS       ?=
CMAKE_BASE := -G Ninja -DCMAKE_CXX_COMPILER=$(CXX_CLANG)
CMAKE_APP  := $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Release -DILVAREN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: deps build test bench fuzz run install clean

deps:
	bash scripts/installer-dependances

build:
	cmake -S . -B build $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Debug -DILVAREN_SANITIZE=ON -DILVAREN_TESTS=ON
	cmake --build build -j $(JOBS)

# The application's tests also start an X server and a session bus of their own per process.
test: deps build
	cd build && dbus-run-session -- xvfb-run -a ctest --output-on-failure -j $(JOBS)
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

fuzz: deps
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

bench: deps
	cmake -S . -B build-bench $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Release -DILVAREN_TESTS=OFF -DILVAREN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	set -e; for b in build-bench/engine/Bench/bench_* build-bench/app/Bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then "$$b"; fi; done

# The application from the build tree, with the user's own settings and data.
run: deps
	cmake -S . -B build-app $(CMAKE_APP)
	cmake --build build-app -j $(JOBS) --target ilvaren
	./build-app/app/ilvaren $(ARGS)

install: deps
	cmake -S . -B build-app $(CMAKE_APP)
	cmake --build build-app -j $(JOBS) --target ilvaren
	cmake --install build-app

clean:
	rm -rf build build-bench build-fuzz build-app
