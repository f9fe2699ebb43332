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
	./scripts/with-display.sh ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -LE real

install: build
	cmake --install $(BUILD) --prefix $(PREFIX) $(if $(DESTDIR),,)
	@true

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i
