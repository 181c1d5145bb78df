# The whole set-up: `make run` starts the program, `make test` runs every test.
# Both install the Debian packages that are missing, configure and build first.

BUILD       ?= build
ASAN_BUILD  ?= build-asan
FUZZ_BUILD  ?= build-fuzz
BUILD_TYPE  ?= RelWithDebInfo
JOBS        ?= $(shell nproc)
PACKAGES    := packaging/debian-build-packages.txt
XVFB        := xvfb-run -a -s "-screen 0 1280x1024x24 -dpi 96"
# ON makes every compiler warning an error, in each build below and in the fuzz and Windows
# builds; CI turns it on (.ci/run). Read when a build folder is configured.
FAIREZR_WERROR ?= OFF
CONFIGURE   := cmake -S . -G Ninja -DFAIREZR_WERROR=$(FAIREZR_WERROR)

.PHONY: all deps configure build run sim test test-unit test-asan lint bench fuzz test-hid test-disk windows package package-test clean

all: build

deps:
	@tools/install-packages.sh $(PACKAGES)

$(BUILD)/build.ninja: | deps
	$(CONFIGURE) -B $(BUILD) -DCMAKE_BUILD_TYPE=$(BUILD_TYPE)

configure: deps $(BUILD)/build.ninja

build: configure
	cmake --build $(BUILD) -j $(JOBS)

run: build
	$(BUILD)/bin/fairezr

sim: build
	$(BUILD)/bin/fairezr-sim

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
test-asan: deps
	$(CONFIGURE) -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DFAIREZR_SANITIZE=ON -DFAIREZR_BUILD_BENCH=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS) -L unit

# Once with a multi-config generator, as Visual Studio's is: configured, built and tested in one
# configuration, so that no path in the CMake files takes a single-config layout for granted.
MULTI_CONFIG_BUILD ?= build-multi-config
.PHONY: test-multi-config
test-multi-config: deps
	cmake -S . -B $(MULTI_CONFIG_BUILD) -G "Ninja Multi-Config" -DFAIREZR_WERROR=$(FAIREZR_WERROR)
	cmake --build $(MULTI_CONFIG_BUILD) --config $(BUILD_TYPE) -j $(JOBS)
	$(XVFB) ctest --test-dir $(MULTI_CONFIG_BUILD) -C $(BUILD_TYPE) --output-on-failure -j $(JOBS) -LE desktops

# The sources against .clang-format, and every shell script under shellcheck.
lint: deps
	tools/lint.sh

bench: build
	$(XVFB) $(BUILD)/bin/fairezr-bench

# The integer text conversion under libFuzzer, for a bounded time.
fuzz: deps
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

package: build
	cmake --build $(BUILD) --target package

# Installs the Debian package on this machine, starts it, and removes it again.
package-test: package
	tests/package/run.sh $(BUILD)

# The 64-bit ARM Linux build: cross-compiled in build-arm64/, its tests run under qemu-user, its
# Debian package installed into a new arm64 system (tools/arm64/build.sh).
.PHONY: arm64
arm64: deps
	tools/arm64/build.sh

# `make test` in a brand-new Debian 12 system, on a clone of HEAD: proves the two commands on a
# machine that has none of the packages (needs root).
.PHONY: fresh-check
fresh-check:
	tools/fresh-debian-check.sh make test

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(MULTI_CONFIG_BUILD) build-windows build-arm64
