# Front door of the build. Plain `make` builds everything into build/ and runs nothing.
#   make demo            install what is missing, build, render the sample show to out/demo.mp4 and
#                        out/contact-sheet.png
#   make test            install what is missing, build, run every test
#   make test SANITIZE=1 the same suite under AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/)
#   make test-tsan       the background worker's, the slice source's and the geometry worker's tests (their
#                        threads) under ThreadSanitizer (build-tsan/)
#   make bench           build (Release, build-bench/) and run the benchmarks
#   make fuzz            build and run the preset reader fuzzer for FUZZ_SECONDS
#   make windows         cross-build the Windows plugin build-win/Glowbound.dll (mingw-w64)
#   make windows-test    cross-build the Windows tests too and run them under Wine
#   make dist            pack the Windows and Linux release archives into dist/ from the builds, and check them
#   make release         CI's whole run (.ci/run), then make dist: the archives users download

JOBS ?= $(shell nproc 2>/dev/null || echo 2)
BUILD_TYPE ?= RelWithDebInfo
FUZZ_SECONDS ?= 60

ifeq ($(SANITIZE),1)
BUILD ?= build-asan
SANITIZER ?= address
else
BUILD ?= build
endif
SANITIZER ?=

# Everything a build folder is configured with. A folder configured otherwise is configured again, so that a
# changed build type or sanitizer never silently reuses the old cache.
CONFIG_ARGS = -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DGLOWBOUND_SANITIZE=$(SANITIZER) $(CMAKE_EXTRA)

WIN_BUILD ?= build-win

.PHONY: all deps configure demo test test-tsan bench fuzz windows windows-deps windows-configure windows-test \
	dist release format clean

all: configure
	cmake --build $(BUILD) -j $(JOBS)

configure:
	@if [ ! -f $(BUILD)/CMakeCache.txt ] || [ "$$(cat $(BUILD)/make-config-args 2>/dev/null)" != "$(CONFIG_ARGS)" ]; \
	then cmake -S . -B $(BUILD) $(CONFIG_ARGS) && echo "$(CONFIG_ARGS)" > $(BUILD)/make-config-args; fi

deps:
	@bash scripts/install-deps.sh

# The demo builds only the plugin and the preview tool, so a fresh clone gets to the pictures quickly.
demo: deps configure
	cmake --build $(BUILD) -j $(JOBS) --target Glowbound glowbound-render
	bash scripts/demo.sh $(BUILD)

test: deps
	$(MAKE) all
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

test-tsan: deps
	$(MAKE) all BUILD=build-tsan SANITIZER=thread
	cd build-tsan && ctest --output-on-failure -L platform $(CTEST_ARGS)
	cd build-tsan && ctest --output-on-failure -L slices $(CTEST_ARGS)
	cd build-tsan && ctest --output-on-failure -R GeometryWorker $(CTEST_ARGS)

# Benchmarks measure what ships: a Release build of their own, without the tests.
bench: deps
	$(MAKE) all BUILD=build-bench BUILD_TYPE=Release CMAKE_EXTRA=-DGLOWBOUND_TESTS=OFF
	bash scripts/bench.sh build-bench

fuzz: deps
	$(MAKE) all BUILD=build-fuzz CMAKE_EXTRA="-DGLOWBOUND_FUZZ=ON -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++"
	bash scripts/fuzz.sh build-fuzz $(FUZZ_SECONDS)

windows-deps:
	@WITH_WINDOWS=1 bash scripts/install-deps.sh

windows-configure:
	@test -f $(WIN_BUILD)/Makefile || cmake -S . -B $(WIN_BUILD) -DCMAKE_BUILD_TYPE=Release \
		-DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake $(WIN_CMAKE_EXTRA)

windows: windows-deps windows-configure
	cmake --build $(WIN_BUILD) -j $(JOBS) --target Glowbound
	bash scripts/check-windows-dll.sh $(WIN_BUILD)/Glowbound.dll

windows-test: windows
	cmake --build $(WIN_BUILD) -j $(JOBS)
	cd $(WIN_BUILD) && ctest --output-on-failure -j $(JOBS) $(CTEST_ARGS)

dist: deps windows-deps
	$(MAKE) all
	$(MAKE) windows
	bash scripts/release.sh $(BUILD) $(WIN_BUILD) dist

release: deps windows-deps
	bash scripts/release.sh --preflight
	bash .ci/run
	$(MAKE) dist

format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

clean:
	rm -rf build build-asan build-tsan build-fuzz build-bench build-win dist
