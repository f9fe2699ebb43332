# SPDX-License-Identifier: MIT
# Entry points for a fresh Debian machine; see README.md.
# `build` is the user's own build; the tests build in folders of their own, so `make test` never
# reconfigures it or relinks the programs a running diary uses.
BUILD      ?= build
TEST_BUILD ?= build-test
ASAN_BUILD ?= build-asan
DEB_BUILD  ?= build-deb
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps deps-deb deps-test deb build run test test-normal test-sanitize install uninstall clean format format-check

all: build

# Runtime and build packages only; the test packages come with `make test`.
deps:
	./scripts/install-deps.sh

deps-deb:
	./scripts/install-deps.sh --deb

deps-test:
	./scripts/install-deps.sh --test

build:
	@[ -f $(BUILD)/build.ninja ] || $(CONFIGURE) -B $(BUILD) -DBUILD_TESTING=OFF
	ninja -C $(BUILD)

run: deps build
	./scripts/run-diarix.sh $(BUILD)

test: deps-test test-normal test-sanitize

test-normal:
	$(CONFIGURE) -B $(TEST_BUILD) -DDIARIX_WERROR=ON
	ninja -C $(TEST_BUILD) -j $(JOBS)
	./scripts/with-display.sh ctest --test-dir $(TEST_BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	$(CONFIGURE) -B $(ASAN_BUILD) -DDIARIX_WERROR=ON -DDIARIX_SANITIZE=ON
	ninja -C $(ASAN_BUILD) -j $(JOBS)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ./scripts/with-display.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE real

# uninstall removes what install put there: CMake's list of the installed files, and the
# folders the install made (see scripts/install.sh).
install: build
	DESTDIR=$(DESTDIR) ./scripts/install.sh $(BUILD) $(PREFIX)

uninstall:
	./scripts/uninstall.sh $(BUILD)

# The Debian package, $(DEB_BUILD)/diarix_<version>_<arch>.deb, from a hardened build of its own.
deb: deps-deb
	$(CONFIGURE) -B $(DEB_BUILD) -DBUILD_TESTING=OFF -DDIARIX_HARDEN=ON
	ninja -C $(DEB_BUILD) -j $(JOBS)
	cd $(DEB_BUILD) && cpack -G DEB

# libFuzzer targets of fuzz/, FUZZ_SECONDS (60) each; see docs/RELIABILITY.md.
.PHONY: fuzz
fuzz:
	./scripts/fuzz.sh

# Benchmarks and the figures of docs/PERFORMANCE.md (not part of the tests).
.PHONY: bench
bench:
	./scripts/install-deps.sh --bench
	$(MAKE) build
	cmake $(BUILD) >/dev/null  # finds the probe's X libraries when they came just now
	ninja -C $(BUILD)
	./bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(TEST_BUILD) $(ASAN_BUILD) $(DEB_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# Fails, naming each place, when a C++ file differs from what `make format` would make of it.
format-check: deps-test
	git ls-files '*.cpp' '*.h' | xargs clang-format --dry-run -Werror
