# Installs what is missing, builds with clang 16 and runs the tests, or runs the application.
CXX_CLANG  ?= clang++-16
JOBS       ?= $(shell nproc)
SECONDES   ?= 3
PREFIX     ?= /usr/local
# Arguments of the application for make run, e.g. ARGS="-IlvarenDossier ~/Essais".
ARGS       ?=
# ccache, where it is installed, keeps what was compiled under the home folder for the next build.
LANCEUR    := $(if $(shell command -v ccache),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
CMAKE_BASE := -G Ninja -DCMAKE_CXX_COMPILER=$(CXX_CLANG) $(LANCEUR)
CMAKE_APP  := $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Release -DILVAREN_TESTS=OFF -DCMAKE_INSTALL_PREFIX=$(PREFIX)

.PHONY: deps deps-tests build app test bench fuzz run install clean

deps:
	bash scripts/installer-dependances

deps-tests:
	bash scripts/installer-dependances --tests

build:
	cmake -S . -B build $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Debug -DILVAREN_SANITIZE=ON -DILVAREN_TESTS=ON
	cmake --build build -j $(JOBS)

# The executable people run: Release, in build-app/, as make run and make install build it.
app: deps
	cmake -S . -B build-app $(CMAKE_APP)
	cmake --build build-app -j $(JOBS) --target ilvaren

# The application's tests also start an X server and a session bus of their own per process.
# The smoke cases (label fumee) start the executable of make run as a user would; each spends
# most of its time waiting on the application, so they all run at once whatever JOBS is.
test: deps-tests build app
	cd build && dbus-run-session -- xvfb-run -a ctest --output-on-failure -j $(JOBS) -LE fumee
	cd build && ctest --output-on-failure -j 8 -L fumee
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

fuzz: deps
	SECONDES=$(SECONDES) JOBS=$(JOBS) bash scripts/fuzz

# Every figure with a goal says whether it meets it; the goals missed are listed at the end, and
# then make bench fails, as it does when a benchmark gives no figure.
bench: deps
	cmake -S . -B build-bench $(CMAKE_BASE) -DCMAKE_BUILD_TYPE=Release -DILVAREN_TESTS=OFF -DILVAREN_BENCH=ON
	cmake --build build-bench -j $(JOBS)
	@echec=0; manques="$(CURDIR)/build-bench/objectifs-manques.txt"; : > "$$manques"; \
	for b in build-bench/engine/Bench/bench_* build-bench/app/Bench/bench_*; do \
	  if [ -f "$$b" ] && [ -x "$$b" ]; then \
	    ILVAREN_BENCH_MANQUES="$$manques" "$$b"; statut=$$?; \
	    if [ $$statut -eq 2 ]; then echec=1; elif [ $$statut -ne 0 ]; then echo "$$b : pas de mesure"; echec=1; fi; \
	  fi; done; \
	if [ -s "$$manques" ]; then echo; echo "Objectifs manqués :"; cat "$$manques"; fi; \
	exit $$echec

# The application from the build tree, with the user's own settings and data.
run: app
	./build-app/app/ilvaren $(ARGS)

install: app
	cmake --install build-app

clean:
	rm -rf build build-bench build-fuzz build-app
