# make demo   build the suite's programs and trainrec, make a demo department in demo/
#             and start the suite
# make test   build everything and pass every test (also under AddressSanitizer and UBSan)
# make install PREFIX=P   put trainrec in P/bin and the suite's programs in P/lib/trainrec
# make fuzz   run every fuzz target for FUZZ_SECONDS (60) each, with clang's libFuzzer
.PHONY: all build build-suite build-asan test demo deps browser-deps clean bench install fuzz

PACKAGES := cmake ninja-build g++ libncurses-dev libgtest-dev tmux libhpdf-dev poppler-utils \
  libsqlite3-dev sqlite3 libssl-dev libcups2-dev libpoppler-cpp-dev fonts-liberation cups-daemon cups-client \
  cups-ipp-utils avahi-daemon dbus-daemon libmicrohttpd-dev libtomlplusplus-dev python3-icalendar \
  chromium nodejs
FUZZ_PACKAGES := clang-14 libclang-rt-14-dev
# The serve rows of make bench: nginx serves the same page bytes beside it, wrk loads both.
BENCH_PACKAGES := nginx wrk curl
FUZZ_SECONDS ?= 60
PREFIX ?= /usr/local
JOBS ?= $(shell nproc 2>/dev/null || echo 2)

all: build

deps:
	@missing=""; \
	for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  if [ "$$(id -u)" = 0 ]; then \
	    echo "Installing:$$missing"; \
	    apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq $$missing; \
	  else \
	    echo "Missing packages. Run:"; echo "  sudo apt-get install -y$$missing"; exit 1; \
	  fi; \
	fi

# The browser tests' npm packages (playwright-core, axe-core) as package-lock.json
# names them; npm itself comes with nodejs or, where that has none, from Debian's npm.
browser-deps: deps
	@command -v npm >/dev/null || { \
	  if [ "$$(id -u)" = 0 ]; then DEBIAN_FRONTEND=noninteractive apt-get install -y -qq npm; \
	  else echo "npm is missing. Run:"; echo "  sudo apt-get install -y npm"; exit 1; fi; }
	@if [ ! -d tests/browser/node_modules ] || [ tests/browser/package-lock.json -nt tests/browser/node_modules ]; then \
	  cd tests/browser && npm ci --no-audit --no-fund && touch node_modules; fi

build: deps
	@[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS)

# Only what a run needs: the programs and trainrec, none of the tests, fuzz targets
# and benchmarks (which build, and so test and bench, make as well).
build-suite: deps
	@[ -f build/build.ninja ] || cmake -S . -B build -G Ninja
	cmake --build build -j $(JOBS) --target suite

build-asan: deps
	@[ -f build-asan/build.ninja ] || cmake -S . -B build-asan -G Ninja -DSUITE_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)

test: build build-asan browser-deps
	cd build && ctest --output-on-failure -j $(JOBS)
	cd build-asan && ctest --output-on-failure -j $(JOBS)

demo: build-suite
	@if [ ! -f demo/DATA01.DAT ]; then build/bin/trainrec demo demo; fi
	build/bin/trainrec run demo

install: build-suite
	cmake --install build --prefix "$(PREFIX)"

bench: build
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(BENCH_PACKAGES)"
	bash bench/run.sh
	bash bench/sorter.sh
	bash bench/printout.sh
	bash bench/print.sh
	bash bench/serve.sh
	bash bench/import.sh

fuzz:
	@$(MAKE) --no-print-directory deps PACKAGES="$(PACKAGES) $(FUZZ_PACKAGES)"
	@[ -f build-fuzz/build.ninja ] || CXX=clang++-14 cmake -S . -B build-fuzz -G Ninja \
	  -DSUITE_FUZZ=ON -DSUITE_SANITIZE=ON -DSUITE_WERROR=OFF
	cmake --build build-fuzz -j $(JOBS) --target fuzz_targets
	bash fuzz/run.sh build-fuzz/bin $(FUZZ_SECONDS)

clean:
	rm -rf build build-asan build-fuzz
