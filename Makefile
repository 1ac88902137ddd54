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

# Until the browser window exists, the program is the command-line tool.
run: build
	@$(BUILD)/src/cli/kavo --help

bench: build
	@$(BUILD)/bench/kavo_bench

clean:
	rm -rf $(BUILD)
