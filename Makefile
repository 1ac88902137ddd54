# The two everyday commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON
# The core tests once more under AddressSanitizer and UndefinedBehaviorSanitizer, built
# without the window and with light optimisation (quick to build, quick enough to run).
ASAN_BUILD ?= build-asan
ASAN_CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-g -O1" \
	-DKAVO_WERROR=ON -DKAVO_GUI=OFF -DKAVO_SANITIZE=ON
# Every finding stops the run with a report; leaks count as findings.
SANITIZER_ENV = ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:abort_on_error=0 \
	UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1
# ccache speeds up rebuilds where it is installed; it is never required.
LAUNCHER := $(if $(shell command -v ccache 2>/dev/null),-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)

.PHONY: all deps configure build test test-sanitized run bench clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) $(LAUNCHER) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2
	@$(MAKE) --no-print-directory test-sanitized

test-sanitized: deps
	@cmake -S . -B $(ASAN_BUILD) -G Ninja $(ASAN_CMAKE_FLAGS) $(LAUNCHER) >/dev/null
	@cmake --build $(ASAN_BUILD) --target kavo_tests
	@echo "Core tests under AddressSanitizer and UndefinedBehaviorSanitizer:"
	@$(SANITIZER_ENV) $(ASAN_BUILD)/tests/kavo_tests --gtest_brief=1

# The browser window needs a display; without one, point to the command-line tool.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(BUILD)/src/app/kavolane; \
	else \
	  echo "No display: the Kavo Browser window cannot open here."; \
	  echo "Use the command-line tool instead: $(BUILD)/src/cli/kavo --help"; \
	  echo "or save a picture of the window: $(BUILD)/src/app/kavolane --screenshot window.png"; \
	fi

bench: build
	@$(BUILD)/bench/kavo_bench

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
