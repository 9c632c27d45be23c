# Front door: `make run` builds and starts the demo, `make test` builds and runs the tests.
BUILD_DIR ?= build
JOBS ?= $(shell nproc)
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Release
# CMake's makefiles run under this one: without this each of their levels says which folder
# it enters and leaves.
MAKEFLAGS += --no-print-directory

.PHONY: all deps configure build run test check bench sanitize fuzz format clean install package web web-test-deps

all: build

# Each target installs the Debian packages it needs the first time (scripts/install-deps.sh):
# `make run` only those of building and running.
deps:
	@scripts/install-deps.sh run

configure: deps
	@cmake -S . -B $(BUILD_DIR) $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS)

# The demo reads s_brivel.pcx from the current directory, as the DOS version does: it runs in
# $(BUILD_DIR)/run/ beside a copy of the texture, so that its screenshots and recordings
# (capture/) stay out of the source tree.
# Only the program is built for it, not the tests and benchmarks.
run: configure
	@cmake --build $(BUILD_DIR) -j $(JOBS) --target texspin
	@mkdir -p $(BUILD_DIR)/run
	@cp -p assets/s_brivel.pcx $(BUILD_DIR)/run/s_brivel.pcx
	cd $(BUILD_DIR)/run && $(abspath $(BUILD_DIR))/texspin $(ARGS)

# The test packages first, so that the build finds GoogleTest and builds the suite.
test:
	@scripts/install-deps.sh run test web package dos
	@$(MAKE) --no-print-directory build web web-test-deps
	cd $(BUILD_DIR) && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The unit tests alone (ctest's label unit: the GoogleTest suite), in seconds; no window,
# terminal, browser or recording test.
check:
	@scripts/install-deps.sh run test
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && ctest -L unit --output-on-failure --no-tests=error -j $(JOBS)

# Frame timings (Google Benchmark).
bench:
	@scripts/install-deps.sh run test
	@$(MAKE) --no-print-directory build
	$(BUILD_DIR)/bench/texspin_bench

# Headless frames per second and peak memory, alone and while recording each format.
.PHONY: bench-record
bench-record:
	@scripts/install-deps.sh run test
	@$(MAKE) --no-print-directory build
	bench/record_bench.sh $(BUILD_DIR)/texspin assets/s_brivel.pcx

# Processor time per shown frame in a window (Xvfb): the processor's path against the
# renderer's, each scaler, 960 x 720 and 1920 x 1080; the frames each shows a second; then the
# scaler against memcpy.
.PHONY: bench-window
bench-window:
	@scripts/install-deps.sh run test
	@$(MAKE) --no-print-directory build
	bench/window_bench.sh $(BUILD_DIR)/texspin assets/s_brivel.pcx 4 $(BUILD_DIR)/tests/screen_check
	@$(BUILD_DIR)/bench/texspin_bench | sed -n '/^Window picture/,/^$$/p'

# The page in Chromium, each look side by side: the time WebGL takes to draw a shown frame
# (software WebGL on the processor) and the passes a second, 960 x 720 to 3840 x 2160.
.PHONY: bench-page
bench-page: web web-test-deps
	node bench/page_bench.mjs build-web/texspin.html

# The DOS program: build/dos/TEXSPIN.EXE (32-bit protected mode of its own, no DOS extender)
# and build/dos/texspin-dos.zip with the texture and a README.TXT.
.PHONY: dos dos-run bench-dos
dos:
	@scripts/install-deps.sh run dos
	@$(MAKE) --no-print-directory configure
	@cmake --build $(BUILD_DIR) --target texspin_dos_zip
	@echo "$(BUILD_DIR)/dos/TEXSPIN.EXE: $$(stat -c %s $(BUILD_DIR)/dos/TEXSPIN.EXE) bytes; $(BUILD_DIR)/dos/texspin-dos.zip"

# TEXSPIN.EXE in DOSBox, in a window, on a 486DX2/66's share of DOSBox's processor
# (DOS_CYCLES=60000: a Pentium's; ARGS: its options). DOSBox's prompt stays for another run.
DOS_CYCLES ?= 26800
dos-run: dos
	scripts/dos-run.sh $(BUILD_DIR)/dos $(DOS_CYCLES) $(ARGS)

# TEXSPIN.EXE's frames per second in DOSBox at 3000, 26800 and 60000 cycles (normal core), the
# fast paths next to the plain stepping loops compiled the same way.
bench-dos: dos
	@cmake --build $(BUILD_DIR) --target texspin_dos_bench
	bench/dos_bench.py $(BUILD_DIR)/dos/BENCH.EXE assets/s_brivel.pcx

# The whole suite again under AddressSanitizer and UndefinedBehaviorSanitizer.
sanitize:
	@scripts/install-deps.sh run test sanitize
	@cmake --preset sanitize >/dev/null
	@cmake --build build-sanitize -j $(JOBS)
	cd build-sanitize && ctest --output-on-failure --no-tests=error -j $(JOBS)

# The fuzzers for FUZZ_SECONDS each (in parallel) on top of the seed corpora.
FUZZ_SECONDS ?= 60
fuzz:
	@scripts/install-deps.sh run sanitize
	@cmake --preset fuzz >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	scripts/run-fuzzers.sh build-fuzz $(FUZZ_SECONDS)

# Installs the program and its data under PREFIX (DESTDIR=... stages it elsewhere first).
PREFIX ?= /usr/local
install: build
	DESTDIR="$(DESTDIR)" cmake --install $(BUILD_DIR) --prefix "$(PREFIX)"

# The Debian package, installed into /usr: $(BUILD_DIR)/texspin_VERSION_ARCH.deb.
package:
	@scripts/install-deps.sh run package
	@$(MAKE) --no-print-directory build
	cd $(BUILD_DIR) && cpack -G DEB

# The demo as one web page: build-web/texspin.html (Emscripten; open it from disk or a server).
# Emscripten's linker finds its JavaScript helpers through NODE_PATH.
web: export NODE_PATH := /usr/share/nodejs
web:
	@scripts/install-deps.sh web
	@emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=MinSizeRel >/dev/null
	@cmake --build build-web -j $(JOBS)
	@echo "build-web/texspin.html: $$(stat -c %s build-web/texspin.html) bytes"

# playwright-core and puppeteer-core, pinned in package-lock.json, drive Chromium and Firefox
# through the page's tests (WebKit's driver is spoken to directly).
web-test-deps: node_modules/.package-lock.json
node_modules/.package-lock.json: package.json package-lock.json
	npm ci --no-audit --no-fund
	@touch $@

format:
	@scripts/install-deps.sh format
	@clang-format -i $$(git ls-files '*.cpp' '*.h')

clean:
	rm -rf $(BUILD_DIR) build-sanitize build-fuzz build-web node_modules
