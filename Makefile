# SPDX-License-Identifier: MIT
# Entry points for a fresh Debian machine; see README.md.
BUILD      ?= build
ASAN_BUILD ?= build-asan
JOBS       ?= $(shell nproc)
PREFIX     ?= /usr/local
DESTDIR    ?=

CONFIGURE = cmake -S . -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo

.PHONY: all deps build run test test-normal test-sanitize install uninstall clean format

all: build

deps:
	./scripts/install-deps.sh

build:
	@[ -f $(BUILD)/build.ninja ] || $(CONFIGURE) -B $(BUILD)
	ninja -C $(BUILD)

run: deps build
	./scripts/run-diarix.sh $(BUILD)

test: deps test-normal test-sanitize

test-normal:
	$(CONFIGURE) -B $(BUILD) -DDIARIX_WERROR=ON
	ninja -C $(BUILD)
	./scripts/with-display.sh ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)

test-sanitize:
	$(CONFIGURE) -B $(ASAN_BUILD) -DDIARIX_WERROR=ON -DDIARIX_SANITIZE=ON
	ninja -C $(ASAN_BUILD)
	LSAN_OPTIONS=suppressions=$(CURDIR)/tests/lsan.supp:print_suppressions=0 \
	  ./scripts/with-display.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE real

# Everything `install` puts under PREFIX, so `uninstall` removes exactly that.
INSTALLED = bin/diarix bin/zefra bin/lpt2pdf bin/diarix-export \
            share/man/man1/diarix.1 share/man/man1/zefra.1 share/man/man1/lpt2pdf.1 \
            share/man/man1/diarix-export.1 share/applications/diarix.desktop \
            share/icons/hicolor/scalable/apps/diarix.svg share/doc/diarix/NOTICE

install: build
	DESTDIR=$(DESTDIR) cmake --install $(BUILD) --prefix $(PREFIX)

uninstall:
	rm -f $(addprefix $(DESTDIR)$(PREFIX)/,$(INSTALLED))

# libFuzzer targets of fuzz/, FUZZ_SECONDS (60) each; see docs/RELIABILITY.md.
.PHONY: fuzz
fuzz:
	./scripts/fuzz.sh

# Benchmarks and the figures of docs/PERFORMANCE.md (not part of the tests).
.PHONY: bench
bench: build
	./bench/run.sh $(BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
