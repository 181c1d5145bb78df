# Cross-compiling for 64-bit ARM Linux with Debian's aarch64 compilers, against the arm64
# libraries that dpkg's multiarch installs beside the host's (tools/arm64/packages.txt).
#
#   cmake -S . -B build-arm64 -G Ninja -DCMAKE_TOOLCHAIN_FILE=tools/arm64/aarch64-linux-gnu.cmake
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR aarch64)

set(CMAKE_C_COMPILER aarch64-linux-gnu-gcc)
set(CMAKE_CXX_COMPILER aarch64-linux-gnu-g++)

# The arm64 libraries live in /usr/lib/aarch64-linux-gnu: CMake's searches take that folder for
# this architecture, and the architecture's pkg-config reads the .pc files there alone. The
# host's pkg-config would hand out the host's libraries, which the linker then refuses.
set(CMAKE_LIBRARY_ARCHITECTURE aarch64-linux-gnu)
set(PKG_CONFIG_EXECUTABLE aarch64-linux-gnu-pkg-config CACHE FILEPATH "pkg-config for arm64")
