# The two everyday commands: `make run` and `make test`.
BUILD ?= build
CMAKE_FLAGS ?= -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAVO_WERROR=ON

.PHONY: all deps configure build test run bench clean

all: build

deps:
	@bash scripts/install-deps

configure: deps
	@cmake -S . -B $(BUILD) -G Ninja $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build $(BUILD)

test: build
	@cd $(BUILD) && ctest --output-on-failure -j2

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
	rm -rf $(BUILD)
