# The whole set-up: `make run` starts the program, `make test` runs every test.
# Each target installs the Debian packages it needs that are missing, configures and builds first:
# `make run` only what building and running the program need, the others what they use besides.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc)
XVFB        := xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96"
# ON makes every compiler warning an error, in each build below and in the fuzz and Windows
# builds; CI turns it on (.ci/run). Read when a build folder is configured.
FAIREZR_WERROR ?= OFF
CONFIGURE   := cmake -S . -G Ninja -DFAIREZR_WERROR=$(FAIREZR_WERROR)

# The Debian packages each target needs, one list per purpose (packaging/debian-packages/); a
# target's lists are one line each, so that a new list is a new line.
LISTS := packaging/debian-packages
PROGRAM_PACKAGES := $(LISTS)/program.txt
GUIDE_PACKAGES   := $(PROGRAM_PACKAGES)
GUIDE_PACKAGES   += $(LISTS)/guide.txt
TEST_PACKAGES    := $(GUIDE_PACKAGES)
TEST_PACKAGES    += $(LISTS)/unit-tests.txt
TEST_PACKAGES    += $(LISTS)/window-tests.txt
TEST_PACKAGES    += $(LISTS)/sanitizers.txt
TEST_PACKAGES    += $(LISTS)/bench.txt
PACKAGE_PACKAGES := $(GUIDE_PACKAGES)
PACKAGE_PACKAGES += $(LISTS)/package.txt
FUZZ_PACKAGES    := $(PROGRAM_PACKAGES)
FUZZ_PACKAGES    += $(LISTS)/sanitizers.txt
LINT_PACKAGES    := $(LISTS)/lint.txt
INSTALL_PACKAGES := tools/install-packages.sh

.PHONY: all deps-program deps-test deps-package configure configure-tests build run sim guide test test-unit test-asan lint bench fuzz test-hid test-disk windows package package-test clean

all: build

deps-program:
	@$(INSTALL_PACKAGES) $(PROGRAM_PACKAGES)
deps-test:
	@$(INSTALL_PACKAGES) $(TEST_PACKAGES)
deps-package:
	@$(INSTALL_PACKAGES) $(PACKAGE_PACKAGES)

# The build folder is configured first for the program and its guide alone, as `make run` needs
# it; the targets that build the tests and benchmarks turn them on (configure-tests), and a
# folder once configured keeps them.
$(BUILD)/build.ninja: | deps-program
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DFAIREZR_BUILD_TESTS=OFF -DFAIREZR_BUILD_BENCH=OFF

configure: deps-program $(BUILD)/build.ninja

configure-tests: deps-test
	@grep -qsx 'FAIREZR_BUILD_TESTS:BOOL=ON' $(BUILD)/CMakeCache.txt && \
		grep -qsx 'FAIREZR_BUILD_BENCH:BOOL=ON' $(BUILD)/CMakeCache.txt || \
		$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE) -DFAIREZR_BUILD_TESTS=ON -DFAIREZR_BUILD_BENCH=ON

# Everything: the programs, their guide, the tests and the benchmarks.
build: configure-tests
	cmake --build $(BUILD) -j $(JOBS)

run: configure
	cmake --build $(BUILD) -j $(JOBS) --target fairezr
	$(BUILD)/bin/fairezr

sim: configure
	cmake --build $(BUILD) -j $(JOBS) --target fairezr-sim
	$(BUILD)/bin/fairezr-sim

# The navigator's guide alone, where the programs look for it (build/share/doc/fairezr/).
guide: configure
	@$(INSTALL_PACKAGES) $(GUIDE_PACKAGES)
	cmake --build $(BUILD) -j $(JOBS) --target fairezr-guide

test: build test-asan
	$(XVFB) ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -LE desktops

# The window on other desktops: other window managers, panels, scales, a Wayland compositor.
# Their packages are installed by this target alone.
.PHONY: test-desktops
test-desktops: build
	@tools/install-packages.sh tests/desktop/desktops-packages.txt
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L desktops

test-unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

# The tests that need no display, once more under AddressSanitizer and UndefinedBehaviorSanitizer.
test-asan: deps-test
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFAIREZR_SANITIZE=ON -DFAIREZR_BUILD_BENCH=OFF -DFAIREZR_BUILD_GUIDE=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

# Once with a multi-config generator, as Visual Studio's is: configured, built and tested in one
# configuration, so that no path in the CMake files takes a single-config layout for granted.
MULTI_CONFIG_BUILD ?= build-multi-config
.PHONY: test-multi-config
test-multi-config: deps-test
	cmake -S . -B $(MULTI_CONFIG_BUILD) -G "Ninja Multi-Config" -DFAIREZR_WERROR=$(FAIREZR_WERROR)
	cmake --build $(MULTI_CONFIG_BUILD) --config $(BUILD_TYPE) -j $(JOBS)
	$(XVFB) ctest --test-dir $(MULTI_CONFIG_BUILD) -C $(BUILD_TYPE) --output-on-failure -j $(JOBS) -LE desktops

# The sources against .clang-format, and every shell script under shellcheck.
lint:
	@$(INSTALL_PACKAGES) $(LINT_PACKAGES)
	tools/lint.sh

bench: build
	$(XVFB) $(BUILD)/bin/fairezr-bench

# The integer text conversion under libFuzzer, for a bounded time.
fuzz:
	@$(INSTALL_PACKAGES) $(FUZZ_PACKAGES)
	tools/run-fuzz.sh $(FUZZ_BUILD)

# The HID layer against a real kernel HID device, in a virtual machine.
test-hid: build
	tests/hid_vm/run.sh $(BUILD)

# The ZR file's and the zone journal's writers against disks that fail, fill up and lose their
# power, in virtual machines.
test-disk: build
	tests/disk_vm/run.sh $(BUILD)

# The Windows build, cross-compiled with mingw-w64 and tested under Wine.
windows:
	tools/windows/build.sh

# The Windows program against real kernel HID devices: fairezr.exe under Wine, in a virtual
# machine. Builds the Windows programs first (without make windows' tests).
.PHONY: test-hid-windows
test-hid-windows: build
	tools/windows/build.sh --programs-only
	tests/wine_vm/run.sh $(BUILD) build-windows

# The package holds the programs and the guide, built in whatever the folder is configured for.
package: deps-package configure
	cmake --build $(BUILD) -j $(JOBS) --target package

# Installs the Debian package on this machine, starts it, and removes it again.
package-test: package
	tests/package/run.sh $(BUILD)

# The 64-bit ARM Linux build: cross-compiled in build-arm64/, its tests run under qemu-user, its
# Debian package installed into a new arm64 system (tools/arm64/build.sh).
.PHONY: arm64
arm64: deps-test deps-package
	tools/arm64/build.sh

# `make test` in a brand-new Debian 12 system, on a clone of HEAD: proves the two commands on a
# machine that has none of the packages (needs root).
.PHONY: fresh-check
fresh-check:
	tools/fresh-debian-check.sh make test

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(MULTI_CONFIG_BUILD) build-windows build-arm64
